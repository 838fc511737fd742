#include "startup/x11_answer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <vector>

#include "startup/display_choice.h"

namespace startup {
namespace {

// Connects in this (child) process and describes the server's answer.
X11Answer AskX11(const std::string& display) {
  X11Answer answer;
  xcb_connection_t* connection = xcb_connect(display.c_str(), &answer.screen);
  const int error = xcb_connection_has_error(connection);
  if (error != 0) {
    // libxcb checks the screen number against the server's setup itself.
    if (error == XCB_CONN_CLOSED_INVALID_SCREEN) answer.kind = X11Answer::NoScreen;
    xcb_disconnect(connection);
    return answer;
  }
  const xcb_setup_t* setup = xcb_get_setup(connection);
  if (answer.screen < 0 || answer.screen >= xcb_setup_roots_length(setup)) {
    answer.kind = X11Answer::NoScreen;
    xcb_disconnect(connection);
    return answer;
  }
  xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < answer.screen; ++i) xcb_screen_next(&screen);
  answer.rootDepth = screen.data->root_depth;
  std::vector<ScreenVisual> visuals;
  for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen.data);
       depth.rem > 0; xcb_depth_next(&depth)) {
    for (xcb_visualtype_iterator_t visual = xcb_depth_visuals_iterator(depth.data);
         visual.rem > 0; xcb_visualtype_next(&visual)) {
      visuals.push_back({depth.data->depth, visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR});
    }
  }
  answer.kind = CanDrawOn(visuals) ? X11Answer::Usable : X11Answer::CannotDraw;
  xcb_disconnect(connection);
  return answer;
}

}  // namespace

bool AskX11Bounded(const std::string& display, int timeoutMs, X11Answer& answer) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    answer = AskX11(display);
    return true;
  }
  std::fflush(nullptr);
  std::cout.flush();
  std::cerr.flush();
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    answer = AskX11(display);
    return true;
  }
  if (child == 0) {
    close(fds[0]);
    const X11Answer asked = AskX11(display);
    const ssize_t written = write(fds[1], &asked, sizeof asked);
    _exit(written == static_cast<ssize_t>(sizeof asked) ? 0 : 1);
  }
  close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool answered = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd reader{fds[0], POLLIN, 0};
    const int ready = poll(&reader, 1, static_cast<int>(std::max<long long>(0, left.count())));
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0) {
      ssize_t got = 0;
      do {
        got = read(fds[0], &answer, sizeof answer);
      } while (got < 0 && errno == EINTR);
      answered = got == static_cast<ssize_t>(sizeof answer);
      if (!answered) answer = X11Answer{};  // the child died before it could say anything
      answered = true;
    }
    break;
  }
  close(fds[0]);
  if (!answered) kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return answered;
}

}  // namespace startup
