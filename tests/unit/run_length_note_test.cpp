#include "app/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

constexpr const char* kAdvice = "RAT.";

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
    const char* note;
  };
  const Row rows[] = {
      {"no argument", nullptr, ""},
      {"plain", "5", ""},
      {"plain, blanks before", " \t7", ""},
      {"plain, plus sign", "+4", ""},
      {"plain, leading zeros", "007", ""},
      {"plain, the longest run", "2147483", ""},
      {"empty", "", "Das erste Argument ist leer und ergibt L\xE4ufe von 10 Sekunden, wie ohne "
                    "Angabe."},
      {"Qt's option first", "-platform",
       "Das erste Argument \x84-platform\x93 enth\xE4lt keine Zahl und ergibt L\xE4ufe von "
       "genau einem Bild. RAT."},
      {"end of options", "--",
       "Das erste Argument \x84--\x93 enth\xE4lt keine Zahl und ergibt L\xE4ufe von genau "
       "einem Bild. RAT."},
      {"no digits", "inf",
       "Das erste Argument \x84inf\x93 enth\xE4lt keine Zahl und ergibt L\xE4ufe von genau "
       "einem Bild."},
      {"sign and blank", "- 7",
       "Das erste Argument \x84- 7\x93 enth\xE4lt keine Zahl und ergibt L\xE4ufe von genau "
       "einem Bild."},
      {"decimal comma", "2,5",
       "Das erste Argument \x84" "2,5\x93 wird nur bis \x84" "2\x93 gelesen (ohne \x84,5\x93) "
       "und ergibt L\xE4ufe von 2 Sekunden."},
      {"C's hexadecimal", "0x10",
       "Das erste Argument \x84" "0x10\x93 wird nur bis \x84" "0\x93 gelesen (ohne \x84x10\x93)"
       " und ergibt L\xE4ufe von genau einem Bild."},
      {"exponent", "1e9",
       "Das erste Argument \x84" "1e9\x93 wird nur bis \x84" "1\x93 gelesen (ohne \x84" "e9\x93)"
       " und ergibt L\xE4ufe von 1 Sekunde."},
      {"hexadecimal", "$1E",
       "Das erste Argument \x84$1E\x93 ist hexadezimal geschrieben und ergibt L\xE4ufe von 30 "
       "Sekunden."},
      {"binary", "%101",
       "Das erste Argument \x84%101\x93 ist bin\xE4r geschrieben und ergibt L\xE4ufe von 5 "
       "Sekunden."},
      {"hexadecimal with a rest", "$1E,5",
       "Das erste Argument \x84$1E,5\x93 ist hexadezimal geschrieben, wird nur bis \x84$1E\x93 "
       "gelesen (ohne \x84,5\x93) und ergibt L\xE4ufe von 30 Sekunden."},
      {"zero", "0", "Das erste Argument \x84" "0\x93 ergibt L\xE4ufe von genau einem Bild."},
      {"negative", "-1",
       "Das erste Argument \x84-1\x93 ist negativ und ergibt L\xE4ufe von genau einem Bild."},
      {"wraps negative", "2147484",
       "Das erste Argument \x84" "2147484\x93 liegt jenseits der l\xE4ngsten m\xF6glichen "
       "Laufzeit von 2147483 Sekunden (knapp 25 Tage) und ergibt L\xE4ufe von genau einem Bild."},
      {"wraps positive", "5000000",
       "Das erste Argument \x84" "5000000\x93 liegt jenseits der l\xE4ngsten m\xF6glichen "
       "Laufzeit von 2147483 Sekunden (knapp 25 Tage) und ergibt L\xE4ufe von 705032,704 "
       "Sekunden."},
      // 2^64 + 1 wraps to 1 in 64 bits: digits only, and still not what was meant.
      {"wraps in 64 bits to a plain value", "18446744073709551617",
       "Das erste Argument \x84" "18446744073709551617\x93 liegt jenseits der l\xE4ngsten "
       "m\xF6glichen Laufzeit von 2147483 Sekunden (knapp 25 Tage) und ergibt L\xE4ufe von 1 "
       "Sekunde."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Read(row.argument).runLengthNote, row.note);
  }
}

// The argument comes from anywhere: the note stays one line of printable text of bounded
// length whatever it holds.
TEST(RunLengthNote, ShowsAnyArgumentSafely) {
  const std::string line = Read("5\n\x1B[2J\xC3\xA4").runLengthNote;
  EXPECT_EQ(line.substr(0, 34), "Das erste Argument \x84" "5??[2J??\x93 wird");
  const std::string cut = Read(("x" + std::string(5000, '7')).c_str()).runLengthNote;
  EXPECT_EQ(cut.substr(0, 65), "Das erste Argument \x84x" + std::string(39, '7') + "...\x93 ");
  EXPECT_LT(cut.size(), 200u);
}

TEST(RunLengthNote, SaidAsUtf8WithThePrefixOnlyWhenThereIsOne) {
  std::ostringstream err;
  app::SayRunLengthNote(err, Read("10"));
  EXPECT_EQ(err.str(), "");
  app::SayRunLengthNote(err, Read("0"));
  EXPECT_EQ(err.str(),
            "grafikkarten-benchmark: Das erste Argument \xE2\x80\x9E" "0\xE2\x80\x9C ergibt "
            "L\xC3\xA4ufe von genau einem Bild.\n");
}

}  // namespace
