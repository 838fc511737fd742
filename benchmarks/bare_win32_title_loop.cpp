// bare_win32_title_loop: the Windows yardstick for what the program's run loop costs besides
// drawing, as bare_title_loop is on X11. Plain Win32 in one file, nothing shared with the
// program. Per frame it does what the run loop does around the frame's drawing:
//   - one reading of timeGetTime;
//   - the progress title, the program's own text ("Grafikkarten-Benchmark | Tessolar - NN %"),
//     set with SetWindowTextA whether or not it changed;
//   - one PeekMessageA with PM_REMOVE, translated and dispatched: Escape or a close request
//     ends the loop.
// The window is a shown 512 x 512 top-level with a caption and a window menu (the program's
// style), in the foreground; what it has queued on opening is handled before the clock starts.
//
//   bare_win32_title_loop.exe SECONDS
//
// stdout: "fps=<frames per second> frames=<n> seconds=<s>" and
//         "loop cost per frame: <us> us", timed by the performance counter, as
//         `win_loop_bench.exe SECONDS` prints them. Exit codes: 0 figures printed, 1 bad
// arguments, 2 no window, 3 stopped by Escape or a close request.
#include <windows.h>

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kClientSize = 512;
constexpr char kTitle[] = "Grafikkarten-Benchmark | Tessolar - ";

void WriteOut(const char* text) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(out, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

double CounterSeconds() {
  static const double perSecond = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart);
  }();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) / perSecond;
}

bool g_stop = false;  // Escape or a close request reached the window

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE || (message == WM_KEYDOWN && wParam == VK_ESCAPE)) {
    g_stop = true;
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND OpenWindow() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = "BareWin32TitleLoop";
  if (RegisterClassA(&windowClass) == 0) return nullptr;
  const DWORD style = WS_CAPTION | WS_SYSMENU;
  RECT outer = {0, 0, kClientSize, kClientSize};
  AdjustWindowRect(&outer, style, FALSE);
  const HWND window =
      CreateWindowExA(0, windowClass.lpszClassName, "Grafikkarten-Benchmark | Tessolar", style,
                      100, 100, outer.right - outer.left, outer.bottom - outer.top, nullptr,
                      nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return nullptr;
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
  UpdateWindow(window);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 0;
  if (argc == 2) {
    const char* end = argv[1] + std::strlen(argv[1]);
    const auto [rest, error] = std::from_chars(argv[1], end, seconds);
    if (error != std::errc() || rest != end) seconds = 0;
  }
  if (seconds <= 0) {
    WriteOut("usage: bare_win32_title_loop.exe SECONDS (a positive whole number)\n");
    return 1;
  }
  const HWND window = OpenWindow();
  if (window == nullptr) return 2;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);

  const DWORD durationMs = static_cast<DWORD>(seconds) * 1000;
  char title[96];
  std::memcpy(title, kTitle, sizeof kTitle - 1);
  char* const digits = title + sizeof kTitle - 1;
  long frames = 0;
  const double start = CounterSeconds();
  const DWORD startMs = timeGetTime();
  for (;;) {
    ++frames;
    const DWORD elapsedMs = timeGetTime() - startMs;
    const DWORD percent =
        elapsedMs >= durationMs ? 100 : (elapsedMs * 100 + durationMs / 2) / durationMs;
    char* end = std::to_chars(digits, title + sizeof title - 3, percent).ptr;
    std::memcpy(end, " %", 3);
    SetWindowTextA(window, title);
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (g_stop) return 3;
    if (elapsedMs >= durationMs) break;
  }
  const double elapsed = CounterSeconds() - start;
  char line[160];
  std::snprintf(line, sizeof line,
                "fps=%.3f frames=%ld seconds=%.3f\nloop cost per frame: %.2f us\n",
                static_cast<double>(frames) / elapsed, frames, elapsed,
                elapsed * 1e6 / static_cast<double>(frames));
  WriteOut(line);
  DestroyWindow(window);
  return 0;
}
