#include "startup/process_guard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

std::optional<std::string> Get(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void Set(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

// Without a session bus the process gets an address that fails at once; any bus the
// D-Bus library would find itself is left to it.
TEST(KeepFromLaunchingSessionBus, OnlyWithoutABus) {
  const std::optional<std::string> savedAddress = Get("DBUS_SESSION_BUS_ADDRESS");
  const std::optional<std::string> savedRuntime = Get("XDG_RUNTIME_DIR");
  std::string pattern = "/tmp/process_guard_test.XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
  const std::string withSocket = pattern + "/with";
  const std::string withFile = pattern + "/file";
  fs::create_directories(withSocket);
  fs::create_directories(withFile);
  {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = withSocket + "/bus";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ::close(::creat((withFile + "/bus").c_str(), 0600));  // a file, no socket
  }
  const std::string failing = "unix:path=/dev/null/no-session-bus";
  struct Row {
    const char* name;
    std::optional<std::string> address;
    std::optional<std::string> runtime;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {"an address is kept", "unix:path=/run/user/1000/bus", std::nullopt,
       "unix:path=/run/user/1000/bus"},
      {"the runtime folder's bus socket", std::nullopt, withSocket, std::nullopt},
      {"an empty address with the socket", "", withSocket, ""},
      {"no address, no runtime folder", std::nullopt, std::nullopt, failing},
      {"empty address, no socket", "", pattern, failing},
      {"a file named bus is no socket", std::nullopt, withFile, failing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Set("DBUS_SESSION_BUS_ADDRESS", row.address);
    Set("XDG_RUNTIME_DIR", row.runtime);
    startup::KeepFromLaunchingSessionBus();
    EXPECT_EQ(Get("DBUS_SESSION_BUS_ADDRESS"), row.expected);
  }
  Set("DBUS_SESSION_BUS_ADDRESS", savedAddress);
  Set("XDG_RUNTIME_DIR", savedRuntime);
  fs::remove_all(pattern);
}

}  // namespace
