#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/test_scene.h"
#include "seams/clock.h"
#include "seams/toolkit.h"

namespace bench {

inline constexpr std::int32_t kDefaultRunDurationMs = 10000;
inline constexpr int kFramesPerSample = 20;
// The benchmark window's title during a run: the window title, " - ", then the progress in
// percent and " %".
inline constexpr std::string_view kProgressTitlePrefix = "Grafikkarten-Benchmark | Tessolar - ";
// The shortcut number of Escape in the benchmark window: it stops the run.
inline constexpr int kEscapeShortcut = 1;

// What the runs of one program start share.
struct RunState {
  std::int32_t RunDurationMs = kDefaultRunDurationMs;
  std::int32_t RunNumber = 0;       // 1-based number of the current run; never reset
  std::vector<float> FrameSamples;  // ms per frame, mean of one block of 20 frames each
  // Frames of the last run that had no window on the screen to be shown in, and the ms
  // they took; the figure of such a run compares less well with others.
  std::int32_t HiddenFrames = 0;
  std::int32_t HiddenMs = 0;
};

// Reads a whole number the lenient way: blanks and TABs skipped, one optional sign,
// "$" for hexadecimal, "%" for binary, digits up to the first other character, 64-bit
// wrap-around; no digits give 0. It never fails.
std::int64_t ReadLenientInteger(std::string_view text);

// Run length from the first command-line argument (nullptr when there is none): seconds
// times 1000, wrapped to a signed 32-bit count of milliseconds; missing or empty gives 10000.
std::int32_t ReadRunDuration(const char* firstArgument);

// elapsed * 100 / duration in 32-bit floats, capped at 100 (not capped below).
float PercentOfRun(std::int32_t elapsedMs, std::int32_t durationMs);

// The percentage as the title writes it: nearest integer, ties to even. Not-a-number,
// which only a zero-length run whose one frame took under a millisecond produces (0 / 0),
// is written as 0: no time has passed.
std::int64_t ProgressInteger(float percent);

// "Grafikkarten-Benchmark | Tessolar - " + integer + " %".
std::string ProgressTitle(float percent);

// One timed run in `window`: frames back to back until RunDurationMs have passed (at least
// one frame), the progress title after every frame, a sample every 20 frames, one
// non-blocking event poll per frame; frames the device could not show count into HiddenMs.
// Returns 1 when the time is up, 0 when a close request or shortcut 1 (Escape) asked to stop.
int PerformRun(RunState& state, TestScene& scene, seams::Toolkit& toolkit,
               seams::Clock& clock, int window);

}  // namespace bench
