#include "startup/display_check.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/cp1252.h"
#include "os/standard_streams.h"
#include "startup/display_choice.h"
#include "startup/process_guard.h"
#include "startup/wayland_ping.h"
#include "startup/wayland_watchdog.h"

namespace startup {
namespace {

// How long a display server may take to answer, at start and, for a Wayland compositor,
// while the program runs; the compositor is asked every kWaylandWatchPeriodMs meanwhile.
constexpr int kAnswerTimeoutMs = 3000;
constexpr int kWaylandWatchPeriodMs = 1000;

std::string Environment(const char* name) {
  const char* value = getenv(name);
  return value != nullptr ? value : "";
}

// A value from the command line or the environment as it goes into one line of stderr:
// control characters become '?', so the line stays one line.
std::string Shown(std::string_view value) {
  std::string shown(value);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

// "grafikkarten-benchmark: " and the sentences of `cp1252`, in which every `%` stands for
// the next of `values` (taken as they are, not converted).
std::string Line(std::string_view cp1252, std::initializer_list<std::string> values) {
  std::string line = "grafikkarten-benchmark: ";
  auto value = values.begin();
  std::size_t start = 0;
  for (std::size_t at = cp1252.find('%'); at != std::string_view::npos;
       at = cp1252.find('%', start)) {
    line += encoding::Cp1252ToUtf8(cp1252.substr(start, at - start));
    if (value != values.end()) line += Shown(*value++);
    start = at + 1;
  }
  line += encoding::Cp1252ToUtf8(cp1252.substr(start));
  return line;
}

// What the X server said to a connection made in a child process.
struct X11Answer {
  enum Kind : int { Usable, Refused, NoScreen, CannotDraw } kind = Refused;
  int screen = 0;     // the screen DISPLAY names
  int rootDepth = 0;  // of the named screen
};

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

// Asks the X server from a child process, so that a server that accepts the connection but
// never sends its setup reply (a stopped one) costs at most `timeoutMs`. False when the
// child gave no answer in time.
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

// The compositor as the user knows it: by WAYLAND_DISPLAY when they set it, else by the
// socket Qt looks for in its stead.
std::string WaylandShown(const WaylandSocket& socket) {
  if (std::getenv("WAYLAND_DISPLAY") != nullptr) return "WAYLAND_DISPLAY=" + Shown(socket.name);
  return "der Wayland-Socket " + Shown(socket.name);
}

// Empty when a Wayland compositor answers a round trip within `timeoutMs`, else why not.
std::string AskWaylandBounded(const WaylandSocket& socket, int timeoutMs) {
  const std::string named = WaylandShown(socket);
  if (socket.path.empty()) return named + " ohne XDG_RUNTIME_DIR";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  WaylandPing ping(socket.path, timeoutMs);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  switch (ping.RoundTrip(static_cast<int>(std::max<long long>(0, left.count())))) {
    case WaylandPing::Answer::Answered:
      return "";
    case WaylandPing::Answer::Silent:
      return named + " antwortet nicht innerhalb von " + std::to_string(timeoutMs / 1000) +
             " Sekunden";
    case WaylandPing::Answer::Closed:
      break;
  }
  return named + " antwortet nicht";
}

// The line said when the display connection breaks; prepared while the display is known.
std::string g_lostLine;
// The socket of the Wayland compositor the program runs on; empty on X11.
std::string g_waylandPath;

}  // namespace

bool PrepareDisplay(int argc, char** argv, std::ostream& err) {
  const std::string scale = Environment("QT_SCALE_FACTOR");
  if (!IsValidScaleFactor(scale)) {
    err << Line("Der Benchmark kann nicht starten, weil QT_SCALE_FACTOR=% kein g\xFC" "ltiger "
                "Skalierungsfaktor ist. Setzen Sie eine Zahl gr\xF6\xDF" "er als 0 mit "
                "Dezimalpunkt (etwa 1.5) oder lassen Sie QT_SCALE_FACTOR weg.",
                {scale})
        << std::endl;
    return false;
  }

  std::string choice;
  std::string source;  // where the choice came from, as the user wrote it
  std::string setting;
  if (const char* option = PlatformOption(argc, argv)) {
    choice = option;
    source = "-platform " + choice;
    setting = "die Option -platform";
  } else {
    choice = Environment("QT_QPA_PLATFORM");
    source = "QT_QPA_PLATFORM=" + choice;
    setting = "QT_QPA_PLATFORM";
  }
  if (choice.empty()) {
    choice = "xcb";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  const char* displayOption = DisplayOption(argc, argv);
  const std::string display = displayOption != nullptr ? displayOption : Environment("DISPLAY");

  // Qt tries the entries of a list "a;b" in turn and takes the first that connects.
  std::vector<std::string> reasons;
  bool x11Tried = false;
  const std::vector<std::string_view> entries = PlatformEntries(choice);
  for (const std::string_view entry : entries) {
    switch (PlatformWindowSystem(entry)) {
      case WindowSystem::X11: {
        x11Tried = true;
        if (display.empty()) {
          reasons.push_back("DISPLAY ist nicht gesetzt");
          break;
        }
        X11Answer answer;
        if (!AskX11Bounded(display, kAnswerTimeoutMs, answer)) {
          reasons.push_back("DISPLAY=" + Shown(display) + " antwortet nicht innerhalb von " +
                            std::to_string(kAnswerTimeoutMs / 1000) + " Sekunden");
        } else if (answer.kind == X11Answer::Refused) {
          reasons.push_back("DISPLAY=" + Shown(display) + " antwortet nicht");
        } else if (answer.kind == X11Answer::NoScreen) {
          reasons.push_back("DISPLAY=" + Shown(display) + " nennt Bildschirm " +
                            std::to_string(answer.screen) + ", den die Anzeige nicht hat");
        } else if (answer.kind == X11Answer::CannotDraw) {
          err << Line("Der Benchmark kann nicht starten, weil der Bildschirm der Anzeige "
                      "DISPLAY=% nur % Bit Farbtiefe hat und keine Farben mit 16 Bit oder mehr "
                      "zeigt (TrueColor). Stellen Sie die Anzeige auf 24 Bit Farbtiefe um.",
                      {display, std::to_string(answer.rootDepth)})
              << std::endl;
          return false;
        } else {
          g_lostLine = Line("Die Verbindung zur Anzeige DISPLAY=% ist abgebrochen, der "
                            "Benchmark endet. Ein Lauf, der gerade lief, gibt keinen Messwert.",
                            {display});
          return true;
        }
        break;
      }
      case WindowSystem::Wayland: {
        const WaylandSocket socket = FindWaylandSocket();
        std::string why = AskWaylandBounded(socket, kAnswerTimeoutMs);
        if (why.empty()) {
          g_lostLine = Line("Die Verbindung zum Wayland-Compositor (%) ist abgebrochen, der "
                            "Benchmark endet. Ein Lauf, der gerade lief, gibt keinen Messwert.",
                            {WaylandShown(socket)});
          g_waylandPath = socket.path;
          return true;
        }
        reasons.push_back(std::move(why));
        break;
      }
      case WindowSystem::None: {
        const std::string_view name = entry.substr(entry.find_first_not_of(':'));
        err << Line("Der Benchmark kann nicht starten, weil die Qt-Plattform \x84%\x93 (%) "
                    "kein Fenster auf einem Bildschirm zeigt. W\xE4" "hlen Sie xcb oder "
                    "wayland, oder lassen Sie % weg.",
                    {std::string(name.substr(0, name.find(':'))), source, setting})
            << std::endl;
        return false;
      }
    }
  }
  if (entries.empty()) {
    err << Line("Der Benchmark kann nicht starten, weil % keine Qt-Plattform nennt. W\xE4" "hlen "
                "Sie xcb oder wayland, oder lassen Sie % weg.",
                {source, setting})
        << std::endl;
    return false;
  }
  std::string line = "grafikkarten-benchmark: Der Benchmark kann nicht starten, weil keine Anzeige "
                     "erreichbar ist (";
  for (std::size_t i = 0; i < reasons.size(); ++i) line += (i > 0 ? "; " : "") + reasons[i];
  line += encoding::Cp1252ToUtf8(
      x11Tried ? "). Starten Sie ihn in einer grafischen Sitzung, oder setzen Sie DISPLAY "
                     "auf eine laufende Anzeige."
                   : "). Starten Sie ihn in einer grafischen Sitzung mit einem laufenden "
                     "Wayland-Compositor, oder w\xE4hlen Sie X11 mit QT_QPA_PLATFORM=xcb.");
  err << line << std::endl;
  return false;
}

void EndOnLostDisplay(int exitCode) {
  if (g_lostLine.empty()) {
    g_lostLine = Line("Die Verbindung zur Anzeige ist abgebrochen, der Benchmark endet. Ein "
                      "Lauf, der gerade lief, gibt keinen Messwert.",
                      {});
  }
  // Qt's X11 and Wayland platforms say this and then call exit(1), which would run the
  // destructors of windows and GL objects over the dead connection.
  EndOnQtMessage("The X11 connection broke", g_lostLine, exitCode);
  EndOnQtMessage("The Wayland connection broke", g_lostLine, exitCode);
  // A compositor that stops answering breaks no connection: Qt would wait inside a frame.
  if (!g_waylandPath.empty()) {
    WatchWaylandCompositor(g_waylandPath, os::EncodeForStandardStreams(g_lostLine + "\n"),
                           kWaylandWatchPeriodMs, kAnswerTimeoutMs, exitCode);
  }
}

}  // namespace startup
