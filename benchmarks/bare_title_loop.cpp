// bare_title_loop: the yardstick for what the program's run loop costs besides drawing. Plain
// Xlib, no toolkit, nothing shared with the program. Per frame it does what the run loop does
// around the frame's drawing:
//   - one reading of the monotonic clock;
//   - the progress title ("<name> - <percent> %") written as WM_NAME (STRING) and
//     _NET_WM_NAME (UTF8_STRING), whether or not it changed;
//   - one poll that never blocks and takes at most one event: Escape or a close request
//     (WM_DELETE_WINDOW) ends the loop, an expose would redraw (nothing to draw here).
// The window is a mapped 512 x 512 top-level with a title, framed by the window manager, and
// selects the events such a loop needs: keys, exposes, structure changes.
//
//   bare_title_loop SECONDS
//   bare_title_loop --frames N    exactly N frames, the percent counted in frames (for
//                                 instruction counts)
//
// stdout: "fps=<frames per second> frames=<n> seconds=<s>" and
//         "loop cost per frame: <us> us", as `frame_loop_bench SECONDS --loop-only` prints.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

[[noreturn]] void Die(const char* message) {
  std::fprintf(stderr, "bare_title_loop: %s\n", message);
  std::exit(1);
}

constexpr char kName[] = "bare_title_loop - ";

}  // namespace

int main(int argc, char** argv) {
  const bool framesOnly = argc == 3 && std::strcmp(argv[1], "--frames") == 0;
  const char* number = framesOnly ? argv[2] : argc == 2 ? argv[1] : "";
  char* end = nullptr;
  errno = 0;
  const double seconds = std::strtod(number, &end);
  if ((argc != 2 && !framesOnly) || errno != 0 || end == number || *end != '\0' ||
      !(seconds > 0.0)) {
    std::fprintf(stderr, "usage: bare_title_loop SECONDS | --frames N (positive numbers)\n");
    return 2;
  }

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) Die("no X display");
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = KeyPressMask | ExposureMask | StructureNotifyMask;
  const Window window =
      XCreateWindow(display, RootWindow(display, screen), 0, 0, 512, 512, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &deleteWindow, 1);
  const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
  XStoreName(display, window, "bare_title_loop");
  XMapWindow(display, window);
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type == Expose) break;
  }
  const KeyCode escape = XKeysymToKeycode(display, XK_Escape);

  char title[96];
  std::memcpy(title, kName, sizeof kName - 1);
  long frames = 0;
  const double start = Now();
  double elapsed = 0.0;
  bool stopped = false;
  while (!stopped) {
    ++frames;
    elapsed = Now() - start;
    const double done = framesOnly ? static_cast<double>(frames) : elapsed;
    const int percent = done >= seconds ? 100 : static_cast<int>(done * 100.0 / seconds + 0.5);
    const int length = static_cast<int>(sizeof kName - 1) +
                       std::snprintf(title + sizeof kName - 1, sizeof title - sizeof kName,
                                     "%d %%", percent);
    const auto* bytes = reinterpret_cast<const unsigned char*>(title);
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes, length);
    XChangeProperty(display, window, netWmName, utf8String, 8, PropModeReplace, bytes, length);
    XFlush(display);
    if (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == KeyPress && event.xkey.keycode == escape) stopped = true;
      if (event.type == ClientMessage &&
          static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
        stopped = true;
      }
    }
    if (done >= seconds) break;
  }
  std::printf("fps=%.3f frames=%ld seconds=%.3f\n", static_cast<double>(frames) / elapsed, frames,
              elapsed);
  std::printf("loop cost per frame: %.2f us\n", elapsed * 1e6 / static_cast<double>(frames));
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}
