#include "startup/display_check.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/cp1252_text.h"
#include "encoding/message_line.h"
#include "os/file_access.h"
#include "os/standard_streams.h"
#include "startup/display_choice.h"
#include "startup/process_guard.h"
#include "startup/wayland_ping.h"
#include "startup/wayland_watchdog.h"
#include "startup/x11_answer.h"

namespace startup {

using namespace encoding::literals;

namespace {

// How long a display server may take to answer, at start and, for a Wayland compositor,
// while the program runs; the compositor is asked every kWaylandWatchPeriodMs meanwhile.
constexpr int kAnswerTimeoutMs = 3000;
constexpr int kWaylandWatchPeriodMs = 1000;

// A value from the command line or the environment as it goes into one line of stderr:
// control characters become '?', so the line stays one line.
std::string Shown(std::string_view value) {
  std::string shown(value);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

// German text as the UTF-8 the reasons and lines are made of.
std::string Utf8(encoding::Cp1252View text) { return encoding::Cp1252ToUtf8(text); }

// The message prefix and the sentences of `text`, in which every `%` stands for the next
// of `values` (UTF-8, taken as they are).
std::string Line(encoding::Cp1252View text, std::initializer_list<std::string> values) {
  const std::string_view cp1252 = text.Bytes();
  std::string line(encoding::kMessagePrefix);
  auto value = values.begin();
  std::size_t start = 0;
  for (std::size_t at = cp1252.find('%'); at != std::string_view::npos;
       at = cp1252.find('%', start)) {
    line += Utf8(encoding::Cp1252View::FromBytes(cp1252.substr(start, at - start)));
    if (value != values.end()) line += Shown(*value++);
    start = at + 1;
  }
  line += Utf8(encoding::Cp1252View::FromBytes(cp1252.substr(start)));
  return line;
}

// The compositor as the user knows it: by WAYLAND_DISPLAY when they set it, else by the
// socket Qt looks for in its stead.
std::string WaylandShown(const WaylandSocket& socket) {
  if (os::EnvironmentValue("WAYLAND_DISPLAY")) return "WAYLAND_DISPLAY=" + Shown(socket.name);
  return Utf8("der Wayland-Socket "_cp1252) + Shown(socket.name);
}

// Empty when a Wayland compositor answers a round trip within `timeoutMs`, else why not.
std::string AskWaylandBounded(const WaylandSocket& socket, int timeoutMs) {
  const std::string named = WaylandShown(socket);
  if (socket.path.empty()) return named + Utf8(" ist ohne XDG_RUNTIME_DIR nicht zu finden"_cp1252);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  WaylandPing ping(socket.path, timeoutMs);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  switch (ping.RoundTrip(static_cast<int>(std::max<long long>(0, left.count())))) {
    case WaylandPing::Answer::Answered:
      return "";
    case WaylandPing::Answer::Silent:
      return named + Utf8(" antwortet nicht innerhalb von "_cp1252) +
             std::to_string(timeoutMs / 1000) + Utf8(" Sekunden"_cp1252);
    case WaylandPing::Answer::Closed:
      break;
  }
  return named + Utf8(" antwortet nicht"_cp1252);
}

// The line said when the display connection breaks; prepared while the display is known.
std::string g_lostLine;
// The socket of the Wayland compositor the program runs on; empty on X11.
std::string g_waylandPath;

// The Qt platform the user chose, and how a message names that choice.
struct PlatformChoice {
  std::string choice;   // a platform or a list "a;b"; empty when the user chose none
  std::string source;   // where the choice came from, as the user wrote it
  std::string setting;  // what the user would leave out to get the program's own choice
};

// What trying one entry of the platform choice came to. Reached: the lost-display line is
// prepared. Refused: the program cannot run there, and its line is on stderr. Unreached:
// the reason is kept, and Qt would go on with the next entry.
enum class Attempt { Reached, Refused, Unreached };

// The reasons of the entries tried without reaching a display, for the one line that
// lists them.
struct Unreached {
  std::vector<std::string> reasons;
  bool x11Tried = false;
};

// False, after its line on `err`, when QT_SCALE_FACTOR is set to something the program
// cannot draw with.
bool CheckScaleFactor(std::ostream& err) {
  const std::string scale = os::EnvironmentValue("QT_SCALE_FACTOR").value_or("");
  if (IsValidScaleFactor(scale)) return true;
  err << Line("Der Benchmark kann nicht starten, weil QT_SCALE_FACTOR=% kein gültiger "
              "Skalierungsfaktor ist. Setzen Sie eine Zahl größer als 0 mit "
              "Dezimalpunkt (etwa 1.5) oder lassen Sie QT_SCALE_FACTOR weg."_cp1252,
              {scale})
      << std::endl;
  return false;
}

// The -platform option wins over QT_QPA_PLATFORM, as in Qt.
PlatformChoice ChosenPlatform(int argc, char** argv) {
  if (const char* option = PlatformOption(argc, argv)) {
    return {option, "-platform " + std::string(option), "die Option -platform"};
  }
  const std::string choice = os::EnvironmentValue("QT_QPA_PLATFORM").value_or("");
  return {choice, "QT_QPA_PLATFORM=" + choice, "QT_QPA_PLATFORM"};
}

// Changes this process's environment: without a choice of the user's, QT_QPA_PLATFORM=xcb
// is set, so that Qt takes X11 (XWayland on a Wayland desktop), whose window placement and
// frame extents the program relies on.
void SetXcbEnvironmentWhenNoneChosen(PlatformChoice& platform) {
  if (!platform.choice.empty()) return;
  platform.choice = "xcb";
  setenv("QT_QPA_PLATFORM", "xcb", 1);
}

// The -display option wins over DISPLAY, as in Qt.
std::string ChosenDisplay(int argc, char** argv) {
  const char* option = DisplayOption(argc, argv);
  return option != nullptr ? option : os::EnvironmentValue("DISPLAY").value_or("");
}

// Why an X server that gave no usable answer counts as not reached. `answered`: it gave
// an answer in time, which is then `answer`.
std::string WhyX11Unreached(const std::string& display, bool answered, const X11Answer& answer) {
  const std::string named = "DISPLAY=" + Shown(display);
  if (!answered) {
    return named + Utf8(" antwortet nicht innerhalb von "_cp1252) +
           std::to_string(kAnswerTimeoutMs / 1000) + Utf8(" Sekunden"_cp1252);
  }
  if (answer.kind == X11Answer::NoScreen) {
    return named + Utf8(" nennt Bildschirm "_cp1252) + std::to_string(answer.screen) +
           Utf8(", den die Anzeige nicht hat"_cp1252);
  }
  return named + Utf8(" antwortet nicht"_cp1252);
}

Attempt TryX11(const std::string& display, std::ostream& err, Unreached& unreached) {
  unreached.x11Tried = true;
  if (display.empty()) {
    unreached.reasons.push_back(Utf8("DISPLAY ist nicht gesetzt"_cp1252));
    return Attempt::Unreached;
  }
  X11Answer answer;
  const bool answered = AskX11Bounded(display, kAnswerTimeoutMs, answer);
  if (answered && answer.kind == X11Answer::Usable) {
    g_lostLine = Line("Die Verbindung zur Anzeige DISPLAY=% ist abgebrochen, der "
                      "Benchmark endet. Ein Lauf, der gerade lief, gibt keinen Messwert."_cp1252,
                      {display});
    return Attempt::Reached;
  }
  if (answered && answer.kind == X11Answer::CannotDraw) {
    err << Line("Der Benchmark kann nicht starten, weil der Bildschirm der Anzeige "
                "DISPLAY=% nur % Bit Farbtiefe hat und keine Farben mit 16 Bit oder mehr "
                "zeigt (TrueColor). Stellen Sie die Anzeige auf 24 Bit Farbtiefe um."_cp1252,
                {display, std::to_string(answer.rootDepth)})
        << std::endl;
    return Attempt::Refused;
  }
  unreached.reasons.push_back(WhyX11Unreached(display, answered, answer));
  return Attempt::Unreached;
}

Attempt TryWayland(Unreached& unreached) {
  const WaylandSocket socket = FindWaylandSocket();
  std::string why = AskWaylandBounded(socket, kAnswerTimeoutMs);
  if (!why.empty()) {
    unreached.reasons.push_back(std::move(why));
    return Attempt::Unreached;
  }
  g_lostLine = Line("Die Verbindung zum Wayland-Compositor (%) ist abgebrochen, der "
                    "Benchmark endet. Ein Lauf, der gerade lief, gibt keinen Messwert."_cp1252,
                    {WaylandShown(socket)});
  g_waylandPath = socket.path;
  return Attempt::Reached;
}

// `entry` names a Qt platform that shows no window on a screen.
void SayNoScreen(std::string_view entry, const PlatformChoice& platform, std::ostream& err) {
  const std::string_view name = entry.substr(entry.find_first_not_of(':'));
  err << Line("Der Benchmark kann nicht starten, weil die Qt-Plattform „%“ (%) "
              "kein Fenster auf einem Bildschirm zeigt. Wählen Sie xcb oder "
              "wayland, oder lassen Sie % weg."_cp1252,
              {std::string(name.substr(0, name.find(':'))), platform.source, platform.setting})
      << std::endl;
}

Attempt TryEntry(std::string_view entry, const PlatformChoice& platform,
                 const std::string& display, std::ostream& err, Unreached& unreached) {
  switch (PlatformWindowSystem(entry)) {
    case WindowSystem::X11:
      return TryX11(display, err, unreached);
    case WindowSystem::Wayland:
      return TryWayland(unreached);
    case WindowSystem::None:
      break;
  }
  SayNoScreen(entry, platform, err);
  return Attempt::Refused;
}

// The entries in the order Qt tries them, up to the first that is reached or refused.
Attempt TryEntries(const std::vector<std::string_view>& entries, const PlatformChoice& platform,
                   const std::string& display, std::ostream& err, Unreached& unreached) {
  for (const std::string_view entry : entries) {
    const Attempt attempt = TryEntry(entry, platform, display, err, unreached);
    if (attempt != Attempt::Unreached) return attempt;
  }
  return Attempt::Unreached;
}

void SayNoPlatformNamed(const PlatformChoice& platform, std::ostream& err) {
  err << Line("Der Benchmark kann nicht starten, weil % keine Qt-Plattform nennt. Wählen "
              "Sie xcb oder wayland, oder lassen Sie % weg."_cp1252,
              {platform.source, platform.setting})
      << std::endl;
}

void SayNoDisplayReached(const Unreached& unreached, std::ostream& err) {
  std::string line = encoding::MessageLine(
      "Der Benchmark kann nicht starten, weil keine Anzeige erreichbar ist ("_cp1252);
  for (std::size_t i = 0; i < unreached.reasons.size(); ++i) {
    line += (i > 0 ? "; " : "") + unreached.reasons[i];
  }
  line += Utf8(unreached.x11Tried
                   ? "). Starten Sie ihn in einer grafischen Sitzung, oder setzen Sie DISPLAY "
                     "auf eine laufende Anzeige."_cp1252
                   : "). Starten Sie ihn in einer grafischen Sitzung mit einem laufenden "
                     "Wayland-Compositor, oder wählen Sie X11 mit QT_QPA_PLATFORM=xcb."_cp1252);
  err << line << std::endl;
}

}  // namespace

bool PrepareDisplay(int argc, char** argv, std::ostream& err) {
  if (!CheckScaleFactor(err)) return false;
  PlatformChoice platform = ChosenPlatform(argc, argv);
  SetXcbEnvironmentWhenNoneChosen(platform);
  const std::string display = ChosenDisplay(argc, argv);
  // Qt tries the entries of a list "a;b" in turn and takes the first that connects.
  const std::vector<std::string_view> entries = PlatformEntries(platform.choice);
  Unreached unreached;
  switch (TryEntries(entries, platform, display, err, unreached)) {
    case Attempt::Reached:
      return true;
    case Attempt::Refused:
      return false;
    case Attempt::Unreached:
      break;
  }
  if (entries.empty()) {
    SayNoPlatformNamed(platform, err);
  } else {
    SayNoDisplayReached(unreached, err);
  }
  return false;
}

void EndOnLostDisplay(int exitCode) {
  if (g_lostLine.empty()) {
    g_lostLine = Line("Die Verbindung zur Anzeige ist abgebrochen, der Benchmark endet. Ein "
                      "Lauf, der gerade lief, gibt keinen Messwert."_cp1252,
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
