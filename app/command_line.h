#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "bench/run_duration.h"
#include "encoding/cp1252_text.h"

namespace app {

// What a command line asks for: a first argument that is exactly "--help" (or "/?" or "-?")
// or exactly "--version" asks for that answer instead of a benchmark run; any other first
// argument is a run length.
enum class Request { Run, Help, Version };

// The command line, read once, as each part of the program takes it.
struct Options {
  Request request = Request::Run;
  // The length of each run, from the first argument (bench::RunDurationMs); the default
  // without one or with an empty one.
  std::int32_t runDurationMs = bench::kDefaultRunDurationMs;
  // How the first argument was read as the run length when it is not a plain number of
  // seconds (app/run_length_note.h): one line of text without the program's prefix; empty
  // for a plain number, for no argument and for a request.
  encoding::Cp1252String runLengthNote;
};

// Reads `argv` (UTF-8, as the system split the command line, before a toolkit takes its own
// options out). `optionAdvice` ends the run-length note when the first argument looks like an
// option: what to write instead on this platform.
Options ReadOptions(int argc, const char* const* argv, encoding::Cp1252View optionAdvice);

// The answer to "--help" (`usage`, the platform's text) or "--version"; nothing for a run.
std::optional<encoding::Cp1252String> CommandLineAnswer(const Options& options,
                                                        encoding::Cp1252View usage);

// Answers "--help" and "--version" on `out` (UTF-8) without touching the window system and
// returns the exit code: 0, or kExitOutputLost after a line on `err` when `out` did not take
// the answer. For a run it writes nothing and returns no value.
std::optional<int> AnswerCommandLine(const Options& options, std::ostream& out,
                                     std::ostream& err, encoding::Cp1252View usage);

// The run-length note, when there is one, on `err` as UTF-8 with the program's prefix.
void SayRunLengthNote(std::ostream& err, const Options& options);

}  // namespace app
