#include "app/command_line.h"
#include "app/usage_texts.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fakes/full_output.h"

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
  std::ostringstream err;
  EXPECT_EQ(app::AnswerCommandLine(2, help, out, err, app::kLinuxUsage), 0);
  const std::string usage = out.str();
  EXPECT_EQ(usage.rfind("Aufruf: grafikkarten-benchmark [SEKUNDEN]", 0), 0u) << usage;
  EXPECT_NE(usage.find("--version"), std::string::npos);
  EXPECT_NE(usage.find("Qt-Optionen"), std::string::npos);
  // A shell replaces $1 in an unquoted $1E: the example is quoted.
  EXPECT_NE(usage.find("grafikkarten-benchmark '$1E'"), std::string::npos) << usage;

  out.str("");
  EXPECT_EQ(app::AnswerCommandLine(2, version, out, err, app::kLinuxUsage), 0);
  EXPECT_EQ(out.str(), "Grafikkarten-Benchmark " BENCH_VERSION "\n");

  out.str("");
  EXPECT_EQ(app::AnswerCommandLine(2, run, out, err, app::kLinuxUsage), std::nullopt);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "");
}

// A standard output that takes nothing (a full disk, a pipe without reader): one German line
// on stderr and exit code 1, for the help as for the version.
TEST(CommandLine, AnAnswerTheOutputDoesNotTakeIsSaidAndEndsWithOne) {
  for (const char* request : {"--help", "--version"}) {
    SCOPED_TRACE(request);
    const char* argv[] = {"grafikkarten-benchmark", request, nullptr};
    fakes::FullOutput full;
    std::ostream out(&full);
    std::ostringstream err;
    EXPECT_EQ(app::AnswerCommandLine(2, argv, out, err, app::kLinuxUsage), 1);
    EXPECT_EQ(err.str(),
              "grafikkarten-benchmark: Die Standardausgabe nimmt nichts mehr an (ein voller "
              "Datentr\xC3\xA4ger oder eine Pipe ohne Leser). Was dort stehen sollte, geht "
              "verloren; der R\xC3\xBC" "ckgabewert ist 1.\n");
  }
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
