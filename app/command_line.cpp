#include "app/command_line.h"

#include <ostream>

#include "app/output_lines.h"
#include "app/run_length_note.h"
#include "encoding/cp1252.h"
#include "encoding/message_line.h"

#ifndef BENCH_VERSION
#error "BENCH_VERSION must be defined by the build"
#endif

namespace app {
namespace {

Request ReadRequest(std::string_view first) {
  // "/?" and "-?" as every command-line program of one platform takes them; neither is a run
  // length on any.
  for (const std::string_view help : {"--help", "/?", "-?"}) {
    if (first == help) return Request::Help;
  }
  if (first == "--version") return Request::Version;
  return Request::Run;
}

}  // namespace

Options ReadOptions(int argc, const char* const* argv, std::string_view optionAdvice) {
  Options options;
  if (argc < 2 || argv[1] == nullptr) return options;
  const std::string_view first = argv[1];
  options.request = ReadRequest(first);
  if (options.request != Request::Run) return options;
  // One reading gives both the run length and what the note says about it; its magnitude is
  // held just past the longest run, so that a longer one is told from it.
  const bench::LenientReading reading =
      bench::ScanLenientInteger(first, bench::kLongestRunSeconds + 1);
  if (!first.empty()) options.runDurationMs = bench::RunDurationMs(reading);
  options.runLengthNote = RunLengthNote(first, reading, options.runDurationMs, optionAdvice);
  return options;
}

std::optional<std::string> CommandLineAnswer(const Options& options, std::string_view usage) {
  switch (options.request) {
    case Request::Help:
      return std::string(usage);
    case Request::Version:
      return "Grafikkarten-Benchmark " BENCH_VERSION "\n";
    case Request::Run:
      break;
  }
  return std::nullopt;
}

std::optional<int> AnswerCommandLine(const Options& options, std::ostream& out,
                                     std::ostream& err, std::string_view usage) {
  std::optional<std::string> answer = CommandLineAnswer(options, usage);
  if (!answer) return std::nullopt;
  // Every answer ends with a line end, which WriteOutputLine adds.
  if (!answer->empty() && answer->back() == '\n') answer->pop_back();
  WriteOutputLine(out, err, encoding::Cp1252ToUtf8(*answer));
  return ExitCodeAfterOutput(out, 0);
}

void SayRunLengthNote(std::ostream& err, const Options& options) {
  if (!options.runLengthNote.empty()) encoding::WriteMessageLine(err, options.runLengthNote);
}

}  // namespace app
