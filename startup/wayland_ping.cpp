#include "startup/wayland_ping.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "os/file_access.h"

namespace startup {
namespace {

// The protocol's numbers: wl_display is object 1 on every connection; its request 0 is sync
// (argument: the new callback's id), its event 0 is error, event 1 delete_id (argument: the
// id). Words are in the host's byte order; the upper half of a message's second word is the
// message's size in bytes, the lower half its opcode.
constexpr std::uint32_t kDisplayObject = 1;
constexpr std::uint16_t kSyncRequest = 0;
constexpr std::uint16_t kErrorEvent = 0;
constexpr std::uint16_t kDeleteIdEvent = 1;
// The callback of every sync. The first id a client may use; it is used again once the
// compositor has deleted it (delete_id), which it does right after the callback's answer.
constexpr std::uint32_t kCallbackId = 2;
constexpr std::size_t kHeaderBytes = 8;

std::uint32_t Word(const std::uint8_t* bytes) {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

using Clock = std::chrono::steady_clock;

int MsUntil(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

WaylandSocket FindWaylandSocket() {
  WaylandSocket socket;
  socket.name = os::EnvironmentValue("WAYLAND_DISPLAY").value_or("");
  if (socket.name.empty()) socket.name = "wayland-0";
  if (socket.name.front() == '/') {
    socket.path = socket.name;
  } else if (const auto runtime = os::EnvironmentValue("XDG_RUNTIME_DIR");
             runtime && !runtime->empty()) {
    socket.path = *runtime + "/" + socket.name;
  }
  return socket;
}

WaylandPing::WaylandPing(const std::string& path, int timeoutMs) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (m_fd < 0) return;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      m_connection = Answer::Answered;
      return;
    }
    // A listening socket whose backlog is full (a compositor that accepts nothing any more)
    // refuses with EAGAIN until it has room again.
    if (errno != EAGAIN && errno != EINTR) return;
    if (MsUntil(deadline) == 0) {
      m_connection = Answer::Silent;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

WaylandPing::~WaylandPing() {
  if (m_fd >= 0) ::close(m_fd);
}

WaylandPing::Answer WaylandPing::RoundTrip(int timeoutMs) {
  if (m_connection != Answer::Answered) return m_connection;
  const std::uint32_t request[3] = {kDisplayObject, (12u << 16) | kSyncRequest, kCallbackId};
  // A stopped compositor still takes a few requests into the socket's buffer; a full buffer
  // is as silent as no answer.
  const ssize_t sent = ::send(m_fd, request, sizeof request, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent != static_cast<ssize_t>(sizeof request)) {
    m_connection =
        sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Answer::Silent : Answer::Closed;
    return m_connection;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    pollfd reader{m_fd, POLLIN, 0};
    const int ready = ::poll(&reader, 1, MsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      m_connection = ready == 0 ? Answer::Silent : Answer::Closed;
      return m_connection;
    }
    bool closed = false;
    const bool answered = ReadAnswer(closed);
    if (closed) {
      m_connection = Answer::Closed;
      return m_connection;
    }
    if (answered) return Answer::Answered;
  }
}

bool WaylandPing::ReadAnswer(bool& closed) {
  std::uint8_t buffer[256];
  const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
  if (got <= 0) {
    closed = true;
    return false;
  }
  m_received.insert(m_received.end(), buffer, buffer + got);
  bool answered = false;
  while (m_received.size() >= kHeaderBytes) {
    const std::uint32_t object = Word(m_received.data());
    const std::uint32_t sizeAndOpcode = Word(m_received.data() + 4);
    const std::size_t size = sizeAndOpcode >> 16;
    const auto opcode = static_cast<std::uint16_t>(sizeAndOpcode & 0xFFFFu);
    if (size < kHeaderBytes) {  // not the protocol
      closed = true;
      return false;
    }
    if (m_received.size() < size) break;
    if (object == kDisplayObject && opcode == kErrorEvent) closed = true;
    if (object == kDisplayObject && opcode == kDeleteIdEvent && size >= kHeaderBytes + 4 &&
        Word(m_received.data() + kHeaderBytes) == kCallbackId) {
      answered = true;
    }
    m_received.erase(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(size));
  }
  return answered;
}

}  // namespace startup
