#pragma once

#include <iosfwd>
#include <optional>

namespace app {

// The two requests a command line can make instead of a benchmark run: a first argument that
// is exactly "--help" or exactly "--version". Any other first argument is a run length.
enum class CommandLineRequest { kRun, kHelp, kVersion };

CommandLineRequest ReadCommandLineRequest(int argc, const char* const* argv);

// Answers "--help" and "--version" on `out` (UTF-8) without touching the window system and
// returns the exit code, 0; for a run it writes nothing and returns no value.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out);

}  // namespace app
