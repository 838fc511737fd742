// The program's own frame loop (toolkit window, title change and event poll per frame) for a
// given number of seconds, printing the frame rate in the same form as raw_glx_loop:
// "fps=<rate> frames=<n> seconds=<s>".
//
//   frame_loop_bench SECONDS               the real OpenGL surface and test scene
//   frame_loop_bench SECONDS --loop-only   a device that draws nothing: what the loop itself
//                                          costs per frame, printed in microseconds as well
//   frame_loop_bench --frames N            exactly N test frames on the real surface, no run
//                                          loop: for instruction counts (valgrind, callgrind)
//   frame_loop_bench --passes N [--loop-only]
//                                          exactly N passes of the run loop (frame, clock,
//                                          title, poll), on the real surface or with the
//                                          device that draws nothing: for instruction counts
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <optional>

#include "bench/run_loop.h"
#include "bench/test_scene.h"
#include "ui/object_numbers.h"
#include "ui/window_titles.h"
#include "gl_device/gl_bench_device.h"
#include "posix_os/monotonic_clock.h"
#include "qt_toolkit/qt_toolkit.h"
#include "startup/close_signals.h"

namespace {

// Accepts everything and draws nothing.
class NullDevice final : public seams::GraphicsDevice {
 public:
  bool OpenSurface(int, int, int, int, int) override { return true; }
  seams::RendererInfo Renderer() override { return {}; }
  const seams::GraphicsApiTexts& ApiTexts() const override {
    static constexpr seams::GraphicsApiTexts kTexts{"none", {}, {}, {}, {}};
    return kTexts;
  }
  bool CreateTexture(int, int width, int height) override {
    m_texels.resize(static_cast<std::size_t>(width) * height);
    return true;
  }
  std::span<std::uint32_t> LockTexture(int) override { return m_texels; }
  void UnlockTexture(int) override {}
  void ClearSurface(std::uint32_t) override {}
  bool BeginQuadPass(bool) override { return true; }
  void DrawQuad(int, int, int, int, int, std::uint8_t) override {}
  void EndQuadPass() override {}
  seams::Presentation PresentSurface() override { return seams::Presentation::Shown; }
  bool BeginWorkCount() override { return false; }
  std::optional<seams::WorkCount> EndWorkCount() override { return std::nullopt; }
  std::vector<std::uint32_t> ReadPresentedFrame() override { return {}; }
  double RefreshRateHz() override { return 0.0; }
  std::string Compositor() override { return {}; }

 private:
  std::vector<std::uint32_t> m_texels;
};

// The real clock is read on every call, as in a run, but the time it reports is the number of
// calls after the first: a run of N milliseconds then ends after exactly N passes.
class PassClock final : public seams::Clock {
 public:
  std::uint32_t NowMs() override {
    m_sink = m_clock.NowMs();
    return m_calls++;
  }
  std::int64_t FineNowNs() override { return m_clock.FineNowNs(); }

 private:
  posix_os::MonotonicClock m_clock;
  volatile std::uint32_t m_sink = 0;
  std::uint32_t m_calls = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const bool framesOnly = argc > 2 && std::strcmp(argv[1], "--frames") == 0;
  const bool passesOnly = argc > 2 && std::strcmp(argv[1], "--passes") == 0;
  const int seconds = argc > 1 && !framesOnly && !passesOnly ? std::atoi(argv[1]) : 10;
  const bool loopOnly = (argc > 2 && std::strcmp(argv[2], "--loop-only") == 0) ||
                        (passesOnly && argc > 3 && std::strcmp(argv[3], "--loop-only") == 0);
  qt_toolkit::QtToolkit::PreferPlainEventDispatcher();  // as the program does
  QApplication application(argc, argv);
  qt_toolkit::QtToolkit toolkit;
  // As the program does.
  toolkit.WatchCloseSignals(startup::CatchCloseSignals(), startup::CloseSignalCaught);
  gl_device::GlBenchDevice glDevice(toolkit);
  NullDevice nullDevice;
  seams::GraphicsDevice& device =
      loopOnly ? static_cast<seams::GraphicsDevice&>(nullDevice) : glDevice;
  posix_os::MonotonicClock clock;

  const int window = toolkit.OpenWindow(ui::kMainWindow, 512, 512, ui::kWindowTitle,
                                        seams::WindowStyle::Titled, seams::kNoOwner);
  const seams::Size client = toolkit.ClientSize(window);
  bench::TestScene scene{device};
  bench::NoiseSource noise(clock.NowMs());
  if (!device.OpenSurface(window, 0, 0, client.width, client.height) ||
      !bench::BuildTestScene(scene, noise)) {
    std::fprintf(stderr, "frame_loop_bench: no OpenGL surface\n");
    return 1;
  }
  if (framesOnly) {
    for (int frame = std::atoi(argv[2]); frame > 0; --frame) bench::DrawTestFrame(scene);
    return 0;
  }
  bench::RunState state;
  state.WindowTitle = ui::kWindowTitle;
  if (passesOnly) {
    PassClock passes;
    state.RunDurationMs = std::atoi(argv[2]);
    const bool finished =
        state.RunDurationMs > 0 &&
        bench::PerformRun(state, scene, toolkit, passes, window) == bench::RunOutcome::Finished;
    return finished ? 0 : 1;
  }
  state.RunDurationMs = seconds * 1000;
  if (bench::PerformRun(state, scene, toolkit, clock, window) != bench::RunOutcome::Finished) {
    return 1;
  }

  // Complete blocks of 20 frames, exactly as the result line counts them.
  const double blockMs = std::accumulate(state.FrameSamples.begin(), state.FrameSamples.end(),
                                         0.0) * bench::kFramesPerSample;
  const auto frames = static_cast<long>(state.FrameSamples.size()) * bench::kFramesPerSample;
  const double elapsed = blockMs / 1000.0;
  std::printf("fps=%.3f frames=%ld seconds=%.3f\n", elapsed > 0 ? frames / elapsed : 0.0,
              frames, elapsed);
  if (loopOnly && frames > 0) {
    std::printf("loop cost per frame: %.2f us\n", blockMs * 1000.0 / static_cast<double>(frames));
  }
  return 0;
}
