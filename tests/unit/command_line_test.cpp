#include "app/command_line.h"
#include "app/usage_texts.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using app::CommandLineRequest;

TEST(CommandLine, OnlyAnExactFirstArgumentIsARequest) {
  struct Row {
    const char* name;
    std::vector<const char*> arguments;  // after the program's path
    CommandLineRequest want;
  };
  const Row rows[] = {
      {"no argument", {}, CommandLineRequest::kRun},
      {"run length", {"5"}, CommandLineRequest::kRun},
      {"help", {"--help"}, CommandLineRequest::kHelp},
      {"help as on Windows", {"/?"}, CommandLineRequest::kHelp},
      {"help with a dash", {"-?"}, CommandLineRequest::kHelp},
      {"a question mark alone", {"?"}, CommandLineRequest::kRun},
      {"help after a run length, Windows' way", {"5", "/?"}, CommandLineRequest::kRun},
      {"version", {"--version"}, CommandLineRequest::kVersion},
      {"help before Qt options", {"--help", "-platform", "xcb"}, CommandLineRequest::kHelp},
      {"help after a run length", {"5", "--help"}, CommandLineRequest::kRun},
      {"version after a run length", {"5", "--version"}, CommandLineRequest::kRun},
      {"short form", {"-h"}, CommandLineRequest::kRun},
      {"upper case", {"--Help"}, CommandLineRequest::kRun},
      {"trailing blank", {"--help "}, CommandLineRequest::kRun},
      {"leading blank", {" --version"}, CommandLineRequest::kRun},
      {"longer word", {"--versions"}, CommandLineRequest::kRun},
      {"prefix only", {"--"}, CommandLineRequest::kRun},
      {"empty", {""}, CommandLineRequest::kRun},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<const char*> argv{"/usr/bin/grafikkarten-benchmark"};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    argv.push_back(nullptr);
    EXPECT_EQ(app::ReadCommandLineRequest(static_cast<int>(argv.size()) - 1, argv.data()),
              row.want);
  }
}

TEST(CommandLine, HelpAndVersionAnswerWithExitCodeZeroARunWritesNothing) {
  const char* help[] = {"grafikkarten-benchmark", "--help", nullptr};
  const char* version[] = {"grafikkarten-benchmark", "--version", nullptr};
  const char* run[] = {"grafikkarten-benchmark", "--hilfe", nullptr};

  std::ostringstream out;
  EXPECT_EQ(app::AnswerCommandLine(2, help, out, app::kLinuxUsage), 0);
  const std::string usage = out.str();
  EXPECT_EQ(usage.rfind("Aufruf: grafikkarten-benchmark [SEKUNDEN]", 0), 0u) << usage;
  EXPECT_NE(usage.find("--version"), std::string::npos);
  EXPECT_NE(usage.find("Qt-Optionen"), std::string::npos);
  // A shell replaces $1 in an unquoted $1E: the example is quoted.
  EXPECT_NE(usage.find("grafikkarten-benchmark '$1E'"), std::string::npos) << usage;

  out.str("");
  EXPECT_EQ(app::AnswerCommandLine(2, version, out, app::kLinuxUsage), 0);
  EXPECT_EQ(out.str(), "Grafikkarten-Benchmark " BENCH_VERSION "\n");

  out.str("");
  EXPECT_EQ(app::AnswerCommandLine(2, run, out, app::kLinuxUsage), std::nullopt);
  EXPECT_EQ(out.str(), "");
}

// Both platforms' help fits a console of 80 columns and names the program as it is called.
TEST(CommandLine, UsageTextsFitEightyColumns) {
  for (const auto& [usage, call] :
       {std::pair{app::kLinuxUsage, "Aufruf: grafikkarten-benchmark [SEKUNDEN]"},
        std::pair{app::kWindowsUsage, "Aufruf: grafikkarten-benchmark.exe [SEKUNDEN]\n"}}) {
    SCOPED_TRACE(call);
    EXPECT_EQ(usage.rfind(call, 0), 0u);
    for (std::size_t start = 0, end; start < usage.size(); start = end + 1) {
      end = usage.find('\n', start);
      ASSERT_NE(end, std::string::npos) << "the text ends with a line break";
      EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);  // one byte a column
    }
  }
}

}  // namespace
