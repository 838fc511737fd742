#include <gtest/gtest.h>

#include <string>

#include "encoding/cp1252.h"

namespace {

TEST(Cp1252, ConvertsToUtf8) {
  EXPECT_EQ(encoding::Cp1252ToUtf8("Lauf 1 : 2,00 ( \xB1 0,50 )"),
            "Lauf 1 : 2,00 ( \xC2\xB1 0,50 )");
  EXPECT_EQ(encoding::Cp1252ToUtf8("\x80\x9F\xE4\xFF"), "\xE2\x82\xAC\xC5\xB8\xC3\xA4\xC3\xBF");
  EXPECT_EQ(encoding::Cp1252ToUtf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Cp1252, FromUtf8EveryByteOfTheCodePageBackAndTheRestAsQuestionMarks) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  EXPECT_EQ(encoding::Utf8ToCp1252(encoding::Cp1252ToUtf8(all)), all);
  struct Row {
    const char* utf8;
    const char* cp1252;
  };
  const Row rows[] = {
      {"Radeon\xE2\x84\xA2 \xE2\x82\xAC", "Radeon\x99 \x80"},  // ™ €
      {"\xD0\xAE\xD1\x80\xD0\xB8\xD0\xB9", "????"},              // Cyrillic
      {"\xF0\x9F\x98\x80.", "?."},                                // beyond the BMP
      {"\xC3", "?"},                                               // cut short
      {"\xC3(", "?("},                                             // a bad continuation
      {"\xC0\xAF", "??"},                                          // overlong
      {"\xED\xA0\x80", "???"},                                     // a surrogate
      {"\xFF\x80", "??"},                                          // no lead byte
  };
  for (const Row& row : rows) {
    EXPECT_EQ(encoding::Utf8ToCp1252(row.utf8), row.cp1252) << row.utf8;
  }
}

}  // namespace
