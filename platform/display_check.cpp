#include "platform/display_check.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
namespace {

// The value of Qt's option `-name value` (or `--name value`) in argv, or nullptr.
const char* QtOption(int argc, char** argv, std::string_view name) {
  for (int i = 1; i + 1 < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with("--")) arg.remove_prefix(1);
    if (arg.size() == name.size() + 1 && arg[0] == '-' && arg.substr(1) == name) {
      return argv[i + 1];
    }
  }
  return nullptr;
}

std::string Environment(const char* name) {
  const char* value = getenv(name);
  return value != nullptr ? value : "";
}

// Empty when the X server answers, else why not.
std::string ReachX11(const std::string& display) {
  if (display.empty()) return "DISPLAY ist nicht gesetzt";
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const bool failed = xcb_connection_has_error(connection) != 0;
  xcb_disconnect(connection);
  return failed ? "DISPLAY=" + display + " antwortet nicht" : "";
}

// Empty when a Wayland compositor listens on the socket, else why not.
std::string ReachWayland() {
  const std::string name = Environment("WAYLAND_DISPLAY").empty()
                               ? std::string("wayland-0")
                               : Environment("WAYLAND_DISPLAY");
  std::string path = name;
  if (name.front() != '/') {
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    if (runtime.empty()) return "WAYLAND_DISPLAY=" + name + " ohne XDG_RUNTIME_DIR";
    path = runtime + "/" + name;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return "WAYLAND_DISPLAY=" + name + " zu lang";
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool reached =
      fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);
  return reached ? "" : "WAYLAND_DISPLAY=" + name + " antwortet nicht";
}

}  // namespace

bool PrepareDisplay(int argc, char** argv, std::ostream& err) {
  std::string choice;
  if (const char* option = QtOption(argc, argv, "platform")) {
    choice = option;
  } else {
    choice = Environment("QT_QPA_PLATFORM");
  }
  if (choice.empty()) {
    choice = "xcb";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  const char* displayOption = QtOption(argc, argv, "display");
  const std::string display = displayOption != nullptr ? displayOption : Environment("DISPLAY");

  // Qt tries the platforms of a list "a;b" in turn; "name:options" carries options.
  std::vector<std::string> reasons;
  std::string_view rest = choice;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    std::string_view entry = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::string_view name = entry.substr(0, entry.find(':'));
    std::string why;
    if (name == "xcb") {
      why = ReachX11(display);
    } else if (name.starts_with("wayland")) {
      why = ReachWayland();
    }
    if (why.empty()) return true;
    reasons.push_back(std::move(why));
  }
  if (reasons.empty()) return true;
  std::string line = "grafikkarten-benchmark: Der Benchmark kann nicht starten: Keine Anzeige "
                     "erreichbar (";
  for (std::size_t i = 0; i < reasons.size(); ++i) line += (i > 0 ? "; " : "") + reasons[i];
  line += ").";
  err << line << std::endl;
  return false;
}

}  // namespace platform
