#include "app/command_line.h"

#include <cstring>
#include <ostream>

#include "app/output_lines.h"
#include "encoding/cp1252_text.h"

#ifndef BENCH_VERSION
#error "BENCH_VERSION must be defined by the build"
#endif

namespace app {

CommandLineRequest ReadCommandLineRequest(int argc, const char* const* argv) {
  if (argc < 2 || argv[1] == nullptr) return CommandLineRequest::kRun;
  // "/?" and "-?" as every Windows command-line program takes them; neither is a run length.
  for (const char* help : {"--help", "/?", "-?"}) {
    if (std::strcmp(argv[1], help) == 0) return CommandLineRequest::kHelp;
  }
  if (std::strcmp(argv[1], "--version") == 0) return CommandLineRequest::kVersion;
  return CommandLineRequest::kRun;
}

std::optional<std::string> CommandLineAnswer(int argc, const char* const* argv,
                                             std::string_view usage) {
  switch (ReadCommandLineRequest(argc, argv)) {
    case CommandLineRequest::kHelp:
      return std::string(usage);
    case CommandLineRequest::kVersion:
      return "Grafikkarten-Benchmark " BENCH_VERSION "\n";
    case CommandLineRequest::kRun:
      break;
  }
  return std::nullopt;
}

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err, std::string_view usage) {
  std::optional<std::string> answer = CommandLineAnswer(argc, argv, usage);
  if (!answer) return std::nullopt;
  // Every answer ends with a line end, which WriteOutputLine adds.
  if (!answer->empty() && answer->back() == '\n') answer->pop_back();
  WriteOutputLine(out, err, encoding::Cp1252ToUtf8(encoding::Cp1252View::FromBytes(*answer)));
  return ExitCodeAfterOutput(out, 0);
}

}  // namespace app
