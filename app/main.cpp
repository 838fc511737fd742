// Entry point: wires the program's flow to the implementations of its seams (Qt widgets,
// OpenGL, the monotonic clock) and returns its exit code.
#include <unistd.h>

#include <csignal>

#include <QApplication>

#include <iostream>
#include <new>

#include "app/command_line.h"
#include "app/program_flow.h"
#include "startup/close_signals.h"
#include "startup/display_check.h"
#include "gl_device/gl_bench_device.h"
#include "posix_os/lock_file_copies.h"
#include "posix_os/monotonic_clock.h"
#include "startup/process_guard.h"
#include "startup/usage_texts.h"
#include "qt_toolkit/qt_toolkit.h"
#include "os/standard_streams.h"
#include "settings/user_settings.h"

namespace {

int Run(int argc, char** argv) {
  os::OpenClosedStandardStreams();
  // stdout and stderr in the encoding of the user's locale, std::cout and std::cerr too.
  std::ostream& out = os::ProgramOutput();
  std::ostream& err = os::ProgramErrors();
  // Exhausted memory ends the program with a line and exit code 2, never with an abort.
  startup::InstallOutOfMemoryExit();
  // stdout may be a pipe whose reader has gone (`| head -1`): the figures are lost then,
  // but the program goes on instead of being killed by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  // Under a file-size limit (`ulimit -f`) a settings rewrite that would pass it fails with
  // EFBIG and leaves the old file as it was, instead of the process being killed.
  std::signal(SIGXFSZ, SIG_IGN);
  // SIGTERM, SIGINT and SIGHUP close the program as its close box does: a ticked box is
  // stored, a run going on gives no result, the exit code is 0.
  const int closeSignals = startup::CatchCloseSignals();
  // The command line, read once as the system split it, before Qt takes the options it
  // knows out of argv. "--help" and "--version" are answered here, without a display.
  const app::Options options = app::ReadOptions(argc, argv, startup::kRunLengthAdvice);
  if (const auto answered = app::AnswerCommandLine(options, out, err, startup::kUsage)) {
    return *answered;
  }
  app::SayRunLengthNote(err, options);
  // Without a display the program can show its windows on, Qt would abort, hang or draw
  // for nobody; X11 unless the user chose otherwise.
  if (!startup::PrepareDisplay(argc, argv, err)) return app::kExitNoGraphics;
  if (startup::CloseSignalCaught()) return 0;  // closed before any window: nothing to keep
  startup::EndOnLostDisplay(app::kExitDisplayLost);
  // No D-Bus daemon started for Qt's accessibility bridge that would outlive the program.
  startup::KeepFromLaunchingSessionBus();
  qt_toolkit::QtToolkit::PreferPlainEventDispatcher();

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("grafikkarten-benchmark"));
  QApplication::setDesktopFileName(QStringLiteral("de.tessolar.GrafikkartenBenchmark"));
  QApplication::setStyle(QStringLiteral("Fusion"));

  int exitCode = 0;
  {
    qt_toolkit::QtToolkit toolkit;
    toolkit.WatchCloseSignals(closeSignals, startup::CloseSignalCaught);
    gl_device::GlBenchDevice device(toolkit);
    posix_os::MonotonicClock clock;
    posix_os::LockFileCopies copies;
    settings::UserSettings userSettings;
    app::World world{toolkit, device, clock, copies, userSettings, out, err,
                     static_cast<std::uint32_t>(gettid())};
    exitCode = app::RunProgramOrEndOutOfMemory(world, options, startup::SayOutOfMemory,
                                               startup::OutOfMemoryText());
  }  // the surface and the windows go before the application object
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    startup::SayOutOfMemory();
    return app::kExitNoGraphics;
  }
}
