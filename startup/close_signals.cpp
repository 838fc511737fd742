#include "startup/close_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace startup {
namespace {

constexpr int kCloseSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t g_caught = 0;
int g_writeEnd = -1;

// Async-signal-safe only: a flag, write(), and for the second signal sigaction() and raise().
void OnCloseSignal(int number) {
  const int savedErrno = errno;
  if (g_caught != 0) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(number, &byDefault, nullptr);
    raise(number);
    errno = savedErrno;
    return;
  }
  g_caught = 1;
  const char byte = 1;
  // A full pipe already holds a byte for the toolkit: nothing is lost.
  [[maybe_unused]] const ssize_t written = write(g_writeEnd, &byte, 1);
  errno = savedErrno;
}

}  // namespace

int CatchCloseSignals() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  g_writeEnd = ends[1];
  struct sigaction catching {};
  catching.sa_handler = OnCloseSignal;
  sigemptyset(&catching.sa_mask);
  for (const int number : kCloseSignals) sigaddset(&catching.sa_mask, number);
  // Interrupted system calls go on, as they did when the signal ended the program.
  catching.sa_flags = SA_RESTART;
  for (const int number : kCloseSignals) {
    // A signal ignored by whoever started the program (nohup) stays ignored.
    struct sigaction before {};
    if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(number, &catching, nullptr);
  }
  return ends[0];
}

bool CloseSignalCaught() { return g_caught != 0; }

}  // namespace startup
