#pragma once

#include <cstdint>
#include <vector>

#include "bench/run_duration.h"
#include "bench/test_scene.h"
#include "encoding/cp1252_text.h"
#include "seams/clock.h"
#include "seams/toolkit.h"

namespace bench {

inline constexpr int kFramesPerSample = 20;

// How a run ended: its time was up, a close request or kEscapeShortcut stopped it, or the
// device was lost for good (the run has no result, and nothing more can be drawn).
enum class RunOutcome { Stopped = 0, Finished = 1, DeviceLost = 2 };

// The benchmark's own variables of its runs: what one program start keeps from run to run
// and what the current run has reached. PerformRun writes them; the flow reads them after a
// run.
struct RunState {
  std::int32_t RunDurationMs = kDefaultRunDurationMs;  // length of every run
  // The benchmark window's own title; during a run the window shows it with the progress
  // after it (FormatProgressTitle). The text must outlive the runs.
  encoding::Cp1252View WindowTitle;
  std::int32_t RunNumber = 0;       // 1-based number of the current run; never reset
  std::vector<float> FrameSamples;  // ms per frame, mean of one block of 20 frames each
  // The same blocks timed by the fine clock, read once at each block's end: what the spread
  // is when the millisecond clock steps too coarsely for the blocks.
  std::vector<float> FineFrameSamples;
  // Frames of the last run that had no window on the screen to be shown in, and the ms
  // they took; the figure of such a run compares less well with others.
  std::int32_t HiddenFrames = 0;
  std::int32_t HiddenMs = 0;
  // The current (or last) run's clock: readings of Clock::NowMs, differences with wrap-around.
  std::uint32_t RunStartMs = 0;    // at the start of the run
  std::uint32_t LastSampleMs = 0;  // at the end of the last block of 20 frames (RunStartMs first)
  std::uint32_t NowMs = 0;         // right after the latest frame
  std::int64_t LastFineSampleNs = 0;  // the fine clock at the end of the last block
  std::int32_t ElapsedMs = 0;      // NowMs - RunStartMs
  std::int32_t FrameCount = 0;     // frames drawn in the run
  float ProgressPercent = 0.0f;    // the run's progress, at most 100
};

// One timed run in `window`: frames back to back until RunDurationMs have passed (at least
// one frame), the progress title after every frame, a sample every 20 frames (from the
// millisecond clock, and one from the fine clock beside it), one non-blocking event poll per
// frame; frames the device could not show count into HiddenMs.
// Finished when the time is up, Stopped when a close request or kEscapeShortcut asked to stop,
// DeviceLost at once when a frame found the device lost.
RunOutcome PerformRun(RunState& state, TestScene& scene, seams::Toolkit& toolkit,
                      seams::Clock& clock, int window);

}  // namespace bench
