#include "bench/run_loop.h"

#include "bench/object_numbers.h"
#include "bench/progress_title.h"

namespace bench {

RunOutcome PerformRun(RunState& state, TestScene& scene, seams::Toolkit& toolkit,
                      seams::Clock& clock, int window) {
  state.RunStartMs = clock.NowMs();
  state.LastSampleMs = state.RunStartMs;
  state.FrameSamples.clear();
  state.FineFrameSamples.clear();
  state.FrameCount = 0;
  ++state.RunNumber;
  state.HiddenFrames = 0;
  state.HiddenMs = 0;
  std::uint32_t frameStartMs = state.RunStartMs;
  state.LastFineSampleNs = clock.FineNowNs();
  ProgressTitleBuffer title;
  for (;;) {
    const seams::Presentation presentation = DrawTestFrame(scene);
    if (presentation == seams::Presentation::Lost) return RunOutcome::DeviceLost;
    ++state.FrameCount;
    state.NowMs = clock.NowMs();
    state.ElapsedMs = seams::MsBetween(state.NowMs, state.RunStartMs);
    if (presentation == seams::Presentation::Hidden) {
      ++state.HiddenFrames;
      state.HiddenMs += seams::MsBetween(state.NowMs, frameStartMs);
    }
    frameStartMs = state.NowMs;
    state.ProgressPercent = PercentOfRun(state.ElapsedMs, state.RunDurationMs);
    toolkit.SetWindowTitle(window,
                           FormatProgressTitle(state.WindowTitle, state.ProgressPercent, title));
    if (state.FrameCount % kFramesPerSample == 0) {
      const std::int64_t fineNowNs = clock.FineNowNs();
      const auto blockMs = static_cast<float>(seams::MsBetween(state.NowMs, state.LastSampleMs));
      state.FrameSamples.push_back(blockMs / static_cast<float>(kFramesPerSample));
      state.LastSampleMs = state.NowMs;
      const double fineBlockMs = static_cast<double>(fineNowNs - state.LastFineSampleNs) / 1e6;
      state.FineFrameSamples.push_back(static_cast<float>(fineBlockMs / kFramesPerSample));
      state.LastFineSampleNs = fineNowNs;
    }
    const seams::Event event = toolkit.PollEvent();
    const bool closeRequest = event.kind == seams::EventKind::CloseRequest &&
                              (event.window == window || event.window == seams::kEveryWindow);
    const bool escape = event.kind == seams::EventKind::Shortcut && event.window == window &&
                        event.number == kEscapeShortcut;
    if (closeRequest || escape) return RunOutcome::Stopped;
    if (state.ElapsedMs >= state.RunDurationMs) return RunOutcome::Finished;
  }
}

}  // namespace bench
