// A stand-in for a driver that forces vertical synchronisation whatever swap interval the
// program asks for: preloaded into the program (LD_PRELOAD), it lets every glXSwapBuffers
// call present as it would, then returns only at a refresh of the display, the first
// boundary of the display's period after the swap and at least PACE_SWAP_INTERVAL periods
// (1 unless set; 2 presents at every second period, "half rate") after the previous
// present. It only waits: every frame is drawn and presented. PACE_SWAP_INTERVAL=0 does not
// wait at all, for measuring how long the frames take (PACE_SWAPS_LOG).
//
// The period is read once, at the first swap, from the X server on $DISPLAY: the mode of the
// first CRTC that shows one, htotal * vtotal / dotclock. The boundaries are the multiples of
// the period on CLOCK_MONOTONIC, a fixed phase as a display's retrace has. Without a period
// (no RandR, no active CRTC, a mode without timings) it says so on stderr and does not wait.
//
// With PACE_SWAPS_LOG set, each present appends a line "<swap> <boundary>" to that file: when
// the real swap returned and the boundary it waited for (the same without waiting), in ms of
// CLOCK_MONOTONIC. A frame that took longer than its period shows as a boundary more than
// PACE_SWAP_INTERVAL periods after the one before.
#include <GL/glx.h>
#include <dlfcn.h>
#include <time.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using SwapBuffers = void (*)(Display*, GLXDrawable);

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

constexpr std::int64_t kNsPerSecond = 1000000000;

// The refresh period of a RandR mode in ns; 0 for a mode without timings.
std::int64_t ModePeriodNs(const xcb_randr_mode_info_t& mode) {
  double lines = mode.vtotal;
  if (mode.mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN) lines *= 2.0;
  if (mode.mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE) lines /= 2.0;
  if (mode.dot_clock == 0 || mode.htotal == 0 || lines <= 0.0) return 0;
  return static_cast<std::int64_t>(mode.htotal * lines * kNsPerSecond / mode.dot_clock + 0.5);
}

// The period of the first CRTC that shows a mode, in ns; 0 when there is none.
std::int64_t ScreenPeriodNs(xcb_connection_t* connection, int screenNumber) {
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return 0;
  Reply<xcb_randr_query_version_reply_t> version(
      xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 3),
                                    nullptr),
      &std::free);
  if (!version) return 0;
  Reply<xcb_randr_get_screen_resources_current_reply_t> resources(
      xcb_randr_get_screen_resources_current_reply(
          connection, xcb_randr_get_screen_resources_current(connection, screens.data->root),
          nullptr),
      &std::free);
  if (!resources) return 0;
  const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
  const int crtcCount = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
  const xcb_randr_mode_info_t* modes =
      xcb_randr_get_screen_resources_current_modes(resources.get());
  const int modeCount = xcb_randr_get_screen_resources_current_modes_length(resources.get());
  for (int c = 0; c < crtcCount; ++c) {
    Reply<xcb_randr_get_crtc_info_reply_t> crtc(
        xcb_randr_get_crtc_info_reply(
            connection,
            xcb_randr_get_crtc_info(connection, crtcs[c], resources->config_timestamp), nullptr),
        &std::free);
    if (!crtc || crtc->mode == XCB_NONE) continue;
    for (int m = 0; m < modeCount; ++m) {
      if (modes[m].id == crtc->mode) return ModePeriodNs(modes[m]);
    }
  }
  return 0;
}

// Asked once, on a connection of its own: the program's connection stays untouched.
std::int64_t DisplayPeriodNs() {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  const std::int64_t period =
      xcb_connection_has_error(connection) ? 0 : ScreenPeriodNs(connection, screenNumber);
  xcb_disconnect(connection);
  if (period == 0) {
    std::fputs("pace_swaps: the display names no refresh period; presents are not paced\n",
               stderr);
  }
  return period;
}

std::int64_t PeriodsPerPresent() {
  const char* text = std::getenv("PACE_SWAP_INTERVAL");
  const long interval = text != nullptr ? std::strtol(text, nullptr, 10) : 1;
  return interval >= 0 ? interval : 1;
}

std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * kNsPerSecond + now.tv_nsec;
}

void SleepUntilNs(std::int64_t deadline) {
  const timespec until{static_cast<time_t>(deadline / kNsPerSecond),
                       static_cast<long>(deadline % kNsPerSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

void Log(std::int64_t swapNs, std::int64_t boundaryNs) {
  static const char* path = std::getenv("PACE_SWAPS_LOG");
  if (path == nullptr) return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%.3f %.3f\n", static_cast<double>(swapNs) / 1e6,
                 static_cast<double>(boundaryNs) / 1e6);
    std::fclose(file);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void glXSwapBuffers(Display* display,
                                                                       GLXDrawable drawable) {
  static const auto next = reinterpret_cast<SwapBuffers>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
  static const std::int64_t interval = PeriodsPerPresent();
  static const std::int64_t period = interval > 0 ? DisplayPeriodNs() : 0;
  static std::int64_t lastBoundary = 0;
  if (next != nullptr) next(display, drawable);
  const std::int64_t now = NowNs();
  if (period == 0) {
    Log(now, now);
    return;
  }
  std::int64_t boundary = (now / period + 1) * period;
  if (lastBoundary != 0 && boundary < lastBoundary + interval * period) {
    boundary = lastBoundary + interval * period;
  }
  SleepUntilNs(boundary);
  lastBoundary = boundary;
  Log(now, boundary);
}
