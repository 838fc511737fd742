// A stand-in for the millisecond clock of a default Windows machine: built as winmm.dll and
// put beside the program (with Wine's override winmm=n,b, so that it is loaded instead of
// the system's), its timeGetTime runs COARSE_CLOCK_SLOWDOWN times slower than
// QueryPerformanceCounter (default 10) and moves only in steps of COARSE_CLOCK_STEP_US
// microseconds of that slowed time (default 15625, the timer tick of a default machine).
// The program's frames then read 10 times shorter, timed by a clock whose step can be longer
// than a frame; QueryPerformanceCounter itself, the program's fine clock, keeps real time.
//
// timeGetTime is all the program imports from winmm.dll (coarse_timegettime.def); the
// test compares that with the program's import table before it starts it.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

// A positive number from the environment, else `fallback`.
double Setting(const char* name, double fallback) {
  char text[64];
  const DWORD length = GetEnvironmentVariableA(name, text, sizeof text);
  if (length == 0 || length >= sizeof text) return fallback;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  return end != text && *end == '\0' && value > 0 ? value : fallback;
}

std::int64_t CounterNs() {
  static const std::int64_t countsPerSecond = [] {
    LARGE_INTEGER frequency{};
    return QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0 ? frequency.QuadPart
                                                                           : 1;
  }();
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  return counter.QuadPart / countsPerSecond * kNsPerSecond +
         counter.QuadPart % countsPerSecond * kNsPerSecond / countsPerSecond;
}

}  // namespace

// Exported as timeGetTime (coarse_timegettime.def). The slowed clock starts at the counter's
// reading of the first call and moves by whole steps from there.
extern "C" DWORD WINAPI CoarseTimeGetTime() {
  static const double slowdown = Setting("COARSE_CLOCK_SLOWDOWN", 10.0);
  static const std::int64_t stepNs = std::max<std::int64_t>(
      1, static_cast<std::int64_t>(Setting("COARSE_CLOCK_STEP_US", 15625.0) * 1000.0));
  const std::int64_t nowNs = CounterNs();
  static const std::int64_t originNs = nowNs;
  const auto slowedNs = static_cast<std::int64_t>(static_cast<double>(nowNs - originNs) / slowdown);
  return static_cast<DWORD>((originNs + slowedNs / stepNs * stepNs) / 1'000'000);
}
