#include "startup/process_guard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "encoding/message_line.h"
#include "os/file_access.h"
#include "os/standard_streams.h"
#include "startup/raw_stderr.h"

namespace startup {

using namespace encoding::literals;

namespace {

// The line, made once while memory is there; a failing allocation must not need any.
std::string g_outOfMemoryLine;
std::terminate_handler g_previousTerminate = nullptr;

// The Qt messages that end the program, each with its line, made while memory is there.
struct EndingMessage {
  QString prefix;
  std::string line;
  int exitCode = 0;
};
std::vector<EndingMessage> g_endingMessages;
QtMessageHandler g_previousMessageHandler = nullptr;

[[noreturn]] void OnTerminate() {
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
      SayOutOfMemory();
      std::_Exit(2);
    } catch (...) {
    }
  }
  if (g_previousTerminate != nullptr) g_previousTerminate();
  std::abort();
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  for (const EndingMessage& ending : g_endingMessages) {
    if (message.startsWith(ending.prefix)) {
      std::cout.flush();  // the result lines printed so far come first
      WriteToStderr(ending.line);
      _exit(ending.exitCode);
    }
  }
  if (g_previousMessageHandler != nullptr) g_previousMessageHandler(type, context, message);
}

}  // namespace

constexpr encoding::Cp1252View kAdvice =
    " Schließen Sie andere Programme, oder heben Sie die Speichergrenze an, die für den "
    "Benchmark gilt (ulimit -v)."_cp1252;
constexpr encoding::Cp1252View kOutOfMemory =
    "Der Arbeitsspeicher reicht nicht aus, das Programm wird beendet."_cp1252;

void EndOnQtMessage(const char* prefix, std::string line, int exitCode) {
  // Written with write(2) in the end: in the stream's encoding already.
  g_endingMessages.push_back(
      {QString::fromLatin1(prefix), os::EncodeForStandardStreams(line + "\n"), exitCode});
  if (g_previousMessageHandler == nullptr) {
    g_previousMessageHandler = qInstallMessageHandler(OnQtMessage);
  }
}

void InstallOutOfMemoryExit() {
  g_outOfMemoryLine =
      os::EncodeForStandardStreams(encoding::MessageLine(OutOfMemoryText()) + "\n");
  g_previousTerminate = std::set_terminate(OnTerminate);
  // Qt reports a thread it could not start only as a warning, and a caller waiting for that
  // thread (the D-Bus connection of the accessibility bridge) would then wait for ever.
  EndOnQtMessage("QThread::start: Thread creation error",
                 encoding::MessageLine("Das Programm kann keinen weiteren Thread starten (zu "
                                       "wenig Arbeitsspeicher) und wird beendet."_cp1252 +
                                       kAdvice),
                 2);
}

encoding::Cp1252View OutOfMemoryText() {
  static const encoding::Cp1252String text = kOutOfMemory + kAdvice;
  return text;
}

void SayOutOfMemory() { WriteToStderr(g_outOfMemoryLine); }

void KeepFromLaunchingSessionBus() {
  const std::optional<std::string> address = os::EnvironmentValue("DBUS_SESSION_BUS_ADDRESS");
  if (address && !address->empty()) return;
  // The D-Bus library's own choice without an address: this socket, when it is there.
  if (const std::optional<std::string> runtime = os::EnvironmentValue("XDG_RUNTIME_DIR")) {
    struct stat info {};
    const std::string socket = *runtime + "/bus";
    if (!runtime->empty() && ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return;
  }
  // A socket path below a regular file: connecting fails at once with ENOTDIR.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 1);
}

}  // namespace startup
