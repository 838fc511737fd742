#include "bench/run_loop.h"

#include "bench/object_numbers.h"
#include "bench/progress_title.h"

namespace bench {

RunOutcome PerformRun(RunState& state, TestScene& scene, seams::Toolkit& toolkit,
                      seams::Clock& clock, int window) {
  const std::uint32_t RunStartMs = clock.NowMs();
  std::uint32_t LastSampleMs = RunStartMs;
  state.FrameSamples.clear();
  std::int32_t FrameCount = 0;
  ++state.RunNumber;
  state.HiddenFrames = 0;
  state.HiddenMs = 0;
  std::uint32_t frameStartMs = RunStartMs;
  ProgressTitleBuffer title;
  for (;;) {
    DrawTestFrame(scene);
    ++FrameCount;
    const std::uint32_t NowMs = clock.NowMs();
    const std::int32_t ElapsedMs = seams::MsBetween(NowMs, RunStartMs);
    if (scene.device.SurfaceHidden()) {
      ++state.HiddenFrames;
      state.HiddenMs += seams::MsBetween(NowMs, frameStartMs);
    }
    frameStartMs = NowMs;
    const float ProgressPercent = PercentOfRun(ElapsedMs, state.RunDurationMs);
    toolkit.SetWindowTitle(window,
                           FormatProgressTitle(state.windowTitle, ProgressPercent, title));
    if (FrameCount % kFramesPerSample == 0) {
      const auto blockMs = static_cast<float>(seams::MsBetween(NowMs, LastSampleMs));
      state.FrameSamples.push_back(blockMs / static_cast<float>(kFramesPerSample));
      LastSampleMs = NowMs;
    }
    const seams::Event event = toolkit.PollEvent();
    if (event.kind == seams::EventKind::CloseRequest) return RunOutcome::Stopped;
    if (event.kind == seams::EventKind::Shortcut && event.number == kEscapeShortcut) {
      return RunOutcome::Stopped;
    }
    if (ElapsedMs >= state.RunDurationMs) return RunOutcome::Finished;
  }
}

}  // namespace bench
