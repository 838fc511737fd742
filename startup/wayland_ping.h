#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whether a Wayland compositor answers, asked on a connection of the program's own, apart
// from Qt's: a compositor that has stopped (SIGSTOP, a debugger) still accepts connections
// on its socket but answers nothing, and Qt would wait for it for ever.
namespace startup {

// The compositor's socket as a Wayland client finds it: WAYLAND_DISPLAY (wayland-0 when
// unset or empty), below XDG_RUNTIME_DIR unless it is an absolute path. Empty when it
// cannot be found (no XDG_RUNTIME_DIR); `name` is always the name as the user gave it.
struct WaylandSocket {
  std::string name;
  std::string path;
};
WaylandSocket FindWaylandSocket();

// One connection to a compositor, asking it for round trips in the protocol's own words:
// wl_display.sync, answered by wl_callback.done and wl_display.delete_id. It binds nothing
// and shows nothing. Not copyable; the socket is closed with it.
class WaylandPing {
 public:
  enum class Answer {
    Answered,  // the round trip came back
    Silent,    // nothing came back within the time
    Closed,    // no compositor listens, or it ended the connection
  };

  // Connects to the socket at `path` without waiting for the compositor; a compositor that
  // accepts no connection within `timeoutMs` (its backlog full) counts as silent.
  WaylandPing(const std::string& path, int timeoutMs);
  ~WaylandPing();
  WaylandPing(const WaylandPing&) = delete;
  WaylandPing& operator=(const WaylandPing&) = delete;

  // The outcome of connecting: Answered while the connection stands.
  Answer Connection() const { return m_connection; }
  // One round trip, waiting at most `timeoutMs` for the answer. Once it was not Answered,
  // the connection is of no further use.
  Answer RoundTrip(int timeoutMs);

 private:
  // Reads what the compositor sent; true once the answer to the pending sync is in.
  bool ReadAnswer(bool& closed);

  int m_fd = -1;
  Answer m_connection = Answer::Closed;
  std::vector<std::uint8_t> m_received;  // bytes of an incomplete message
};

}  // namespace startup
