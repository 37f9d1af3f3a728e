#include "apps/zyl-render/ProgressBar.h"

#include <string>

namespace
{
constexpr int kBarCells = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
} // namespace

ProgressBar::ProgressBar(bool isEnabled, std::int64_t totalFrames, double sampleRateHz,
                         std::FILE* stream)
    : enabled(isEnabled), total(totalFrames > 0 ? totalFrames : 1), rateHz(sampleRateHz),
      out(stream), started(std::chrono::steady_clock::now()), lastDrawn(started)
{
}

ProgressBar::~ProgressBar()
{
    if (enabled && drawn && !finished) std::fputc('\n', out);
}

void ProgressBar::update(std::int64_t doneFrames)
{
    if (!enabled) return;
    const auto now = std::chrono::steady_clock::now();
    if (drawn && now - lastDrawn < kRedrawInterval) return;
    lastDrawn = now;
    draw(doneFrames);
}

void ProgressBar::finish()
{
    if (!enabled) return;
    draw(total);
    finished = true;
    std::fputc('\n', out);
    std::fflush(out);
}

void ProgressBar::draw(std::int64_t doneFrames)
{
    drawn = true;
    const double fraction = static_cast<double>(doneFrames) / static_cast<double>(total);
    const double elapsedSec =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double audioSec = static_cast<double>(doneFrames) / rateHz;
    const int cells = static_cast<int>(fraction * kBarCells + 0.5);
    const std::string bar = std::string(static_cast<std::size_t>(cells), '#') +
                            std::string(static_cast<std::size_t>(kBarCells - cells), '.');
    const int seconds = static_cast<int>(elapsedSec);
    char speed[32] = "";
    if (elapsedSec > 0.05)
        std::snprintf(speed, sizeof speed, ", %.1fx realtime", audioSec / elapsedSec);
    std::fprintf(out, "\r%3d%% [%s] %d:%02d elapsed%s   ", static_cast<int>(fraction * 100.0),
                 bar.c_str(), seconds / 60, seconds % 60, speed);
    std::fflush(out);
}
