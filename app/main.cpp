// Entry point: wires the program's flow to the implementations of its seams (Qt widgets,
// OpenGL, the monotonic clock) and returns its exit code.
#include <unistd.h>

#include <csignal>

#include <QApplication>

#include <iostream>
#include <new>
#include <string>

#include "app/command_line.h"
#include "app/program_flow.h"
#include "app/usage_texts.h"
#include "startup/display_check.h"
#include "gl_device/gl_bench_device.h"
#include "posix_os/monotonic_clock.h"
#include "startup/process_guard.h"
#include "qt_toolkit/qt_toolkit.h"
#include "os/standard_streams.h"

namespace {

int Run(int argc, char** argv) {
  os::OpenClosedStandardStreams();
  // Exhausted memory ends the program with a line and exit code 2, never with an abort.
  startup::InstallOutOfMemoryExit();
  // stdout may be a pipe whose reader has gone (`| head -1`): the figures are lost then,
  // but the program goes on instead of being killed by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  // Under a file-size limit (`ulimit -f`) a settings rewrite that would pass it fails with
  // EFBIG and leaves the old file as it was, instead of the process being killed.
  std::signal(SIGXFSZ, SIG_IGN);
  // "--help" and "--version" are answered here, without a display.
  if (const auto answered = app::AnswerCommandLine(argc, argv, std::cout, app::kLinuxUsage)) {
    return *answered;
  }
  // The run length is taken as the system split the command line, before Qt removes the
  // options it knows from argv.
  const std::string firstArgument = argc > 1 ? argv[1] : "";
  const bool hasArgument = argc > 1;
  // Without a display the program can show its windows on, Qt would abort, hang or draw
  // for nobody; X11 unless the user chose otherwise.
  if (!startup::PrepareDisplay(argc, argv, std::cerr)) return app::kExitNoGraphics;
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
    gl_device::GlBenchDevice device(toolkit);
    posix_os::MonotonicClock clock;
    app::World world{toolkit, device, clock, std::cout, std::cerr,
                     static_cast<std::uint32_t>(gettid())};
    try {
      exitCode = app::RunProgram(world, hasArgument ? firstArgument.c_str() : nullptr);
    } catch (const std::bad_alloc&) {
      // What the run held is given back by now: there may be room for the message box.
      startup::SayOutOfMemory();
      try {
        toolkit.ShowError(startup::OutOfMemoryText());
      } catch (const std::bad_alloc&) {
      }
      exitCode = app::kExitNoGraphics;
    }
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
