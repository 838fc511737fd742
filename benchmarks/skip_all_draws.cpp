// A stand-in for a driver that skips every draw: preloaded into the program (LD_PRELOAD), it
// drops each glDrawArrays call. A frame's work is then the clear, the copy into the window
// and the swap, so the run loop turns many times faster on the software rasteriser: what
// benchmarks/high_rate_soak.py needs. With SKIP_ALL_DRAWS=frames it also drops each glClear,
// glBlitFramebuffer and glXSwapBuffers: a frame then costs only the calls that set state, as
// on a card that draws and presents in no time, and no picture travels to the X server (a
// card's driver hands it over without the X protocol, too). The program notes after each run
// that the driver did none of the work, and that the picture differs.
//
// With SKIP_ALL_DRAWS_RATE=N (frames per second), each glXSwapBuffers returns no sooner than
// 1/N s after the one before (a fixed rate, as a card that takes exactly that long per frame;
// a late frame moves the schedule on, it is not caught up).
//
// It counts the frames: every glXSwapBuffers, carried out or not. When SKIP_ALL_DRAWS_COUNT
// names a file, the count is written there as "swaps <n>" when the process exits normally.
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<unsigned long> g_swaps{0};

bool SkipWholeFrames() {
  static const bool skip = [] {
    const char* value = std::getenv("SKIP_ALL_DRAWS");
    return value != nullptr && std::strcmp(value, "frames") == 0;
  }();
  return skip;
}

// The pace of SKIP_ALL_DRAWS_RATE: ns from one swap to the next, 0 for none.
std::int64_t SwapPeriodNs() {
  static const std::int64_t period = [] {
    const char* value = std::getenv("SKIP_ALL_DRAWS_RATE");
    const double rate = value != nullptr ? std::strtod(value, nullptr) : 0.0;
    return rate > 0.0 ? static_cast<std::int64_t>(1e9 / rate) : std::int64_t{0};
  }();
  return period;
}

std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Waits until SwapPeriodNs has passed since the last return from here.
void KeepPace() {
  static std::int64_t nextNs = 0;
  const std::int64_t period = SwapPeriodNs();
  if (period == 0) return;
  const std::int64_t nowNs = NowNs();
  if (nextNs > nowNs) {
    const timespec until{static_cast<time_t>(nextNs / 1'000'000'000),
                         static_cast<long>(nextNs % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    nextNs += period;
  } else {
    nextNs = nowNs + period;
  }
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

struct SwapCountAtExit {
  ~SwapCountAtExit() {
    const char* path = std::getenv("SKIP_ALL_DRAWS_COUNT");
    if (path == nullptr || *path == '\0') return;
    if (std::FILE* file = std::fopen(path, "w")) {
      std::fprintf(file, "swaps %lu\n", g_swaps.load());
      std::fclose(file);
    }
  }
} g_countAtExit;

}  // namespace

extern "C" __attribute__((visibility("default"))) void glDrawArrays(GLenum, GLint, GLsizei) {}

extern "C" __attribute__((visibility("default"))) void glClear(GLbitfield mask) {
  static const auto next = Next<void (*)(GLbitfield)>("glClear");
  if (!SkipWholeFrames() && next != nullptr) next(mask);
}

extern "C" __attribute__((visibility("default"))) void glBlitFramebuffer(
    GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1,
    GLint dstY1, GLbitfield mask, GLenum filter) {
  using Blit = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield,
                        GLenum);
  static const auto next = Next<Blit>("glBlitFramebuffer");
  if (!SkipWholeFrames() && next != nullptr) {
    next(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
  }
}

extern "C" __attribute__((visibility("default"))) void glXSwapBuffers(Display* display,
                                                                      GLXDrawable drawable) {
  static const auto next = Next<void (*)(Display*, GLXDrawable)>("glXSwapBuffers");
  ++g_swaps;
  if (!SkipWholeFrames() && next != nullptr) next(display, drawable);
  KeepPace();
}
