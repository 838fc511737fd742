// A stand-in for a coarse millisecond clock: preloaded into the program (LD_PRELOAD), it
// answers the program's own clock_gettime(CLOCK_MONOTONIC) calls with a clock that runs
// COARSE_CLOCK_SLOWDOWN times slower than the real one (default 10) and moves only in steps
// of COARSE_CLOCK_STEP_US microseconds of that slowed time (default 15625, the timer tick
// of a default Windows machine). The program's frames then read 10 times shorter, timed by a
// clock whose step can be longer than a frame.
//
// Only calls made from the program's executable are answered so; Qt's and the C++
// library's calls (timers, event waits, deadlines) and every other clock id keep the real
// clock, and so does the fine clock (CLOCK_MONOTONIC_RAW), which is what the program
// compares the millisecond clock with.
#include <dlfcn.h>
#include <link.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

using ClockGettime = int (*)(clockid_t, timespec*);

ClockGettime NextClockGettime() {
  static const auto next = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
  return next;
}

// A positive number from the environment, else `fallback`.
double Setting(const char* name, double fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr) return fallback;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  return end != text && *end == '\0' && value > 0 ? value : fallback;
}

// The executable's link map: the program's own code, as opposed to that of its libraries.
const link_map* ProgramMap() {
  static const link_map* const program = [] {
    link_map* map = nullptr;
    void* self = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    if (self == nullptr || dlinfo(self, RTLD_DI_LINKMAP, &map) != 0) map = nullptr;
    return map;
  }();
  return program;
}

bool FromProgram(const void* caller) {
  Dl_info info{};
  link_map* map = nullptr;
  return dladdr1(caller, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 &&
         map != nullptr && map == ProgramMap();
}

std::int64_t Ns(const timespec& t) { return std::int64_t{t.tv_sec} * kNsPerSecond + t.tv_nsec; }

// The slowed clock in steps, from the real reading `realNs`: it starts at the real clock's
// reading of the first call and moves by whole steps from there.
std::int64_t CoarseNs(std::int64_t realNs) {
  static const double slowdown = Setting("COARSE_CLOCK_SLOWDOWN", 10.0);
  static const std::int64_t stepNs = std::max<std::int64_t>(
      1, static_cast<std::int64_t>(Setting("COARSE_CLOCK_STEP_US", 15625.0) * 1000.0));
  static const std::int64_t originNs = realNs;
  const auto slowedNs = static_cast<std::int64_t>(static_cast<double>(realNs - originNs) / slowdown);
  return originNs + slowedNs / stepNs * stepNs;
}

}  // namespace

extern "C" __attribute__((visibility("default"), noinline)) int clock_gettime(clockid_t id,
                                                                               timespec* time) {
  const ClockGettime next = NextClockGettime();
  if (next == nullptr) return -1;
  const int result = next(id, time);
  if (result != 0 || id != CLOCK_MONOTONIC || !FromProgram(__builtin_return_address(0))) {
    return result;
  }
  const std::int64_t coarse = CoarseNs(Ns(*time));
  time->tv_sec = static_cast<time_t>(coarse / kNsPerSecond);
  time->tv_nsec = static_cast<long>(coarse % kNsPerSecond);
  return result;
}
