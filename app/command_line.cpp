#include "app/command_line.h"

#include <ostream>

#include "app/output_lines.h"
#include "app/run_length_note.h"
#include "encoding/cp1252_text.h"
#include "encoding/message_line.h"

#ifndef BENCH_VERSION
#error "BENCH_VERSION must be defined by the build"
#endif

namespace app {

using namespace encoding::literals;

namespace {

Request ReadRequest(std::string_view first) {
  // "/?" and "-?", the help switches many command-line programs take; neither is a run length
  // on either program.
  for (const std::string_view help : {"--help", "/?", "-?"}) {
    if (first == help) return Request::Help;
  }
  if (first == "--version") return Request::Version;
  return Request::Run;
}

}  // namespace

Options ReadOptions(int argc, const char* const* argv, encoding::Cp1252View optionAdvice) {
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

std::optional<encoding::Cp1252String> CommandLineAnswer(const Options& options,
                                                        encoding::Cp1252View usage) {
  switch (options.request) {
    case Request::Help:
      return encoding::Cp1252String(usage);
    case Request::Version:
      // The version is ASCII, as debian/changelog writes it.
      return "Grafikkarten-Benchmark "_cp1252 +
             encoding::Cp1252View::FromBytes(BENCH_VERSION) + "\n"_cp1252;
    case Request::Run:
      break;
  }
  return std::nullopt;
}

std::optional<int> AnswerCommandLine(const Options& options, std::ostream& out,
                                     std::ostream& err, encoding::Cp1252View usage) {
  const std::optional<encoding::Cp1252String> answer = CommandLineAnswer(options, usage);
  if (!answer) return std::nullopt;
  std::string text = encoding::Cp1252ToUtf8(*answer);
  // Every answer ends with a line end, which WriteOutputLine adds.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  WriteOutputLine(out, err, text);
  return ExitCodeAfterOutput(out, 0);
}

void SayRunLengthNote(std::ostream& err, const Options& options) {
  if (!options.runLengthNote.empty()) encoding::WriteMessageLine(err, options.runLengthNote);
}

}  // namespace app
