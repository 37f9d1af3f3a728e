// Name look-up for the command line: case-insensitive matching and "did you
// mean" suggestions by edit distance.
#pragma once

#include <string>
#include <vector>

bool sameNameIgnoringCase(const std::string& a, const std::string& b);

// Levenshtein distance after folding case.
int editDistance(const std::string& a, const std::string& b);

// Up to `limit` candidates that are closest to `wanted` (ties share a place),
// leaving out those too far to be a plausible slip; empty candidates are
// ignored.
std::vector<std::string> nearestNames(const std::string& wanted,
                                      const std::vector<std::string>& candidates,
                                      std::size_t limit = 3);

// "; did you mean Lever?" / "; did you mean Lever or Level?" / "".
std::string didYouMean(const std::string& wanted, const std::vector<std::string>& candidates);
