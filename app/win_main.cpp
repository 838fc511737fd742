// Entry point of the Windows program: wires the program's flow to the implementations of its
// seams (Win32 windows and controls, Direct3D 9, timeGetTime, the other copies running) and
// returns its exit code.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/output_lines.h"
#include "app/program_flow.h"
#include "app/run_length_note.h"
#include "app/usage_texts.h"
#include "d3d_device/d3d_bench_device.h"
#include "encoding/cp1252_text.h"
#include "encoding/message_line.h"
#include "os/standard_streams.h"
#include "settings/user_settings.h"
#include "win_os/multimedia_clock.h"
#include "win_os/named_copies.h"
#include "win_os/program_streams.h"
#include "win_os/text_conversion.h"
#include "win_toolkit/win_toolkit.h"

namespace {

using namespace encoding::literals;

constexpr encoding::Cp1252View kOutOfMemory =
    "Der Arbeitsspeicher reicht für den Benchmark nicht aus. Schließen Sie andere "
    "Programme und starten Sie den Benchmark neu."_cp1252;
constexpr encoding::Cp1252View kDeviceLost =
    "Das Direct3D-Gerät ging verloren und ließ sich nicht wiederherstellen; der Benchmark "
    "endet. Starten Sie ihn neu, wenn der Bildschirm wieder bereit ist."_cp1252;

void SayOutOfMemory() {
  encoding::WriteMessageLine(os::ProgramErrors(), kOutOfMemory);
}

// "--help" and "--version": on the standard output when the program has one (a console, a
// file, a pipe), else in a message box.
std::optional<int> AnswerCommandLine(int argc, char** argv) {
  const std::optional<std::string> answer =
      app::CommandLineAnswer(argc, argv, app::kWindowsUsage);
  if (!answer) return std::nullopt;
  if (win_os::HasStandardOutput()) {
    std::ostream& out = os::ProgramOutput();
    std::string text = encoding::Cp1252ToUtf8(encoding::Cp1252View::FromBytes(*answer));
    if (!text.empty() && text.back() == '\n') text.pop_back();  // WriteOutputLine ends it
    app::WriteOutputLine(out, os::ProgramErrors(), text);
    return app::ExitCodeAfterOutput(out, 0);
  } else {
    const std::string title(app::kProgramTitle.Bytes());
    MessageBoxA(nullptr, answer->c_str(), title.c_str(),
                MB_OK | MB_ICONINFORMATION);
  }
  return 0;
}

int Run(int argc, char** argv) {
  os::OpenClosedStandardStreams();
  if (const std::optional<int> answered = AnswerCommandLine(argc, argv)) return *answered;
  std::ostream& out = os::ProgramOutput();
  std::ostream& err = os::ProgramErrors();
  app::SayRunLengthNote(err, argc > 1 ? argv[1] : nullptr, app::kWindowsRunLengthAdvice);

  win_toolkit::WinToolkit toolkit;
  const auto lostForGood = [&] {
    encoding::WriteMessageLine(err, kDeviceLost);
    toolkit.ShowError(app::kProgramTitle, kDeviceLost);
    out.flush();
    std::exit(app::kExitDisplayLost);
  };
  d3d_device::D3dBenchDevice device(
      [&toolkit](int window) { return toolkit.NativeWindow(window); }, lostForGood);
  win_os::MultimediaClock clock;
  win_os::NamedCopies copies;
  settings::UserSettings userSettings;
  app::World world{toolkit, device, clock, copies, userSettings, out, err,
                   static_cast<std::uint32_t>(GetCurrentThreadId())};
  // The run length is the first argument as the system split the command line.
  const int exitCode = app::RunProgramOrEndOutOfMemory(world, argc > 1 ? argv[1] : nullptr,
                                                       SayOutOfMemory, kOutOfMemory);
  out.flush();
  return exitCode;
}

}  // namespace

// The wide entry (linked with -municode): the C runtime splits the command line as it does
// for main, and every character of the arguments is kept, whatever the ANSI code page (the
// ANSI arguments make a Cyrillic word "????" and a fullwidth digit a plain one). The program
// reads them as UTF-8, as it holds every text.
int wmain(int argc, wchar_t** argv) {
  try {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(win_os::Utf16ToUtf8(argv[i]));
    std::vector<char*> utf8Argv;
    for (std::string& argument : arguments) utf8Argv.push_back(argument.data());
    utf8Argv.push_back(nullptr);
    return Run(argc, utf8Argv.data());
  } catch (const std::bad_alloc&) {
    SayOutOfMemory();
    return app::kExitNoGraphics;
  }
}
