// win_loop_bench: the Windows program's run loop (bench::PerformRun) with its toolkit and
// clock, drawing nothing, for the given number of seconds: what the loop itself costs per
// frame under Wine or on Windows, against bare_win32_title_loop.exe.
//
//   win_loop_bench.exe SECONDS                the device's per-frame checks, nothing drawn
//   win_loop_bench.exe SECONDS --no-device    a device that does nothing at all
//
// Per frame, as in a run: the test frame's calls to the device, one reading of timeGetTime,
// the progress title (SetWindowTextA), one PeekMessageA through the toolkit, and every 20
// frames a sample with one reading of the performance counter. By default the device's own
// checks at the end of each frame run too: the real Direct3D 9 device asks whether it is
// lost (TestCooperativeLevel) and whether its window is shown, then presents. Clearing and
// drawing are left out here; the present must be made a no-op by the d3d9.dll stand-in
// beside the program (skip_d3d9_work.cpp, SKIP_D3D9_WORK=frames, Wine's override d3d9=n,b),
// else it copies the back buffer into the window every frame.
//
// stdout: "fps=<frames per second> frames=<n> seconds=<s>" and
//         "loop cost per frame: <us> us", timed by the performance counter.
// Exit codes: 0 figures printed, 1 bad arguments, 2 no window or device, 3 stopped.
#include <windows.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/object_numbers.h"
#include "bench/run_loop.h"
#include "bench/test_scene.h"
#include "d3d_device/d3d_bench_device.h"
#include "ui/object_numbers.h"
#include "ui/window_titles.h"
#include "win_os/multimedia_clock.h"
#include "win_toolkit/win_toolkit.h"

namespace {

// Accepts everything and draws nothing. With a device to check, the end of each frame is
// that device's (PresentSurface); surface and texture are left alone.
class ChecksOnlyDevice final : public seams::GraphicsDevice {
 public:
  explicit ChecksOnlyDevice(seams::GraphicsDevice* checked) : m_checked(checked) {}

  bool OpenSurface(int window, int x, int y, int width, int height) override {
    return m_checked == nullptr || m_checked->OpenSurface(window, x, y, width, height);
  }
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
  seams::Presentation PresentSurface() override {
    return m_checked != nullptr ? m_checked->PresentSurface() : seams::Presentation::Shown;
  }
  bool BeginWorkCount() override { return false; }
  std::optional<seams::WorkCount> EndWorkCount() override { return std::nullopt; }
  std::vector<std::uint32_t> ReadPresentedFrame() override { return {}; }
  double RefreshRateHz() override { return 0.0; }
  std::string Compositor() override { return {}; }

 private:
  seams::GraphicsDevice* m_checked;
  std::vector<std::uint32_t> m_texels;
};

void WriteOut(const char* text) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(out, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

double CounterSeconds() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER count;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 0;
  if (argc == 2 || argc == 3) {
    const char* end = argv[1] + std::strlen(argv[1]);
    const auto [rest, error] = std::from_chars(argv[1], end, seconds);
    if (error != std::errc() || rest != end) seconds = 0;
  }
  const bool noDevice = argc == 3 && std::strcmp(argv[2], "--no-device") == 0;
  if (seconds <= 0 || (argc == 3 && !noDevice)) {
    WriteOut("usage: win_loop_bench.exe SECONDS [--no-device]\n");
    return 1;
  }

  win_toolkit::WinToolkit toolkit;
  d3d_device::D3dBenchDevice d3d(
      [&toolkit](int window) { return toolkit.NativeWindow(window); });
  ChecksOnlyDevice device(noDevice ? nullptr : &d3d);
  win_os::MultimediaClock clock;

  const int window = toolkit.OpenWindow(ui::kMainWindow, 512, 512, ui::kWindowTitle,
                                        seams::WindowStyle::Titled, seams::kNoOwner);
  const seams::Size client = toolkit.ClientSize(window);
  bench::TestScene scene{device};
  bench::NoiseSource noise(clock.NowMs());
  if (!device.OpenSurface(window, 0, 0, client.width, client.height) ||
      !bench::BuildTestScene(scene, noise)) {
    WriteOut("win_loop_bench: no Direct3D 9 surface\n");
    return 2;
  }
  toolkit.AddShortcut(window, seams::Key::Escape, bench::kEscapeShortcut);
  bench::RunState state;
  state.WindowTitle = ui::kWindowTitle;
  state.RunDurationMs = seconds * 1000;
  const double start = CounterSeconds();
  if (bench::PerformRun(state, scene, toolkit, clock, window) != bench::RunOutcome::Finished) {
    return 3;
  }
  const double elapsed = CounterSeconds() - start;
  char line[160];
  std::snprintf(line, sizeof line,
                "fps=%.3f frames=%d seconds=%.3f\nloop cost per frame: %.2f us\n",
                state.FrameCount / elapsed, static_cast<int>(state.FrameCount), elapsed,
                elapsed * 1e6 / state.FrameCount);
  WriteOut(line);
  return 0;
}
