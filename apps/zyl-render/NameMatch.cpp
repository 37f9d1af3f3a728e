/*
 * Matches names typed on the command line against a list of names. It offers an exact comparison
 * that ignores ASCII case, a case-folded Levenshtein distance, and a selector that keeps only the
 * closest plausible candidates. didYouMean turns those candidates into the tail of an error
 * message. nearestNames is built on editDistance and sameNameIgnoringCase.
 */
#include "apps/zyl-render/NameMatch.h"

#include <algorithm>
#include <cctype>

namespace
{
char fold(char c)
{
    // Converts through unsigned char because tolower on a negative char value is undefined.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
} // namespace

bool sameNameIgnoringCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return fold(x) == fold(y); });
}

int editDistance(const std::string& a, const std::string& b)
{
    // A single row of the dynamic-programming table: row[j] is the distance between the first i
    // characters of a and the first j of b. The starting row 0..b.size() is the cost of inserting
    // j characters.
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i)
    {
        // diagonal holds the previous row's value at j-1, which the in-place update would
        // otherwise overwrite. For example, "Levr" against "Lever" ends at 1, one insertion.
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j)
        {
            const int above = row[j];
            const int substitution = diagonal + (fold(a[i - 1]) == fold(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<std::string> nearestNames(const std::string& wanted,
                                      const std::vector<std::string>& candidates, std::size_t limit)
{
    // A third of the longer name, but at least two edits: "Levr" finds
    // "Lever", "HSlowSpeed" finds "HSlowSpd", "Volume" finds nothing.
    std::vector<std::pair<int, std::string>> scored;
    for (const std::string& c : candidates)
    {
        if (c.empty()) continue;
        const int d = editDistance(wanted, c);
        // For "HSlowSpeed" (10 characters) against "HSlowSpd" (8), allowed is max(2, 10/3) = 3,
        // and the distance of 2 passes.
        const int allowed = std::max(2, static_cast<int>(std::max(wanted.size(), c.size()) / 3));
        // If both names have at least three characters and they agree case-insensitively over the
        // shorter length, the candidate matches however far the full names differ, as with "Lev"
        // against "Lever".
        const bool prefix =
            c.size() >= 3 && wanted.size() >= 3 &&
            sameNameIgnoringCase(c.substr(0, std::min(c.size(), wanted.size())),
                                 wanted.substr(0, std::min(c.size(), wanted.size())));
        // A prefix match is scored at no more than allowed, so it never ranks behind a plain
        // edit-distance match.
        if (d <= allowed || prefix) scored.emplace_back(prefix ? std::min(d, allowed) : d, c);
    }
    // The stable sort keeps candidates with equal scores in their list order.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    // Only the closest ones: "Levr" suggests "Lever", not "Level" as well.
    std::vector<std::string> names;
    // Only entries with the best score are kept, duplicates are dropped, and at most limit names
    // are returned.
    for (const auto& [d, name] : scored)
        if (d == scored.front().first && names.size() < limit &&
            std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    return names;
}

std::string didYouMean(const std::string& wanted, const std::vector<std::string>& candidates)
{
    const std::vector<std::string> near = nearestNames(wanted, candidates);
    // Returns an empty string when nothing is near, so the caller can always append the result.
    if (near.empty()) return "";
    std::string text = "; did you mean ";
    for (std::size_t i = 0; i < near.size(); ++i)
    {
        // Joins with commas and puts " or " before the last name, as in "A, B or C".
        if (i > 0) text += i + 1 == near.size() ? " or " : ", ";
        text += near[i];
    }
    return text + "?";
}
