#include "posix_os/locale_encoding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using posix_os::LocaleEncoder;

std::string Encoded(const char* codeset, const std::string& utf8) {
  const std::unique_ptr<LocaleEncoder> encoder = LocaleEncoder::ForCodeset(codeset);
  if (encoder == nullptr) return "(no encoder)";
  std::string out;
  const std::size_t taken = encoder->Encode(utf8, out);
  return taken == utf8.size() ? out : out + "(stopped)";
}

// The program's own text in the 8-bit encodings of Western European locales. What an
// encoding lacks gets a replacement, never octets of UTF-8.
TEST(LocaleEncoding, Utf8IntoEightBitEncodings) {
  struct Row {
    const char* name;
    const char* codeset;
    std::string utf8;
    std::string expected;
  };
  const Row rows[] = {
      {"result line, Latin-1", "ISO-8859-1", " Lauf 1 : 9,78 ( \xC2\xB1 0,41 )",
       " Lauf 1 : 9,78 ( \xB1 0,41 )"},
      {"umlauts and sharp s, Latin-1", "ISO-8859-1", "W\xC3\xA4hrend \xC3\x9F \xC3\xBC",
       "W\xE4hrend \xDF \xFC"},
      {"result line, Latin-9", "ISO-8859-15", "( \xC2\xB1 0,41 ) \xC3\xB6",
       "( \xB1 0,41 ) \xF6"},
      {"euro sign, Latin-9", "ISO-8859-15", "5 \xE2\x82\xAC", "5 \xA4"},
      {"euro sign lacking in Latin-1", "ISO-8859-1", "5 \xE2\x82\xAC", "5 EUR"},
      {"a character no table replaces", "ISO-8859-15", "a\xE6\xBC\xA2z", "a?z"},
      {"an octet that begins no character", "ISO-8859-1", "a\xFF" "b\xC3(", "a?b?("},
      {"ASCII alone", "ISO-8859-1", "Lauf 1", "Lauf 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Encoded(row.codeset, row.utf8), row.expected);
  }
}

// A stream hands its text over in pieces that may cut a character in two.
TEST(LocaleEncoding, CharacterCutBetweenTwoPiecesWaitsForItsEnd) {
  const std::unique_ptr<LocaleEncoder> encoder = LocaleEncoder::ForCodeset("ISO-8859-1");
  ASSERT_NE(encoder, nullptr);
  std::string out;
  EXPECT_EQ(encoder->Encode("( \xC2", out), 2u);
  EXPECT_EQ(out, "( ");
  EXPECT_EQ(encoder->Encode("\xC2\xB1 )", out), 4u);
  EXPECT_EQ(out, "( \xB1 )");
}

TEST(LocaleEncoding, UnknownCodesetGivesNoEncoder) {
  EXPECT_EQ(LocaleEncoder::ForCodeset("NO-SUCH-CODESET"), nullptr);
}

// Under these locales the text stays UTF-8: no encoder. The environment decides, not the C
// library's locale, which Qt changes.
TEST(LocaleEncoding, Utf8AndCLocalesKeepUtf8) {
  const char* const saved = std::getenv("LC_ALL");
  const std::optional<std::string> before = saved ? std::optional<std::string>(saved)
                                                  : std::nullopt;
  for (const char* locale : {"C.UTF-8", "C", "POSIX", "xx_YY.ISO-8859-1"}) {
    SCOPED_TRACE(locale);
    ::setenv("LC_ALL", locale, 1);
    EXPECT_EQ(LocaleEncoder::ForEnvironment(), nullptr);
  }
  if (before) {
    ::setenv("LC_ALL", before->c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
}

}  // namespace
