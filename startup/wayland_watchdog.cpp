#include "startup/wayland_watchdog.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

#include "startup/raw_stderr.h"
#include "startup/wayland_ping.h"

namespace startup {
namespace {

[[noreturn]] void Watch(const std::string& socketPath, const std::string& line, int periodMs,
                        int timeoutMs, int exitCode) {
  // Signals go to the threads that handle them (a close request on SIGTERM), never here.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  std::unique_ptr<WaylandPing> ping;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
    if (ping == nullptr) ping = std::make_unique<WaylandPing>(socketPath, timeoutMs);
    const WaylandPing::Answer answer = ping->RoundTrip(timeoutMs);
    if (answer == WaylandPing::Answer::Silent) {
      // Not std::cout.flush(): another thread may be inside it, and every line the program
      // prints on stdout is flushed with its line end anyway.
      WriteToStderr(line);
      _exit(exitCode);
    }
    if (answer == WaylandPing::Answer::Closed) ping.reset();
  }
}

}  // namespace

void WatchWaylandCompositor(std::string socketPath, std::string line, int periodMs,
                            int timeoutMs, int exitCode) {
  try {
    std::thread(Watch, std::move(socketPath), std::move(line), periodMs, timeoutMs, exitCode)
        .detach();
  } catch (const std::system_error&) {
    // No thread to be had: the program runs as it did before it watched.
  }
}

}  // namespace startup
