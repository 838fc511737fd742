#include "app/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fakes/full_output.h"
#include "startup/usage_texts.h"
#include "win_os/usage_texts.h"

namespace {

using app::Request;
using namespace encoding::literals;

// The options of the command line `arguments` (after the program's path).
app::Options Read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "/usr/bin/grafikkarten-benchmark");
  arguments.push_back(nullptr);
  return app::ReadOptions(static_cast<int>(arguments.size()) - 1, arguments.data(),
                          "RAT."_cp1252);
}

TEST(CommandLine, OnlyAnExactFirstArgumentIsARequest) {
  struct Row {
    const char* name;
    std::vector<const char*> arguments;  // after the program's path
    Request want;
  };
  const Row rows[] = {
      {"no argument", {}, Request::Run},
      {"run length", {"5"}, Request::Run},
      {"help", {"--help"}, Request::Help},
      {"help as on Windows", {"/?"}, Request::Help},
      {"help with a dash", {"-?"}, Request::Help},
      {"a question mark alone", {"?"}, Request::Run},
      {"help after a run length, Windows' way", {"5", "/?"}, Request::Run},
      {"version", {"--version"}, Request::Version},
      {"help before Qt options", {"--help", "-platform", "xcb"}, Request::Help},
      {"help after a run length", {"5", "--help"}, Request::Run},
      {"version after a run length", {"5", "--version"}, Request::Run},
      {"short form", {"-h"}, Request::Run},
      {"upper case", {"--Help"}, Request::Run},
      {"trailing blank", {"--help "}, Request::Run},
      {"leading blank", {" --version"}, Request::Run},
      {"longer word", {"--versions"}, Request::Run},
      {"prefix only", {"--"}, Request::Run},
      {"empty", {""}, Request::Run},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const app::Options options = Read(row.arguments);
    EXPECT_EQ(options.request, row.want);
    // A request is no run: it has neither a run length of its own nor a note.
    if (row.want != Request::Run) {
      EXPECT_EQ(options.runDurationMs, bench::kDefaultRunDurationMs);
      EXPECT_TRUE(options.runLengthNote.empty());
    }
  }
}

TEST(CommandLine, RunLengthTable) {
  struct Row {
    const char* argument;
    std::int32_t expected;
  };
  const Row rows[] = {
      {nullptr, 10000},          {"", 10000},
      {"5", 5000},               {"2.5", 2000},
      {"2,5", 2000},             {"$A", 10000},
      {"$a", 10000},             {"%11", 3000},
      {" 7", 7000},              {"\t 7", 7000},
      {"12abc", 12000},          {"1e3", 1000},
      {"0x10", 0},               {"0", 0},
      {"abc", 0},                {"- 7", 0},
      {"-", 0},                  {"+4", 4000},
      {"-1", -1000},             {"2147483", 2147483000},
      {"2147484", -2147483296},  {"3000000", -1294967296},
      {"5000000", 705032704},    {"%12", 1000},  // the 2 is no binary digit
      {"$FFFFFFFFFFFFFFFF", -1000},  // 64-bit value -1
      // 10^23 mod 2^64 = 200376420520689664, times 1000, low 32 bits: wraps, never fails.
      {"100000000000000000000000",
       static_cast<std::int32_t>(static_cast<std::uint32_t>(200376420520689664ull * 1000u))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.argument == nullptr ? "(none)" : row.argument);
    EXPECT_EQ(Read(row.argument == nullptr ? std::vector<const char*>{}
                                           : std::vector<const char*>{row.argument})
                  .runDurationMs,
              row.expected);
  }
}

TEST(CommandLine, HelpAndVersionAnswerWithExitCodeZeroARunWritesNothing) {

  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(app::AnswerCommandLine(Read({"--help"}), out, err, startup::kUsage), 0);
  const std::string usage = out.str();
  EXPECT_EQ(usage.rfind("Aufruf: grafikkarten-benchmark [SEKUNDEN]", 0), 0u) << usage;
  EXPECT_NE(usage.find("--version"), std::string::npos);
  EXPECT_NE(usage.find("Qt-Optionen"), std::string::npos);
  // A shell replaces $1 in an unquoted $1E: the example is quoted.
  EXPECT_NE(usage.find("grafikkarten-benchmark '$1E'"), std::string::npos) << usage;

  out.str("");
  EXPECT_EQ(app::AnswerCommandLine(Read({"--version"}), out, err, startup::kUsage), 0);
  EXPECT_EQ(out.str(), "Grafikkarten-Benchmark " BENCH_VERSION "\n");

  out.str("");
  EXPECT_EQ(app::AnswerCommandLine(Read({"--hilfe"}), out, err, startup::kUsage), std::nullopt);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "");
}

// A standard output that takes nothing (a full disk, a pipe without reader): one German line
// on stderr and exit code 1, for the help as for the version.
TEST(CommandLine, AnAnswerTheOutputDoesNotTakeIsSaidAndEndsWithOne) {
  for (const char* request : {"--help", "--version"}) {
    SCOPED_TRACE(request);
    fakes::FullOutput full;
    std::ostream out(&full);
    std::ostringstream err;
    EXPECT_EQ(app::AnswerCommandLine(Read({request}), out, err, startup::kUsage), 1);
    EXPECT_EQ(err.str(),
              "grafikkarten-benchmark: Die Standardausgabe nimmt nichts mehr an (ein voller "
              "Datentr\xC3\xA4ger oder eine Pipe ohne Leser). Was dort stehen sollte, geht "
              "verloren; der R\xC3\xBC" "ckgabewert ist 1.\n");
  }
}

// Both platforms' help fits a console of 80 columns and names the program as it is called.
TEST(CommandLine, UsageTextsFitEightyColumns) {
  for (const auto& [text, call] :
       {std::pair{startup::kUsage, "Aufruf: grafikkarten-benchmark [SEKUNDEN]"},
        std::pair{win_os::kUsage, "Aufruf: grafikkarten-benchmark.exe [SEKUNDEN]\n"}}) {
    SCOPED_TRACE(call);
    const std::string_view usage = text.Bytes();
    EXPECT_EQ(usage.rfind(call, 0), 0u);
    for (std::size_t start = 0, end; start < usage.size(); start = end + 1) {
      end = usage.find('\n', start);
      ASSERT_NE(end, std::string::npos) << "the text ends with a line break";
      EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);  // one byte a column
    }
  }
}

}  // namespace
