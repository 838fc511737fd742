#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "encoding/cp1252_text.h"
#include "encoding/message_line.h"

namespace {

using encoding::Cp1252String;
using encoding::Cp1252View;
using namespace encoding::literals;

// Bytes as numbers: UTF-8 that is broken on purpose, or that the code page cannot hold.
std::string Octets(std::initializer_list<int> values) {
  std::string octets;
  for (const int value : values) octets += static_cast<char>(value);
  return octets;
}

// Made when the test compiles: a literal that needed the program to run would not be a
// constant here.
constexpr Cp1252View kCompiled = "Schließen Sie andere Programme"_cp1252;
static_assert(kCompiled.size() == 30);
static_assert(kCompiled.Bytes()[6] == static_cast<char>(0xDF));

// The text type never comes from or turns into plain strings by itself.
static_assert(!std::is_convertible_v<std::string, Cp1252View>);
static_assert(!std::is_convertible_v<std::string_view, Cp1252View>);
static_assert(!std::is_convertible_v<const char*, Cp1252View>);
static_assert(!std::is_convertible_v<Cp1252View, std::string_view>);
static_assert(!std::is_convertible_v<Cp1252String, std::string>);
static_assert(!std::is_convertible_v<std::string, Cp1252String>);
template <typename A, typename B>
concept Joinable = requires(A a, B b) { a + b; };
static_assert(Joinable<Cp1252String, Cp1252View> && Joinable<Cp1252View, Cp1252String>);
static_assert(!Joinable<Cp1252String, std::string> && !Joinable<Cp1252View, const char*>);

TEST(Cp1252Literal, EachCharacterTheProgramWritesBecomesItsByte) {
  struct Row {
    Cp1252View literal;
    int byte;
  };
  const Row rows[] = {
      {"€"_cp1252, 0x80}, {"„"_cp1252, 0x84}, {"…"_cp1252, 0x85}, {"“"_cp1252, 0x93},
      {"”"_cp1252, 0x94}, {"–"_cp1252, 0x96}, {"™"_cp1252, 0x99}, {" "_cp1252, 0xA0},
      {"±"_cp1252, 0xB1}, {"Ä"_cp1252, 0xC4}, {"Ö"_cp1252, 0xD6}, {"×"_cp1252, 0xD7},
      {"Ü"_cp1252, 0xDC}, {"ß"_cp1252, 0xDF}, {"ä"_cp1252, 0xE4}, {"ö"_cp1252, 0xF6},
      {"ü"_cp1252, 0xFC}, {"ÿ"_cp1252, 0xFF},
  };
  for (const Row& row : rows) {
    ASSERT_EQ(row.literal.size(), 1u) << row.byte;
    EXPECT_EQ(static_cast<unsigned char>(row.literal.Bytes()[0]), row.byte);
    EXPECT_EQ(encoding::Utf8ToCp1252(encoding::Cp1252ToUtf8(row.literal)), row.literal);
  }
  EXPECT_EQ("Lauf 1 : 2,00 ( ± 0,50 )"_cp1252.size(), 24u);
  EXPECT_TRUE(""_cp1252.empty());
  EXPECT_EQ("a"_cp1252.Bytes(), "a");
}

TEST(Cp1252Text, EveryByteOfTheCodePageThroughUtf8AndBack) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  const Cp1252View bytes = Cp1252View::FromBytes(all);
  const std::string utf8 = encoding::Cp1252ToUtf8(bytes);
  EXPECT_EQ(encoding::Utf8ToCp1252(utf8), bytes);
  // The Windows punctuation and Latin-1 as UTF-8: € at 0x80, Ÿ at 0x9F, ä at 0xE4.
  EXPECT_EQ(encoding::Cp1252ToUtf8(Cp1252View::FromBytes(all.substr(0x80, 1))),
            Octets({0xE2, 0x82, 0xAC}));
  EXPECT_EQ(encoding::Cp1252ToUtf8(Cp1252View::FromBytes(all.substr(0x9F, 1))),
            Octets({0xC5, 0xB8}));
  EXPECT_EQ(encoding::Cp1252ToUtf8("ä × 4"_cp1252),
            Octets({0xC3, 0xA4, ' ', 0xC3, 0x97, ' ', '4'}));
}

TEST(Cp1252Text, Utf8TheCodePageLacksBecomesQuestionMarks) {
  struct Row {
    std::string utf8;
    Cp1252View cp1252;
  };
  const Row rows[] = {
      {encoding::Cp1252ToUtf8("Radeon™ €"_cp1252), "Radeon™ €"_cp1252},
      {Octets({0xD0, 0xAE, 0xD1, 0x80, 0xD0, 0xB8, 0xD0, 0xB9}), "????"_cp1252},  // Cyrillic
      {Octets({0xF0, 0x9F, 0x98, 0x80, '.'}), "?."_cp1252},  // beyond the BMP
      {Octets({0xC3}), "?"_cp1252},                           // cut short
      {Octets({0xC3, '('}), "?("_cp1252},                     // a bad continuation
      {Octets({0xC0, 0xAF}), "??"_cp1252},                    // overlong
      {Octets({0xED, 0xA0, 0x80}), "???"_cp1252},             // a surrogate
      {Octets({0xFF, 0x80}), "??"_cp1252},                    // no lead byte
      {Octets({'a', 0, 'b'}), Cp1252View::FromBytes(std::string_view("a\0b", 3))},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(encoding::Utf8ToCp1252(row.utf8).Bytes(), row.cp1252.Bytes()) << row.utf8;
  }
}

TEST(Cp1252Text, StringsJoinAndCompareAsTheirBytes) {
  Cp1252String text = "Lauf "_cp1252 + Cp1252View::FromBytes("2");
  text += " – fertig"_cp1252;
  const Cp1252String again = text + "."_cp1252;
  EXPECT_EQ(again, "Lauf 2 – fertig."_cp1252);
  EXPECT_LT("Abbrechen"_cp1252, "Akzeptieren"_cp1252);
  EXPECT_NE(text, again);
  EXPECT_TRUE(Cp1252String().empty());
}

TEST(MessageLine, PrefixedAndInUtf8) {
  EXPECT_EQ(encoding::MessageLine("Die Zeichenfläche ging verloren."_cp1252),
            "grafikkarten-benchmark: " +
                encoding::Cp1252ToUtf8("Die Zeichenfläche ging verloren."_cp1252));
  EXPECT_EQ(encoding::MessageLine("ß"_cp1252), "grafikkarten-benchmark: " + Octets({0xC3, 0x9F}));
}

}  // namespace
