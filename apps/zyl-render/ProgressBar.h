// A one-line progress bar on standard error: percent, elapsed time and the
// realtime factor. Silent when disabled (not a terminal, or --quiet).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

class ProgressBar
{
  public:
    ProgressBar(bool enabled, std::int64_t totalFrames, double sampleRateHz,
                std::FILE* stream = stderr);
    // Ends a line left open by an interrupted render.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    // Redraws at most ten times a second.
    void update(std::int64_t doneFrames);
    // Draws 100 % and ends the line.
    void finish();

  private:
    void draw(std::int64_t doneFrames);

    bool enabled_;
    std::int64_t total_;
    double rateHz_;
    std::FILE* out_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastDrawn_;
    bool drawn_ = false;
    bool finished_ = false;
};
