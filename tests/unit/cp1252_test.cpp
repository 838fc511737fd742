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

}  // namespace
