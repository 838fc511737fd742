#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// The two requests a command line can make instead of a benchmark run: a first argument that
// is exactly "--help" (or "/?" or "-?") or exactly "--version". Any other first argument is a
// run length.
enum class CommandLineRequest { kRun, kHelp, kVersion };

CommandLineRequest ReadCommandLineRequest(int argc, const char* const* argv);

// The answer to "--help" (`usage`, from app/usage_texts.h) or "--version", code page 1252;
// nothing for a run.
std::optional<std::string> CommandLineAnswer(int argc, const char* const* argv,
                                             std::string_view usage);

// Answers "--help" and "--version" on `out` (UTF-8) without touching the window system and
// returns the exit code: 0, or kExitOutputLost after a line on `err` when `out` did not take
// the answer. For a run it writes nothing and returns no value.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err, std::string_view usage);

}  // namespace app
