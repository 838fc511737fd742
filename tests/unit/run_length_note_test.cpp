#include "app/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace encoding::literals;

constexpr encoding::Cp1252View kAdvice = "RAT."_cp1252;

// The options of a command line whose first argument is `argument` (nullptr: none).
app::Options Read(const char* argument) {
  const char* argv[] = {"grafikkarten-benchmark", argument, nullptr};
  return app::ReadOptions(argument == nullptr ? 1 : 2, argv, kAdvice);
}

// Each form the lenient reading accepts, and what the note says about it. A plain number
// of seconds gets none.
TEST(RunLengthNote, FormsTable) {
  struct Row {
    const char* name;
    const char* argument;
    encoding::Cp1252View note;
  };
  const Row rows[] = {
      {"no argument", nullptr, ""_cp1252},
      {"plain", "5", ""_cp1252},
      {"plain, blanks before", " \t7", ""_cp1252},
      {"plain, plus sign", "+4", ""_cp1252},
      {"plain, leading zeros", "007", ""_cp1252},
      {"plain, the longest run", "2147483", ""_cp1252},
      {"empty", "", "Das erste Argument ist leer und ergibt Läufe von 10 Sekunden, wie ohne "
                    "Angabe."_cp1252},
      {"Qt's option first", "-platform",
       "Das erste Argument „-platform“ enthält keine Zahl und ergibt Läufe von "
       "genau einem Bild. RAT."_cp1252},
      {"end of options", "--",
       "Das erste Argument „--“ enthält keine Zahl und ergibt Läufe von genau "
       "einem Bild. RAT."_cp1252},
      {"no digits", "inf",
       "Das erste Argument „inf“ enthält keine Zahl und ergibt Läufe von genau "
       "einem Bild."_cp1252},
      {"sign and blank", "- 7",
       "Das erste Argument „- 7“ enthält keine Zahl und ergibt Läufe von genau "
       "einem Bild."_cp1252},
      {"decimal comma", "2,5",
       "Das erste Argument „2,5“ wird nur bis „2“ gelesen (ohne „,5“) "
       "und ergibt Läufe von 2 Sekunden."_cp1252},
      {"C's hexadecimal", "0x10",
       "Das erste Argument „0x10“ wird nur bis „0“ gelesen (ohne „x10“)"
       " und ergibt Läufe von genau einem Bild."_cp1252},
      {"exponent", "1e9",
       "Das erste Argument „1e9“ wird nur bis „1“ gelesen (ohne „e9“)"
       " und ergibt Läufe von 1 Sekunde."_cp1252},
      {"hexadecimal", "$1E",
       "Das erste Argument „$1E“ ist hexadezimal geschrieben und ergibt Läufe von 30 "
       "Sekunden."_cp1252},
      {"binary", "%101",
       "Das erste Argument „%101“ ist binär geschrieben und ergibt Läufe von 5 "
       "Sekunden."_cp1252},
      {"hexadecimal with a rest", "$1E,5",
       "Das erste Argument „$1E,5“ ist hexadezimal geschrieben, wird nur bis „$1E“ "
       "gelesen (ohne „,5“) und ergibt Läufe von 30 Sekunden."_cp1252},
      {"zero", "0", "Das erste Argument „0“ ergibt Läufe von genau einem Bild."_cp1252},
      {"negative", "-1",
       "Das erste Argument „-1“ ist negativ und ergibt Läufe von genau einem Bild."_cp1252},
      {"wraps negative", "2147484",
       "Das erste Argument „2147484“ liegt jenseits der längsten möglichen "
       "Laufzeit von 2 147 483 Sekunden (knapp 25 Tagen) und ergibt Läufe von genau einem Bild."_cp1252},
      {"wraps positive", "5000000",
       "Das erste Argument „5000000“ liegt jenseits der längsten möglichen "
       "Laufzeit von 2 147 483 Sekunden (knapp 25 Tagen) und ergibt Läufe von 705 032,704 "
       "Sekunden."_cp1252},
      // 2^64 + 1 wraps to 1 in 64 bits: digits only, and still not what was meant.
      {"wraps in 64 bits to a plain value", "18446744073709551617",
       "Das erste Argument „18446744073709551617“ liegt jenseits der längsten "
       "möglichen Laufzeit von 2 147 483 Sekunden (knapp 25 Tagen) und ergibt Läufe von 1 "
       "Sekunde."_cp1252},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Read(row.argument).runLengthNote, row.note);
  }
}

// The argument comes from anywhere: the note stays one line of printable text of bounded
// length whatever it holds.
TEST(RunLengthNote, ShowsAnyArgumentSafely) {
  // A line feed, an escape sequence and the two octets of a UTF-8 "ä".
  const std::string argument = "5\n\x1B[2J" + encoding::Cp1252ToUtf8("ä"_cp1252);
  const encoding::Cp1252String line = Read(argument.c_str()).runLengthNote;
  EXPECT_TRUE(line.Bytes().starts_with("Das erste Argument „5??[2J??“ wird"_cp1252.Bytes()))
      << line.Bytes();
  const encoding::Cp1252String cut = Read(("x" + std::string(5000, '7')).c_str()).runLengthNote;
  EXPECT_TRUE(cut.Bytes().starts_with(
      ("Das erste Argument „x"_cp1252 + encoding::Cp1252View::FromBytes(std::string(39, '7')) +
       "…“ "_cp1252)
          .Bytes()));
  EXPECT_LT(cut.size(), 200u);
}

TEST(RunLengthNote, SaidAsUtf8WithThePrefixOnlyWhenThereIsOne) {
  std::ostringstream err;
  app::SayRunLengthNote(err, Read("10"));
  EXPECT_EQ(err.str(), "");
  app::SayRunLengthNote(err, Read("0"));
  EXPECT_EQ(err.str(), "grafikkarten-benchmark: " +
                           encoding::Cp1252ToUtf8("Das erste Argument „0“ ergibt Läufe von "
                                                  "genau einem Bild."_cp1252) +
                           "\n");
}

}  // namespace
