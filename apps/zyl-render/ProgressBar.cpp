/*
 * Draws a single-line bar that is redrawn in place with a carriage return. update throttles
 * redraws to one per 100 ms after the first, finish forces a final full draw and ends the line,
 * and the destructor closes a line that was drawn but never finished.
 */
#include "apps/zyl-render/ProgressBar.h"

#include <string>

namespace
{
constexpr int kBarCells = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
} // namespace

ProgressBar::ProgressBar(bool isEnabled, std::int64_t totalFrames, double sampleRateHz,
                         std::FILE* stream)
    : enabled_(isEnabled), total_(totalFrames > 0 ? totalFrames : 1), rateHz_(sampleRateHz),
      out_(stream), started_(std::chrono::steady_clock::now()), lastDrawn_(started_)
{
}

ProgressBar::~ProgressBar()
{
    if (enabled_ && drawn_ && !finished_) std::fputc('\n', out_);
}

void ProgressBar::update(std::int64_t doneFrames)
{
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    // The first call always draws, because `drawn_` is still false then.
    if (drawn_ && now - lastDrawn_ < kRedrawInterval) return;
    lastDrawn_ = now;
    draw(doneFrames);
}

void ProgressBar::finish()
{
    if (!enabled_) return;
    draw(total_);
    finished_ = true;
    std::fputc('\n', out_);
    std::fflush(out_);
}

void ProgressBar::draw(std::int64_t doneFrames)
{
    drawn_ = true;
    const double fraction = static_cast<double>(doneFrames) / static_cast<double>(total_);
    const double elapsedSec =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    const double audioSec = static_cast<double>(doneFrames) / rateHz_;
    // Rounds to the nearest cell: at 2% the bar is 0.6 + 0.5 = 1.1, so one cell.
    const int cells = static_cast<int>(fraction * kBarCells + 0.5);
    const std::string bar = std::string(static_cast<std::size_t>(cells), '#') +
                            std::string(static_cast<std::size_t>(kBarCells - cells), '.');
    const int seconds = static_cast<int>(elapsedSec);
    char speed[32] = "";
    // The speed is left out for the first 50 ms, while the elapsed time is too small to give a
    // meaningful ratio.
    if (elapsedSec > 0.05)
        std::snprintf(speed, sizeof speed, ", %.1fx realtime", audioSec / elapsedSec);
    // The trailing spaces overwrite anything left over from a longer previous line.
    std::fprintf(out_, "\r%3d%% [%s] %d:%02d elapsed%s   ", static_cast<int>(fraction * 100.0),
                 bar.c_str(), seconds / 60, seconds % 60, speed);
    std::fflush(out_);
}
