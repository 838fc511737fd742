// Entry point of the Windows program: wires the program's flow to the implementations of its
// seams (Win32 windows and controls, Direct3D 9, timeGetTime, the other copies running) and
// returns its exit code.
#include <windows.h>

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
#include "d3d_device/d3d_bench_device.h"
#include "encoding/cp1252_text.h"
#include "encoding/message_line.h"
#include "os/standard_streams.h"
#include "settings/user_settings.h"
#include "win_os/multimedia_clock.h"
#include "win_os/named_copies.h"
#include "win_os/program_streams.h"
#include "win_os/text_conversion.h"
#include "win_os/usage_texts.h"
#include "win_toolkit/message_box_text.h"
#include "win_toolkit/win_toolkit.h"

namespace {

using namespace encoding::literals;

constexpr encoding::Cp1252View kOutOfMemory =
    "Der Arbeitsspeicher reicht für den Benchmark nicht aus. Schließen Sie andere "
    "Programme und starten Sie den Benchmark neu."_cp1252;

void SayOutOfMemory() { encoding::WriteMessageLine(os::ProgramErrors(), kOutOfMemory); }

// "--help" and "--version": on the standard output when the program has one (a console, a
// file, a pipe), else in a message box.
std::optional<int> AnswerCommandLine(const app::Options& options) {
  const std::optional<encoding::Cp1252String> answer =
      app::CommandLineAnswer(options, win_os::kUsage);
  if (!answer) return std::nullopt;
  if (win_os::HasStandardOutput()) {
    std::ostream& out = os::ProgramOutput();
    std::string text = encoding::Cp1252ToUtf8(*answer);
    if (!text.empty() && text.back() == '\n') text.pop_back();  // WriteOutputLine ends it
    app::WriteOutputLine(out, os::ProgramErrors(), text);
    return app::ExitCodeAfterOutput(out, 0);
  } else {
    // The A function takes the code page 1252 bytes, each ended by a NUL.
    const std::string text(win_toolkit::MessageBoxText(*answer).Bytes());
    const std::string title(app::kProgramTitle.Bytes());
    MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION);
  }
  return 0;
}

int Run(int argc, char** argv) {
  os::OpenClosedStandardStreams();
  // The command line, read once as the system split it.
  const app::Options options = app::ReadOptions(argc, argv, win_os::kRunLengthAdvice);
  if (const std::optional<int> answered = AnswerCommandLine(options)) return *answered;
  std::ostream& out = os::ProgramOutput();
  std::ostream& err = os::ProgramErrors();
  app::SayRunLengthNote(err, options);

  win_toolkit::WinToolkit toolkit;
  d3d_device::D3dBenchDevice device(
      [&toolkit](int window) { return toolkit.NativeWindow(window); });
  win_os::MultimediaClock clock;
  win_os::NamedCopies copies;
  settings::UserSettings userSettings;
  app::World world{toolkit, device, clock, copies, userSettings, out, err,
                   static_cast<std::uint32_t>(GetCurrentThreadId())};
  const int exitCode =
      app::RunProgramOrEndOutOfMemory(world, options, SayOutOfMemory, kOutOfMemory);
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
