// The settings file's text and the look-up and writing of keys in memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "settings/settings_file.h"
#include "settings/settings_text.h"
#include "settings/settings_values.h"

namespace settings_test {
namespace {

using namespace std::string_literals;

// Differs from every value the texts below hold, so a fallback can be told from a 0.
constexpr std::int32_t kFallback = -99;

using settings::SettingsContent;
using settings::SettingsEntry;
using settings::SettingsEntryKind;
// Shorthands for the encodings the parser reports; every text without a mark at octet 0 is read as
// kSingle, as the rows below show.
constexpr settings::SettingsEncoding kSingle = settings::SettingsEncoding::SingleByte;
constexpr settings::SettingsEncoding kUtf8 = settings::SettingsEncoding::Utf8;
constexpr settings::SettingsEncoding kUtf16Le = settings::SettingsEncoding::Utf16Le;
constexpr settings::SettingsEncoding kUtf16Be = settings::SettingsEncoding::Utf16Be;

// Builders for the three entry kinds: groups and comments carry their text in the second field and
// leave the value empty.
SettingsEntry Group(std::string name) { return {SettingsEntryKind::Group, std::move(name), {}}; }
SettingsEntry Comment(std::string text) {
  return {SettingsEntryKind::Comment, std::move(text), {}};
}
SettingsEntry Key(std::string key, std::string value) {
  return {SettingsEntryKind::Key, std::move(key), std::move(value)};
}

// ---------------------------------------------------------------------------------------
// The file's text

TEST(SettingsText, ParseTableAndRoundTrip) {
  struct Row {
    const char* name;
    std::string bytes;
    SettingsContent expected;
  };
  // Each row is parsed, then written and parsed again, so every row, including those with NUL
  // bytes or a mark, must survive SettingsText unchanged.
  const Row rows[] = {
      {"empty input", "", {}},
      {"CR only", "a=1\rb=2\r", {kSingle, {Key("a", "1"), Key("b", "2")}}},
      {"LF only, no final line end", "a=1\nb=2", {kSingle, {Key("a", "1"), Key("b", "2")}}},
      {"runs of CR and LF are one break", "\r\n\r\na=1\n\r\n\rb=2\r\n\r\n",
       {kSingle, {Key("a", "1"), Key("b", "2")}}},
      {"a line of blanks and TABs gives nothing", "a=1\r\n \t \r\nb=2",
       {kSingle, {Key("a", "1"), Key("b", "2")}}},
      {"leading blanks and TABs before each kind", " \t[G]\r\n\t;c\r\n  k=v",
       {kSingle, {Group("G"), Comment("c"), Key("k", "v")}}},
      {"group without ]", "[Gru ppe", {kSingle, {Group("Gru ppe")}}},
      {"text after ] dropped, name not trimmed", "[ G ] x ] y", {kSingle, {Group(" G ")}}},
      {"empty group", "[]\n[", {kSingle, {Group(""), Group("")}}},
      {"comment drops one blank only", "; c\n;  c\n;\n;;x",
       {kSingle, {Comment("c"), Comment(" c"), Comment(""), Comment(";x")}}},
      {"key without =", "flag", {kSingle, {Key("flag", "")}}},
      {"value keeps ; = and trailing blanks", "k = a ; b=c  ", {kSingle, {Key("k", "a ; b=c  ")}}},
      {"key trailing TABs, value leading blanks", "k\t \t=\t 5", {kSingle, {Key("k", "5")}}},
      {"empty key", "=5\n=", {kSingle, {Key("", "5"), Key("", "")}}},
      {"NUL is an ordinary byte", "k\0=\0v"s, {kSingle, {Key("k\0"s, "\0v"s)}}},
      {"mark at octet 0", "\xEF\xBB\xBFk=1", {kUtf8, {Key("k", "1")}}},
      {"mark alone", "\xEF\xBB\xBF", {kUtf8, {}}},
      {"two octets of the mark are text", "\xEF\xBB", {kSingle, {Key("\xEF\xBB", "")}}},
      {"mark after a blank is text", " \xEF\xBB\xBFk", {kSingle, {Key("\xEF\xBB\xBFk", "")}}},
      {"mark after a line break is text", "\r\n\xEF\xBB\xBFk=2",
       {kSingle, {Key("\xEF\xBB\xBFk", "2")}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const SettingsContent parsed = settings::ParseSettingsText(row.bytes);
    EXPECT_EQ(parsed, row.expected);
    // Only the contents are compared, not the bytes: writing brings CRLF line ends and " = "
    // spacing, so "a=1\rb=2\r" comes back as "a = 1\r\nb = 2\r\n".
    EXPECT_EQ(settings::ParseSettingsText(settings::SettingsText(parsed)), parsed);
  }
}

TEST(SettingsText, WritesEachKindWithCrLf) {
  const SettingsContent content{kSingle, {Comment("c"), Key("k", "v "), Group("G"), Key("", "")}};
  // Each entry is written on its own CRLF line: "; " before a comment, " = " between key and value
  // with trailing blanks kept, brackets round a group; an empty key still gives " = ".
  EXPECT_EQ(settings::SettingsText(content), "; c\r\nk = v \r\n[G]\r\n = \r\n");
  // A UTF-8 content without entries still writes the mark and its empty line, while a default
  // content writes nothing.
  EXPECT_EQ(settings::SettingsText({kUtf8, {}}), "\xEF\xBB\xBF\r\n");
  EXPECT_EQ(settings::SettingsText({}), "");
}

// A file without the mark whose first key begins with those three octets must not gain the
// mark when written: it would be read back as a UTF-8 file.
TEST(SettingsText, FirstKeyBeginningWithTheMarkStaysWithoutMark) {
  // The leading blank keeps the three octets from counting as the mark, so the content is
  // single-byte and its only key begins with them.
  const SettingsContent content = settings::ParseSettingsText(" \xEF\xBB\xBFk");
  ASSERT_EQ(content.encoding, kSingle);
  const std::string text = settings::SettingsText(content);
  // The writer puts an empty line first; without it the key's octets would open the file and be
  // read back as the mark.
  EXPECT_EQ(text, "\r\n\xEF\xBB\xBFk = \r\n");
  EXPECT_EQ(settings::ParseSettingsText(text), content);
  // With the mark set, the key follows the mark's own empty line.
  SettingsContent utf8 = content;
  utf8.encoding = kUtf8;
  EXPECT_EQ(settings::SettingsText(utf8), "\xEF\xBB\xBF\r\n\xEF\xBB\xBFk = \r\n");
  EXPECT_EQ(settings::ParseSettingsText(settings::SettingsText(utf8)), utf8);
}

// UTF-16 as Notepad saves "Unicode": the mark, then each octet of `latin1` (whose code
// points are its octets) as a little-endian unit.
std::string Utf16Le(std::string_view latin1) {
  // Each octet becomes the low octet of one unit and the high octet is always zero, which is right
  // only because the input's code points equal its octets.
  std::string octets = "\xFF\xFE";
  for (const char c : latin1) {
    octets += c;
    octets += '\0';
  }
  return octets;
}

TEST(SettingsText, Utf16FilesAreReadAsTextAndWrittenBackInUtf16) {
  // Its octets from 0x80 come out in memory as two-octet UTF-8 sequences, as the expected content
  // shows.
  const std::string notepad = Utf16Le("HideTip=1\r\n[Gr\xFC\xDF" "e]\r\n\xC4=2\r\n");
  const SettingsContent content = settings::ParseSettingsText(notepad);
  EXPECT_EQ(content, (SettingsContent{kUtf16Le, {Key("HideTip", "1"), Group("Gr\xC3\xBC\xC3\x9F" "e"),
                                                 Key("\xC3\x84", "2")}}));
  // Look-up folds A-Z case, so the lowercase key finds HideTip.
  EXPECT_EQ(settings::ReadKeyInt(content, "hidetip", kFallback), 1);

  // Changed and written: one encoding from the mark to the end.
  SettingsContent changed = content;
  // HideTip is replaced in place; the new key goes after the last entry before the first group, so
  // it lands between HideTip and the group.
  settings::SetKey(changed, "HideTip", 0);
  settings::SetKey(changed, "\xC4" "nderung", 3);  // a code page 1252 key
  // The whole text is written back as little-endian units, the in-memory UTF-8 converted back,
  // with the same " = " spacing as single-byte output.
  EXPECT_EQ(settings::SettingsText(changed),
            Utf16Le("HideTip = 0\r\n\xC4nderung = 3\r\n[Gr\xFC\xDF" "e]\r\n\xC4 = 2\r\n"));

  // Big-endian, and the text beyond the Basic Multilingual Plane kept whole.
  const SettingsContent big = settings::ParseSettingsText("\xFE\xFF\x00k\x00=\xD8\x3D\xDE\x00"s);
  // A surrogate pair read big-endian becomes one four-octet UTF-8 sequence in memory.
  EXPECT_EQ(big, (SettingsContent{kUtf16Be, {Key("k", "\xF0\x9F\x98\x80")}}));
  // Written back, every unit is high octet first and the pair comes out as it went in, followed by
  // CR and LF units.
  EXPECT_EQ(settings::SettingsText(big), "\xFE\xFF\x00k\x00 \x00=\x00 \xD8\x3D\xDE\x00\x00\r\x00\n"s);
}

TEST(SettingsText, BrokenUtf16IsReadWithReplacementsAndAMarkLaterOnIsText) {
  struct Row {
    const char* name;
    std::string bytes;
    SettingsContent expected;
  };
  // A trailing odd octet and an unpaired surrogate each become one replacement sequence rather
  // than failing; a mark counts only in full and only at octet 0.
  const Row rows[] = {
      {"mark alone", "\xFF\xFE", {kUtf16Le, {}}},
      {"a last lone octet", "\xFF\xFEk\0=\0" "1"s, {kUtf16Le, {Key("k", "\xEF\xBF\xBD")}}},
      {"an unpaired surrogate", "\xFF\xFEk\0=\0\x00\xD8" "1\0"s,
       {kUtf16Le, {Key("k", "\xEF\xBF\xBD" "1")}}},
      {"one octet of the mark is text", "\xFFk=1", {kSingle, {Key("\xFFk", "1")}}},
      {"the mark after a blank is text", " \xFF\xFEk=1", {kSingle, {Key("\xFF\xFEk", "1")}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const SettingsContent parsed = settings::ParseSettingsText(row.bytes);
    EXPECT_EQ(parsed, row.expected);
    // Replacements are ordinary text once read, so writing and parsing again gives the same
    // content.
    EXPECT_EQ(settings::ParseSettingsText(settings::SettingsText(parsed)), parsed);
  }
}

TEST(ReadScanfInt, ValueTable) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Row {
    std::string text;
    std::int32_t expected;
  };
  // The rows show the rules: C-locale white space first, then an optional sign, then decimal
  // digits up to the first other byte; no digit gives 0, and a value past the int32 range clamps,
  // so "2147483648" reads as 2147483647.
  const Row rows[] = {
      {"1", 1},           {"-1", -1},          {"+5", 5},
      {"7abc", 7},        {"abc", 0},          {"0x1F", 0},
      {"", 0},            {"0", 0},            {" 1.9", 1},
      {"12 34", 12},      {"- 5", 0},          {"+-5", 0},
      {"-", 0},           {"000000000000000000000012", 12},
      {" \t\n\v\f\r42", 42},                   // the C locale's white space
      {"\xA0" "5", 0},    {"\0" "5"s, 0},      // no other byte counts as white space
      {"2147483647", kMax},  {"2147483648", kMax},  {"99999999999999999999999", kMax},
      {"-2147483648", kMin}, {"-2147483649", kMin}, {"-99999999999999999999999", kMin},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("\"" + row.text + "\"");
    EXPECT_EQ(settings::ReadScanfInt(row.text), row.expected);
  }
}

// ---------------------------------------------------------------------------------------
// Look-up and writing in memory

settings::SettingsValues OpenedFrom(std::string_view bytes) {
  // Parses in memory only, so look-up and writing are tested without a file.
  return settings::SettingsValues(settings::ParseSettingsText(bytes));
}

TEST(SettingsLookUp, KeyTable) {
  struct Row {
    const char* name;
    std::string bytes;
    std::string key;
    std::int32_t expected;
  };
  // Only entries before the first group line are searched and comments are skipped; case is folded
  // for A-Z only, and in a UTF-8 file the single-byte key is converted before comparing.
  const Row rows[] = {
      {"comment lines are passed over", "; HideTip=5\r\nHideTip=2", "HideTip", 2},
      {"the first group line ends the search", "a=1\r\n[G]\r\nHideTip=2", "HideTip", kFallback},
      {"the case of A-Z is ignored", "hIDEtIP=2", "HideTip", 2},
      {"the first match wins", "hidetip=3\r\nHIDETIP=4", "HideTip", 3},
      {"bytes from 0x80 compare exactly", "\xC4=1", "\xE4", kFallback},
      {"a byte from 0x80 matches itself", "\xC4=1", "\xC4", 1},
      {"UTF-8 file: the key is converted", "\xEF\xBB\xBF\xC3\x84=1", "\xC4", 1},
      {"UTF-8 file: the unconverted key is not found", "\xEF\xBB\xBF\xC4=1", "\xC4", kFallback},
      {"file without mark: UTF-8 bytes are not the key", "\xC3\x84=1", "\xC4", kFallback},
      {"a NUL in the key is part of it", "HideTip\0=1"s, "HideTip", kFallback},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(OpenedFrom(row.bytes).Read(row.key, kFallback), row.expected);
  }
}

TEST(SettingsLookUp, WriteReplacesInPlaceOrInsertsBeforeTheFirstGroup) {
  struct Row {
    const char* name;
    std::string bytes;
    std::string text;  // after writing HideTip = 5
  };
  // A new key goes after the last entry before the first group, or at the end without a group; a
  // found key keeps its place, takes the spelling given, and its old value text, "; x" included,
  // is dropped.
  const Row rows[] = {
      {"no entries", "", "HideTip = 5\r\n"},
      {"first entry a group", "[G]", "HideTip = 5\r\n[G]\r\n"},
      {"after the last entry before the group", "a=1\r\n;c\r\n[G]\r\nb=2",
       "a = 1\r\n; c\r\nHideTip = 5\r\n[G]\r\nb = 2\r\n"},
      {"at the end without a group", "a=1", "a = 1\r\nHideTip = 5\r\n"},
      {"found: key spelled anew, place kept", "a=1\r\nhIdEtIp = 7 ; x\r\nb=2",
       "a = 1\r\nHideTip = 5\r\nb = 2\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    settings::SettingsValues userSettings = OpenedFrom(row.bytes);
    userSettings.Write(settings::kHideTipKey, 5);
    EXPECT_TRUE(userSettings.IsModified());
    EXPECT_EQ(settings::SettingsText(userSettings.Content()), row.text);
    EXPECT_EQ(userSettings.Read(settings::kHideTipKey, kFallback), 5);
  }
}

TEST(SettingsLookUp, WriteInUtf8FileStoresTheConvertedKeyAndSignedValue) {
  settings::SettingsValues userSettings = OpenedFrom("\xEF\xBB\xBF");
  // In a UTF-8 file the single-byte key is stored converted to UTF-8, and the smallest int32 is
  // written whole with its sign.
  userSettings.Write("Gr\xF6\xDF" "e", std::numeric_limits<std::int32_t>::min());
  userSettings.Write("n", 0);
  userSettings.Write("p", 120);
  EXPECT_EQ(settings::SettingsText(userSettings.Content()),
            "\xEF\xBB\xBF\r\nGr\xC3\xB6\xC3\x9F" "e = -2147483648\r\nn = 0\r\np = 120\r\n");
}

// The keys written are set again, with their last values, in the file as it is at close.
TEST(SettingsLookUp, WritesAreSetAgainInTheEntriesAtClose) {
  // The opening text only gives a place to start: a=1 is never written, so it is not carried over
  // to the content at close.
  settings::SettingsValues userSettings = OpenedFrom("a=1");
  userSettings.Write(settings::kHideTipKey, 1);
  userSettings.Write("b", 2);
  // Same key as the first write, A-Z case aside: the expected text shows its last value 0 under
  // the spelling HideTip.
  userSettings.Write("hidetip", 0);
  settings::SettingsContent now = settings::ParseSettingsText("; neu\r\nb=7\r\n[G]");
  // b=7 is replaced in place with 2, and HideTip, absent from this content, is inserted before
  // [G].
  userSettings.ApplyWritesTo(now);
  EXPECT_EQ(settings::SettingsText(now), "; neu\r\nb = 2\r\nHideTip = 0\r\n[G]\r\n");
}

TEST(SettingsLookUp, NothingIsOpen) {
  // A default-constructed SettingsFile has no path: reads give the fallback, writes are dropped,
  // and IsModified stays false.
  settings::SettingsFile userSettings;
  EXPECT_EQ(userSettings.ReadSettingInt(settings::kHideTipKey, kFallback), kFallback);
  userSettings.WriteSettingInt(settings::kHideTipKey, 0);
  EXPECT_FALSE(userSettings.IsModified());
  EXPECT_TRUE(userSettings.Content().entries.empty());
  EXPECT_EQ(userSettings.CloseSettings(), std::nullopt);  // nothing open: nothing happens
}

}  // namespace
}  // namespace settings_test
