#include "settings/settings_file.h"
#include "settings/settings_folder.h"
#include "settings/settings_store.h"

#include "encoding/cp1252.h"
#include "os/file_access.h"

#include <gtest/gtest.h>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;
using settings::SettingsContent;
using settings::SettingsEntry;
using settings::SettingsEntryKind;

// Differs from every value the files below hold, so a fallback can be told from a 0.
constexpr std::int32_t kFallback = -99;
// Seconds a test may take before a blocking open or read counts as a hang.
constexpr unsigned kHangSeconds = 20;

SettingsEntry Group(std::string name) { return {SettingsEntryKind::Group, std::move(name), {}}; }
SettingsEntry Comment(std::string text) {
  return {SettingsEntryKind::Comment, std::move(text), {}};
}
SettingsEntry Key(std::string key, std::string value) {
  return {SettingsEntryKind::Key, std::move(key), std::move(value)};
}

std::optional<std::string> ReadBytes(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// What the program does with the file in one start: open, read HideTip, tick (1) or
// untick (0) the box as often as given, close. Returns the value read; `failure` gets what
// closing said.
std::int32_t RunSession(const std::string& path, const std::vector<int>& ticks,
                        std::optional<std::string>* failure = nullptr) {
  settings::Settings userSettings;
  settings::OpenSettings(userSettings, path);
  const std::int32_t value =
      settings::ReadSettingInt(userSettings, settings::kHideTipKey, kFallback);
  for (const int tick : ticks) settings::WriteSettingInt(userSettings, settings::kHideTipKey, tick);
  std::optional<std::string> said = settings::CloseSettings(userSettings);
  if (failure != nullptr) *failure = std::move(said);
  return value;
}

// Runs `body` in a child process and returns its wait status; failed checks in the child
// make it exit with 1.
int InChildProcess(const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = -1;
  if (child > 0) ::waitpid(child, &status, 0);
  return status;
}

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("signal ") + ::strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// A fresh folder per test; XDG_CONFIG_HOME, HOME and the working folder are restored after it.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      m_savedEnvironment.emplace_back(name, value != nullptr ? std::optional<std::string>(value)
                                                             : std::nullopt);
    }
    m_savedWorkingFolder = fs::current_path();
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                          "/settings_file_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    m_folder = pattern;
  }

  void TearDown() override {
    ::alarm(0);
    fs::current_path(m_savedWorkingFolder);
    for (const auto& [name, value] : m_savedEnvironment) SetEnvironment(name, value);
    if (m_folder.empty()) return;
    // Folders a test locked must be writable again to be removed.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(m_folder, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_directory(error) && !it->is_symlink(error)) ::chmod(it->path().c_str(), 0700);
    }
    fs::remove_all(m_folder, error);
  }

  static void SetEnvironment(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  std::string Path(const std::string& relative) const { return m_folder + "/" + relative; }
  void ExpectNothingMadeBelow(const std::string& base);
  // Runs `body` as a user whom file modes bind. For root, whom they do not bind, `body`
  // runs in a child process as "nobody" (uid and gid 65534), the test folder handed over
  // to it; the child's failures fail the test.
  void AsUserBoundByFileModes(const std::function<void()>& body);

  std::string m_folder;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> m_savedEnvironment;
  fs::path m_savedWorkingFolder;
};

// ---------------------------------------------------------------------------------------
// The file's text

TEST(SettingsText, ParseTableAndRoundTrip) {
  struct Row {
    const char* name;
    std::string bytes;
    SettingsContent expected;
  };
  const Row rows[] = {
      {"empty input", "", {}},
      {"CR only", "a=1\rb=2\r", {false, {Key("a", "1"), Key("b", "2")}}},
      {"LF only, no final line end", "a=1\nb=2", {false, {Key("a", "1"), Key("b", "2")}}},
      {"runs of CR and LF are one break", "\r\n\r\na=1\n\r\n\rb=2\r\n\r\n",
       {false, {Key("a", "1"), Key("b", "2")}}},
      {"a line of blanks and TABs gives nothing", "a=1\r\n \t \r\nb=2",
       {false, {Key("a", "1"), Key("b", "2")}}},
      {"leading blanks and TABs before each kind", " \t[G]\r\n\t;c\r\n  k=v",
       {false, {Group("G"), Comment("c"), Key("k", "v")}}},
      {"group without ]", "[Gru ppe", {false, {Group("Gru ppe")}}},
      {"text after ] dropped, name not trimmed", "[ G ] x ] y", {false, {Group(" G ")}}},
      {"empty group", "[]\n[", {false, {Group(""), Group("")}}},
      {"comment drops one blank only", "; c\n;  c\n;\n;;x",
       {false, {Comment("c"), Comment(" c"), Comment(""), Comment(";x")}}},
      {"key without =", "flag", {false, {Key("flag", "")}}},
      {"value keeps ; = and trailing blanks", "k = a ; b=c  ", {false, {Key("k", "a ; b=c  ")}}},
      {"key trailing TABs, value leading blanks", "k\t \t=\t 5", {false, {Key("k", "5")}}},
      {"empty key", "=5\n=", {false, {Key("", "5"), Key("", "")}}},
      {"NUL is an ordinary byte", "k\0=\0v"s, {false, {Key("k\0"s, "\0v"s)}}},
      {"mark at octet 0", "\xEF\xBB\xBFk=1", {true, {Key("k", "1")}}},
      {"mark alone", "\xEF\xBB\xBF", {true, {}}},
      {"two octets of the mark are text", "\xEF\xBB", {false, {Key("\xEF\xBB", "")}}},
      {"mark after a blank is text", " \xEF\xBB\xBFk", {false, {Key("\xEF\xBB\xBFk", "")}}},
      {"mark after a line break is text", "\r\n\xEF\xBB\xBFk=2",
       {false, {Key("\xEF\xBB\xBFk", "2")}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const SettingsContent parsed = settings::ParseSettingsText(row.bytes);
    EXPECT_EQ(parsed, row.expected);
    EXPECT_EQ(settings::ParseSettingsText(settings::SettingsText(parsed)), parsed);
  }
}

TEST(SettingsText, WritesEachKindWithCrLf) {
  const SettingsContent content{false, {Comment("c"), Key("k", "v "), Group("G"), Key("", "")}};
  EXPECT_EQ(settings::SettingsText(content), "; c\r\nk = v \r\n[G]\r\n = \r\n");
  EXPECT_EQ(settings::SettingsText({true, {}}), "\xEF\xBB\xBF\r\n");
  EXPECT_EQ(settings::SettingsText({}), "");
}

// A file without the mark whose first key begins with those three octets must not gain the
// mark when written: it would be read back as a UTF-8 file.
TEST(SettingsText, FirstKeyBeginningWithTheMarkStaysWithoutMark) {
  const SettingsContent content = settings::ParseSettingsText(" \xEF\xBB\xBFk");
  ASSERT_FALSE(content.utf8);
  const std::string text = settings::SettingsText(content);
  EXPECT_EQ(text, "\r\n\xEF\xBB\xBFk = \r\n");
  EXPECT_EQ(settings::ParseSettingsText(text), content);
  // With the mark set, the key follows the mark's own empty line.
  SettingsContent utf8 = content;
  utf8.utf8 = true;
  EXPECT_EQ(settings::SettingsText(utf8), "\xEF\xBB\xBF\r\n\xEF\xBB\xBFk = \r\n");
  EXPECT_EQ(settings::ParseSettingsText(settings::SettingsText(utf8)), utf8);
}

TEST(ReadScanfInt, ValueTable) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Row {
    std::string text;
    std::int32_t expected;
  };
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

settings::Settings OpenedFrom(std::string_view bytes) {
  settings::Settings userSettings;
  userSettings.open = true;
  userSettings.content = settings::ParseSettingsText(bytes);
  return userSettings;
}

TEST(SettingsLookUp, KeyTable) {
  struct Row {
    const char* name;
    std::string bytes;
    std::string key;
    std::int32_t expected;
  };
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
    EXPECT_EQ(settings::ReadSettingInt(OpenedFrom(row.bytes), row.key, kFallback), row.expected);
  }
}

TEST(SettingsLookUp, WriteReplacesInPlaceOrInsertsBeforeTheFirstGroup) {
  struct Row {
    const char* name;
    std::string bytes;
    std::string text;  // after writing HideTip = 5
  };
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
    settings::Settings userSettings = OpenedFrom(row.bytes);
    settings::WriteSettingInt(userSettings, settings::kHideTipKey, 5);
    EXPECT_TRUE(userSettings.modified);
    EXPECT_EQ(settings::SettingsText(userSettings.content), row.text);
    EXPECT_EQ(settings::ReadSettingInt(userSettings, settings::kHideTipKey, kFallback), 5);
  }
}

TEST(SettingsLookUp, WriteInUtf8FileStoresTheConvertedKeyAndSignedValue) {
  settings::Settings userSettings = OpenedFrom("\xEF\xBB\xBF");
  settings::WriteSettingInt(userSettings, "Gr\xF6\xDF" "e",
                            std::numeric_limits<std::int32_t>::min());
  settings::WriteSettingInt(userSettings, "n", 0);
  settings::WriteSettingInt(userSettings, "p", 120);
  EXPECT_EQ(settings::SettingsText(userSettings.content),
            "\xEF\xBB\xBF\r\nGr\xC3\xB6\xC3\x9F" "e = -2147483648\r\nn = 0\r\np = 120\r\n");
}

TEST(SettingsLookUp, NothingIsOpen) {
  settings::Settings userSettings;
  userSettings.content = settings::ParseSettingsText("HideTip=1");
  EXPECT_EQ(settings::ReadSettingInt(userSettings, settings::kHideTipKey, kFallback), kFallback);
  settings::WriteSettingInt(userSettings, settings::kHideTipKey, 0);
  EXPECT_FALSE(userSettings.modified);
  EXPECT_EQ(settings::ReadScanfInt(userSettings.content.entries.at(0).value), 1);
  settings::CloseSettings(userSettings);  // nothing open: nothing happens
}

// ---------------------------------------------------------------------------------------
// Files in, bytes out

// Binary bytes, NULs, lone CRs, blank lines, blanks, no final line end.
const std::string kOddFile = "\x01\x02\0\xFF\rHideTip\0=5\r\r\n\n  \t \n[\x80\xFE\n;;x\r=\0\0 end"s;

TEST_F(SettingsFileTest, FilesInBytesOut) {
  struct Row {
    const char* name;
    std::optional<std::string> in;  // nothing: no file
    std::vector<int> ticks;         // WriteSettingInt("HideTip", tick) in order
    std::int32_t read;
    std::optional<std::string> out;  // nothing: no file
  };
  const std::string group = ";Kommentar\r\n\r\n[Gruppe]\r\nHideTip=1\r\n";
  const Row rows[] = {
      {"no file, nothing written", std::nullopt, {}, kFallback, std::nullopt},
      {"no file, tick", std::nullopt, {1}, kFallback, "HideTip = 1\r\n"},
      {"no file, tick then untick", std::nullopt, {1, 0}, kFallback, "HideTip = 0\r\n"},
      {"lower-case key, tick", "hidetip=0", {1}, 0, "HideTip = 1\r\n"},
      {"same value written again", "  HideTip\t=\t1  ", {1}, 1, "HideTip = 1\r\n"},
      {"value 1", "HideTip=1\r\n", {}, 1, "HideTip=1\r\n"},
      {"value -1", "HideTip = -1\r\n", {}, -1, "HideTip = -1\r\n"},
      {"value 7abc", "HideTip=7abc", {}, 7, "HideTip=7abc"},
      {"value abc", "HideTip=abc\n", {}, 0, "HideTip=abc\n"},
      {"value 0x1F", "HideTip=0x1F", {}, 0, "HideTip=0x1F"},
      {"value 0", "HideTip=0", {}, 0, "HideTip=0"},
      {"empty value", "HideTip =", {}, 0, "HideTip ="},
      {"key without =", "HideTip\r\n", {}, 0, "HideTip\r\n"},
      {"other key only", "Other=5", {}, kFallback, "Other=5"},
      {"other key only, tick", "Other=5", {1}, kFallback, "Other = 5\r\nHideTip = 1\r\n"},
      {"key inside a group", group, {}, kFallback, group},
      {"key inside a group, tick", group, {1}, kFallback,
       "; Kommentar\r\nHideTip = 1\r\n[Gruppe]\r\nHideTip = 1\r\n"},
      {"UTF-8 file, tick", "\xEF\xBB\xBFHideTip=0\n", {1}, 0, "\xEF\xBB\xBF\r\nHideTip = 1\r\n"},
      {"mark alone, tick", "\xEF\xBB\xBF", {1}, kFallback, "\xEF\xBB\xBF\r\nHideTip = 1\r\n"},
      {"first key begins with the mark, tick", "\r\n\xEF\xBB\xBFk=2", {1}, kFallback,
       "\r\n\xEF\xBB\xBFk = 2\r\nHideTip = 1\r\n"},
      {"empty file", "", {}, kFallback, ""},
      {"empty file, tick", "", {0}, kFallback, "HideTip = 0\r\n"},
      {"odd file, nothing written", kOddFile, {}, kFallback, kOddFile},
      {"odd file, tick", kOddFile, {1}, kFallback,
       "\x01\x02\0\xFF = \r\nHideTip\0 = 5\r\nHideTip = 1\r\n"
       "[\x80\xFE]\r\n; ;x\r\n = \0\0 end\r\n"s},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Path("row" + std::to_string(++number) + ".ini");
    if (row.in) WriteBytes(path, *row.in);
    std::optional<std::string> failure;
    EXPECT_EQ(RunSession(path, row.ticks, &failure), row.read);
    EXPECT_EQ(failure, std::nullopt);
    EXPECT_EQ(ReadBytes(path), row.out);
  }
}

TEST_F(SettingsFileTest, UnmodifiedFileKeepsBytesAndModificationTime) {
  const std::string path = Path("Kerbo.ini");
  WriteBytes(path, kOddFile);
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
  settings::Settings userSettings;
  settings::OpenSettings(userSettings, path);
  EXPECT_EQ(userSettings.content.entries.size(), 5u);
  settings::CloseSettings(userSettings);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(ReadBytes(path), kOddFile);
}

// A file of `length` octets as the program writes it: "HideTip = <value>", then comment
// lines; rewritten with another value it keeps its length.
std::string WrittenFile(std::size_t length, int value) {
  std::string text = "HideTip = " + std::to_string(value) + "\r\n";
  while (text.size() < length) {
    const std::size_t room = length - text.size();
    std::size_t line = std::min<std::size_t>(room, 80);
    if (room - line > 0 && room - line < 4) line -= 4;  // a comment line takes 4 at least
    text += "; " + std::string(line - 4, 'x') + "\r\n";
  }
  return text;
}

#if defined(__SANITIZE_ADDRESS__)
#define SETTINGS_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SETTINGS_TEST_ASAN 1
#endif
#endif

// Limits the address space of this (child) process to what it has now plus `extra`: an
// allocation beyond that fails. Not under AddressSanitizer, whose shadow alone is larger.
void LimitAddressSpace(std::size_t extra) {
#if !defined(SETTINGS_TEST_ASAN)
  std::ifstream status("/proc/self/status");
  std::string line;
  std::size_t kib = 0;
  while (std::getline(status, line)) {
    if (line.starts_with("VmSize:")) kib = std::stoul(line.substr(7));
  }
  ASSERT_GT(kib, 0u);
  const rlimit limit{kib * 1024 + extra, kib * 1024 + extra};
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0) << std::strerror(errno);
#else
  (void)extra;
#endif
}

// Files over the size limit are read as far as the limit, with bounded memory, and never
// written; a file at the limit is read whole and rewritten.
TEST_F(SettingsFileTest, SizeLimitTable) {
  constexpr std::size_t kLimit = settings::kMaxSettingsFileBytes;
  struct Row {
    const char* name;
    std::function<void(const std::string&)> make;
    std::int32_t read;
    std::optional<std::string> out;  // after a tick to 1; nothing: unchanged, not stored
  };
  const auto bytes = [](std::string text) {
    return [text](const std::string& path) { WriteBytes(path, text); };
  };
  const std::string over = WrittenFile(kLimit + 1, 0);
  const Row rows[] = {
      {"at the limit: read whole, rewritten", bytes(WrittenFile(kLimit, 0)), 0,
       WrittenFile(kLimit, 1)},
      {"one octet over: read, not rewritten", bytes(over), 0, std::nullopt},
      {"a key beyond the first 64 KiB is not seen", bytes(over + "HideTip = 1\r\n" + over),
       0, std::nullopt},
      {"4 GiB sparse file starting with HideTip = 1",
       [](const std::string& path) {
         WriteBytes(path, "HideTip = 1");
         ASSERT_EQ(::truncate(path.c_str(), off_t{4} << 30), 0) << std::strerror(errno);
       },
       1, std::nullopt},
      {"10 MB of lines \"a\"",
       [](const std::string& path) {
         std::string lines;
         for (int i = 0; i < 5'000'000; ++i) lines += "a\n";
         WriteBytes(path, lines);
       },
       kFallback, std::nullopt},
      {"a rewrite that would pass the limit is not made",
       [](const std::string& path) {
         std::string lines;
         for (std::size_t i = 0; i < kLimit / 4; ++i) lines += "a\n";  // "a = \r\n" each
         WriteBytes(path, lines);
       },
       kFallback, std::nullopt},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Path("size" + std::to_string(++number) + ".ini");
    row.make(path);
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const std::string start = before.st_size < (16 << 20) ? *ReadBytes(path) : "";
    // The old reading took up to 160 times the file's size in memory.
    const int status = InChildProcess([&] {
      LimitAddressSpace(std::size_t{128} << 20);
      std::optional<std::string> failure;
      EXPECT_EQ(RunSession(path, {1}, &failure), row.read);
      EXPECT_EQ(failure.has_value(), !row.out.has_value()) << failure.value_or("");
      if (failure) {
        EXPECT_NE(failure->find("nicht gespeichert"), std::string::npos) << *failure;
      }
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    if (row.out) {
      EXPECT_EQ(ReadBytes(path), row.out);
    } else {
      EXPECT_EQ(after.st_size, before.st_size);
      EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << "the file was written";
      if (!start.empty()) {
        EXPECT_EQ(ReadBytes(path), start);
      }
    }
    fs::remove(path);
  }
}

// A rewrite that cannot be stored whole (here a file size limit, as a full disk would do)
// leaves the old bytes, and a file made for it is removed again; one that fits is stored.
TEST_F(SettingsFileTest, RewriteIsAllOrNothing) {
  struct Row {
    const char* name;
    std::optional<std::string> in;  // nothing: no file
    std::size_t room;                // octets the file may grow beyond its old size
    std::optional<std::string> out;  // nothing: as before, not stored
  };
  std::string many = "; Einstellungen\r\n";
  for (int i = 0; i < 990; ++i) many += "a=b\r\n";
  many += "HideTip=0\r\n";
  const Row rows[] = {
      {"990 short lines, rewritten longer", many, 16, std::nullopt},
      {"no file", std::nullopt, 5, std::nullopt},
      {"UTF-8 mark, rewritten with its empty line", "\xEF\xBB\xBFHideTip=0", 1, std::nullopt},
      {"a shorter rewrite fits", "HideTip   =   0\r\n\r\n\r\n", 0, "HideTip = 1\r\n"},
      {"a longer rewrite within the limit", "HideTip=0", 4, "HideTip = 1\r\n"},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Path("limit" + std::to_string(++number) + ".ini");
    if (row.in) WriteBytes(path, *row.in);
    const std::size_t limit = (row.in ? row.in->size() : 0) + row.room;
    const int status = InChildProcess([&] {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit fileSize{limit, limit};
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &fileSize), 0) << std::strerror(errno);
      std::optional<std::string> failure;
      RunSession(path, {1}, &failure);
      EXPECT_EQ(failure.has_value(), !row.out.has_value()) << failure.value_or("");
      if (failure) {
        EXPECT_NE(failure->find("nicht gespeichert"), std::string::npos) << *failure;
        EXPECT_NE(failure->find(path), std::string::npos) << *failure;
      }
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
    EXPECT_EQ(ReadBytes(path), row.out ? row.out : row.in);
  }
}

// A kill part way through a rewrite (a seccomp filter kills the process at one system
// call) leaves a file that reads as the old or as the new text, never as a mix: killed at
// the cut after the write, it already reads as the new text; killed after the space for a
// longer text was taken but before the text is written, it still reads as the old one.
TEST_F(SettingsFileTest, KilledPartWayTheFileReadsAsOldOrNewText) {
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#else
  constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#endif
  constexpr std::uint32_t kOffsetLow = offsetof(seccomp_data, args[3]);  // pwrite's offset
  struct Row {
    const char* name;
    std::vector<sock_filter> killAt;  // jumps to 0: go on; to 1: kill
    std::string before;
    std::string readsAs;
    std::int32_t hideTip;
  };
  const Row rows[] = {
      {"shorter text, killed at the cut",
       {BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ftruncate, 1, 0)},
       "HideTip      =      0\r\n\r\n\r\n\r\nz=1\r\n; Ende des alten Textes\r\n",
       "HideTip = 1\r\nz = 1\r\n; Ende des alten Textes\r\n", 1},
      {"longer text, killed as it is written over the old one",
       {BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwrite64, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kOffsetLow),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 2),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kOffsetLow + 4),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0)},
       "HideTip=0\r\nz=1\r\n; Ende des alten Textes\r\n",
       "HideTip=0\r\nz=1\r\n; Ende des alten Textes\r\n", 0},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Path("killed" + std::to_string(++number) + ".ini");
    WriteBytes(path, row.before);
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    filter.insert(filter.end(), row.killAt.begin(), row.killAt.end());
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    const int status = InChildProcess([&] {
      const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
      if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
          ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        ::_exit(77);
      }
      RunSession(path, {1});
      ADD_FAILURE() << "the rewrite never reached that call";
    });
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no seccomp here";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) << DescribeStatus(status);
    const std::optional<std::string> bytes = ReadBytes(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(settings::ParseSettingsText(*bytes), settings::ParseSettingsText(row.readsAs))
        << *bytes;
    EXPECT_EQ(RunSession(path, {}), row.hideTip);
  }
#else
  GTEST_SKIP() << "the seccomp filter is written for x86-64 and AArch64";
#endif
}

// In place: the same file (a hard link sees the new text), its mode kept.
TEST_F(SettingsFileTest, RewriteKeepsTheFileAndItsMode) {
  const std::string path = Path("Kerbo.ini");
  WriteBytes(path, "HideTip=0");
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  ASSERT_EQ(::link(path.c_str(), Path("link").c_str()), 0);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  EXPECT_EQ(RunSession(path, {1}), 0);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  EXPECT_EQ(ReadBytes(Path("link")), "HideTip = 1\r\n");
}

TEST_F(SettingsFileTest, OpeningAgainClosesAndWritesThePreviousFile) {
  settings::Settings userSettings;
  settings::OpenSettings(userSettings, Path("a.ini"));
  settings::WriteSettingInt(userSettings, settings::kHideTipKey, 1);
  settings::OpenSettings(userSettings, Path("b.ini"));
  EXPECT_EQ(ReadBytes(Path("a.ini")), "HideTip = 1\r\n");
  EXPECT_FALSE(userSettings.modified);
  EXPECT_EQ(userSettings.path, Path("b.ini"));
  settings::CloseSettings(userSettings);
  EXPECT_FALSE(userSettings.open);
  EXPECT_EQ(ReadBytes(Path("b.ini")), std::nullopt);
}

TEST_F(SettingsFileTest, NothingIsWrittenWithoutClose) {
  {
    settings::Settings userSettings;
    settings::OpenSettings(userSettings, Path("Kerbo.ini"));
    settings::WriteSettingInt(userSettings, settings::kHideTipKey, 1);
  }
  EXPECT_FALSE(fs::exists(Path("Kerbo.ini")));
}

void SettingsFileTest::AsUserBoundByFileModes(const std::function<void()>& body) {
  if (::geteuid() != 0) return body();
  constexpr uid_t kNobody = 65534;
  std::error_code error;
  ::chown(m_folder.c_str(), kNobody, kNobody);
  for (auto it = fs::recursive_directory_iterator(m_folder, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    ::lchown(it->path().c_str(), kNobody, kNobody);
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0) << std::strerror(errno);
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(77);
    }
    body();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot become an unprivileged user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks failed as an unprivileged user";
}

TEST_F(SettingsFileTest, ReadOnlyFileIsReadButNotWritten) {
  const std::string path = Path("Kerbo.ini");
  WriteBytes(path, "HideTip=1\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  AsUserBoundByFileModes([&] {
    settings::Settings userSettings;
    settings::OpenSettings(userSettings, path);
    EXPECT_TRUE(userSettings.readOnly);
    EXPECT_EQ(settings::ReadSettingInt(userSettings, settings::kHideTipKey, kFallback), 1);
    settings::WriteSettingInt(userSettings, settings::kHideTipKey, 0);
    const std::optional<std::string> failure = settings::CloseSettings(userSettings);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "Die Einstellung wurde nicht gespeichert. Die Datei " + path +
                            " darf nur gelesen werden.");
    EXPECT_EQ(ReadBytes(path), "HideTip=1\r\n");
  });
}

// A symlink to a regular file is followed: the target gets the text, the link stays.
TEST_F(SettingsFileTest, SymlinkToRegularFileIsWrittenThrough) {
  WriteBytes(Path("target.ini"), "HideTip=0");
  fs::create_symlink(Path("target.ini"), Path("Kerbo.ini"));
  EXPECT_EQ(RunSession(Path("Kerbo.ini"), {1}), 0);
  EXPECT_TRUE(fs::is_symlink(Path("Kerbo.ini")));
  EXPECT_EQ(ReadBytes(Path("target.ini")), "HideTip = 1\r\n");
}

// Whatever else stands at the settings path is neither read nor written nor waited for.
TEST_F(SettingsFileTest, NonRegularFileAtThePathCountsAsUnopenable) {
  struct Row {
    const char* name;
    std::function<bool(const std::string&)> make;  // false: cannot be made here
  };
  const Row rows[] = {
      {"FIFO", [](const std::string& path) { return ::mkfifo(path.c_str(), 0666) == 0; }},
      {"symlink to /dev/zero",
       [](const std::string& path) { return ::symlink("/dev/zero", path.c_str()) == 0; }},
      {"folder", [](const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }},
      {"socket",
       [](const std::string& path) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (path.size() >= sizeof address.sun_path) return false;
         std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         const bool bound =
             fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         if (fd >= 0) ::close(fd);
         return bound;
       }},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Path("thing" + std::to_string(++number));
    if (!row.make(path)) {
      ADD_FAILURE() << "cannot make a " << row.name << " here";
      continue;
    }
    const auto kind = fs::symlink_status(path).type();
    // A FIFO reader that sees whatever would be written into it.
    const int reader =
        kind == fs::file_type::fifo ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    ::alarm(kHangSeconds);
    settings::Settings userSettings;
    settings::OpenSettings(userSettings, path);
    EXPECT_FALSE(userSettings.file.IsOpen());
    EXPECT_EQ(settings::ReadSettingInt(userSettings, settings::kHideTipKey, kFallback), kFallback);
    settings::WriteSettingInt(userSettings, settings::kHideTipKey, 1);
    settings::CloseSettings(userSettings);
    ::alarm(0);
    EXPECT_EQ(fs::symlink_status(path).type(), kind);
    if (reader >= 0) {
      char byte;
      EXPECT_LE(::read(reader, &byte, 1), 0);
      ::close(reader);
    }
  }
}

// ---------------------------------------------------------------------------------------
// The file at the path when the settings are closed

// While the hint dialog is open the user (or an editor saving under the same name) may put
// another file at the path, remove it or leave a symlink loop there: the tick goes to the
// path as it is then, or the message says why it could not.
TEST_F(SettingsFileTest, WrittenValueGoesToTheFileNowAtThePath) {
  struct Row {
    const char* name;
    std::function<void(const std::string&)> change;  // given the settings path
    std::optional<std::string> out;                   // at the path; nothing: not stored
    std::string why;                                  // part of the message when not stored
  };
  const auto replaceWith = [this](std::string bytes) {
    return [this, bytes](const std::string& path) {
      WriteBytes(Path("other.ini"), bytes);
      ASSERT_EQ(::rename(Path("other.ini").c_str(), path.c_str()), 0) << std::strerror(errno);
    };
  };
  const Row rows[] = {
      {"replaced by another file", replaceWith("; Meine Notiz\r\nx=1"),
       "; Meine Notiz\r\nx = 1\r\nHideTip = 1\r\n", ""},
      {"replaced by a file that has the key", replaceWith("HideTip=0\n[G]\nHideTip=0"),
       "HideTip = 1\r\n[G]\r\nHideTip = 0\r\n", ""},
      {"removed", [](const std::string& path) { fs::remove(path); }, "HideTip = 1\r\n", ""},
      {"replaced by a symlink to another file",
       [this](const std::string& path) {
         WriteBytes(Path("target.ini"), "a=1");
         fs::remove(path);
         fs::create_symlink(Path("target.ini"), path);
       },
       "a = 1\r\nHideTip = 1\r\n", ""},
      {"replaced by a symlink loop",
       [](const std::string& path) {
         fs::remove(path);
         fs::create_symlink(path, path);
       },
       std::nullopt, "ist nicht mehr erreichbar (die symbolischen Verkn\xC3\xBCpfungen bilden eine "
                     "Schleife)."},
      {"replaced by a folder", [](const std::string& path) {
         fs::remove(path);
         fs::create_directory(path);
       },
       std::nullopt, "konnte nicht ge\xC3\xB6" "ffnet werden (dort steht ein Ordner)."},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = Path("row" + std::to_string(++number));
    fs::create_directory(folder);
    const std::string path = folder + "/Kerbo.ini";
    WriteBytes(path, "HideTip=0\r\n; alt\r\n");
    ASSERT_EQ(::link(path.c_str(), Path("opened" + std::to_string(number)).c_str()), 0);
    settings::Settings userSettings;
    settings::OpenSettings(userSettings, path);
    settings::WriteSettingInt(userSettings, settings::kHideTipKey, 1);
    row.change(path);
    const std::optional<std::string> failure = settings::CloseSettings(userSettings);
    // The file first opened, no longer at the path, keeps its bytes.
    EXPECT_EQ(ReadBytes(Path("opened" + std::to_string(number))), "HideTip=0\r\n; alt\r\n");
    if (row.out) {
      EXPECT_EQ(failure, std::nullopt);
      const std::optional<std::string> bytes = ReadBytes(path);
      EXPECT_EQ(bytes, row.out);
    } else {
      ASSERT_TRUE(failure);
      EXPECT_EQ(*failure, "Die Einstellung wurde nicht gespeichert. Die Datei " + path + " " +
                            row.why);
    }
  }
}

// One instance at a time writes the file: the first holds a lock while its settings are
// open, a second one only reads and says that its tick was not stored.
TEST_F(SettingsFileTest, SecondInstanceReadsButDoesNotWrite) {
  const std::string path = Path("Kerbo.ini");
  WriteBytes(path, "HideTip=0\r\n");
  settings::Settings first;
  settings::OpenSettings(first, path);
  settings::Settings second;
  settings::OpenSettings(second, path);
  EXPECT_EQ(settings::ReadSettingInt(second, settings::kHideTipKey, kFallback), 0);
  settings::WriteSettingInt(second, settings::kHideTipKey, 1);
  EXPECT_EQ(settings::CloseSettings(second),
            "Die Einstellung wurde nicht gespeichert. Die Datei " + path +
                " wird gerade von einem anderen Programm benutzt (etwa einem zweiten "
                "Grafikkarten-Benchmark) und bleibt unver\xC3\xA4ndert.");
  EXPECT_EQ(ReadBytes(path), "HideTip=0\r\n");
  settings::WriteSettingInt(first, settings::kHideTipKey, 1);
  EXPECT_EQ(settings::CloseSettings(first), std::nullopt);
  EXPECT_EQ(ReadBytes(path), "HideTip = 1\r\n");
  // Closed, the lock is gone.
  EXPECT_EQ(RunSession(path, {0}), 1);
  EXPECT_EQ(ReadBytes(path), "HideTip = 0\r\n");
}

// What the held rewrite's hook runs: another instance's whole session or its close.
std::function<void()> g_whileHeld;

// One rewrite is held between its write and its cut (the test hook) while a second
// instance writes: whatever the order, the file ends as the text of one of them, whole,
// and the other says that it did not store its value.
TEST_F(SettingsFileTest, HeldRewriteKeepsTheOtherInstanceOut) {
  struct Row {
    const char* name;
    std::optional<std::string> in;  // nothing: no file
    bool secondOpensFirst;          // else it opens during the held rewrite
  };
  // The old text is longer than either new one, so the held rewrite has a cut to make.
  const std::string note = "HideTip=0\r\n; Meine Notiz, lang genug, um gek\xFCrzt zu werden\r\n";
  const Row rows[] = {
      {"second opens while the rewrite is held", note, false},
      {"second opened before, closes while the rewrite is held", note, true},
      {"no file: both create it", std::nullopt, true},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Path("held" + std::to_string(++number) + ".ini");
    if (row.in) WriteBytes(path, *row.in);
    settings::Settings first;
    settings::OpenSettings(first, path);
    settings::WriteSettingInt(first, settings::kHideTipKey, 1);
    settings::Settings second;
    if (row.secondOpensFirst) settings::OpenSettings(second, path);
    std::optional<std::string> secondSaid;
    bool held = false;
    g_whileHeld = [&] {
      held = true;
      if (!row.secondOpensFirst) settings::OpenSettings(second, path);
      settings::WriteSettingInt(second, settings::kHideTipKey, 7);
      secondSaid = settings::CloseSettings(second);
    };
    settings::SetRewriteHookForTests([] {
      const std::function<void()> once = std::exchange(g_whileHeld, nullptr);
      if (once) once();
    });
    const std::optional<std::string> firstSaid = settings::CloseSettings(first);
    settings::SetRewriteHookForTests(nullptr);
    EXPECT_TRUE(held);
    EXPECT_EQ(firstSaid, std::nullopt);
    ASSERT_TRUE(secondSaid);
    EXPECT_NE(secondSaid->find("anderen Programm benutzt"), std::string::npos) << *secondSaid;
    const std::string expected =
        row.in ? "HideTip = 1\r\n; Meine Notiz, lang genug, um gek\xFCrzt zu werden\r\n"
               : "HideTip = 1\r\n";
    EXPECT_EQ(ReadBytes(path), expected);
  }
}

// Why a file could not be written, in words: never only a number.
TEST(FileErrorText, CommonCausesInGermanWords) {
  struct Row {
    int error;
    const char* text;  // code page 1252
  };
  const Row rows[] = {
      {ENAMETOOLONG, "der Name ist zu lang"},
      {ELOOP, "die symbolischen Verkn\xFCpfungen bilden eine Schleife"},
      {EROFS, "das Dateisystem ist schreibgesch\xFCtzt"},
      {ENOSPC, "kein Platz mehr auf dem Datentr\xE4ger"},
      {EDQUOT, "das Speicherkontingent ist ersch\xF6pft"},
      {EACCES, "keine Berechtigung"},
      {EPERM, "keine Berechtigung"},
      {ENOENT, "der Ordner fehlt"},
      {EMFILE, "zu viele Dateien sind ge\xF6" "ffnet"},
      {ENOMEM, "der Arbeitsspeicher reicht nicht aus"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.error);
    EXPECT_EQ(platform::FileErrorText(row.error), row.text);
  }
  EXPECT_EQ(platform::FileErrorText(EXFULL), "Systemfehler Nummer " + std::to_string(EXFULL));
}

// The same causes met on real paths: a name too long, a symlink loop at the name.
TEST_F(SettingsFileTest, FailuresOnRealPathsSayTheCause) {
  struct Row {
    const char* name;
    std::function<std::string()> make;  // returns the settings path
    std::string cause;                  // UTF-8
  };
  const Row rows[] = {
      {"300-character name", [this] { return Path(std::string(300, 'k')); },
       "konnte nicht angelegt werden (der Name ist zu lang)."},
      {"symlink loop at the name",
       [this] {
         fs::create_symlink(Path("loop.ini"), Path("loop.ini"));
         return Path("loop.ini");
       },
       "konnte nicht ge\xC3\xB6" "ffnet werden (die symbolischen Verkn\xC3\xBCpfungen bilden "
       "eine Schleife)."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = row.make();
    std::optional<std::string> failure;
    EXPECT_EQ(RunSession(path, {1}, &failure), kFallback);
    EXPECT_EQ(failure, "Die Einstellung wurde nicht gespeichert. Die Datei " + path + " " +
                            row.cause);
  }
}

// On a read-only filesystem the message says so, also when the settings folder could not
// be made there. Runs in a child process with a mount namespace of its own.
TEST_F(SettingsFileTest, ReadOnlyFilesystemIsNamed) {
  const std::string mountPoint = Path("ro");
  fs::create_directory(mountPoint);
  const int status = InChildProcess([&] {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", mountPoint.c_str(), "tmpfs", MS_RDONLY, nullptr) != 0) {
      ::_exit(77);
    }
    SetEnvironment("XDG_CONFIG_HOME", mountPoint + "/config");
    const std::string folder = settings::LocateSettingsFolder();
    EXPECT_EQ(folder, mountPoint + "/config/Zendravo/");
    const std::string path = settings::SettingsFilePath(folder);
    std::optional<std::string> failure;
    RunSession(path, {1}, &failure);
    EXPECT_EQ(failure, "Die Einstellung wurde nicht gespeichert. Die Datei " + path +
                           " konnte nicht angelegt werden (das Dateisystem ist "
                           "schreibgesch\xC3\xBCtzt).");
    // A file that is there is read, and the message names the filesystem too.
    if (::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT, nullptr) != 0) ::_exit(77);
    fs::create_directories(folder);
    WriteBytes(path, "HideTip=0\r\n");
    ASSERT_EQ(::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    EXPECT_EQ(RunSession(path, {1}, &failure), 0);
    EXPECT_EQ(failure, "Die Einstellung wurde nicht gespeichert. Die Datei " + path +
                           " darf nur gelesen werden (das Dateisystem ist "
                           "schreibgesch\xC3\xBCtzt).");
    EXPECT_EQ(ReadBytes(path), "HideTip=0\r\n");
  });
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot mount here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
}

// ---------------------------------------------------------------------------------------
// The settings folder

TEST_F(SettingsFileTest, FirstStartMakesTheFolderAndTheFileOnlyOnWrite) {
  const std::string base = Path("a/b/config");
  SetEnvironment("XDG_CONFIG_HOME", base);
  SetEnvironment("HOME", Path("home"));
  const std::string folder = settings::LocateSettingsFolder();
  ASSERT_EQ(folder, base + "/Zendravo/");
  EXPECT_TRUE(fs::is_directory(folder));
  for (const char* created : {"a", "a/b", "a/b/config"}) {
    SCOPED_TRACE(created);
    EXPECT_EQ(fs::status(Path(created)).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  EXPECT_FALSE(fs::exists(Path("home")));
  const std::string path = settings::SettingsFilePath(folder);
  EXPECT_EQ(path, folder + "Kerbo.ini");

  EXPECT_EQ(RunSession(path, {}), kFallback);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(RunSession(path, {1}), kFallback);
  EXPECT_EQ(ReadBytes(path), "HideTip = 1\r\n");
  EXPECT_EQ(RunSession(path, {}), 1);
}

TEST_F(SettingsFileTest, FolderFromTheEnvironment) {
  struct Row {
    const char* name;
    std::optional<std::string> xdg;   // "@" stands for a fresh folder of the row
    std::optional<std::string> home;  // likewise
    std::string folder;               // expected; "" for none
    std::function<void(const std::string&)> prepare = nullptr;  // given the row's folder
  };
  const auto linkToRoot = [](const std::string& link) {
    return [link](const std::string& rowFolder) {
      fs::create_directories(fs::path(rowFolder + link).parent_path());
      fs::create_directory_symlink("/", rowFolder + link);
    };
  };
  // A folder that is never there, so that ".." after it leads to the root once it is made.
  const std::string missing = "/settings-file-test-missing-" + std::to_string(::getpid());
  const Row rows[] = {
      {"XDG_CONFIG_HOME wins", "@/xdg", "@/home", "@/xdg/Zendravo/"},
      {"trailing slashes dropped", "@/xdg//", "@/home", "@/xdg/Zendravo/"},
      {"relative XDG_CONFIG_HOME ignored", "xdg", "@/home", "@/home/.config/Zendravo/"},
      {"empty XDG_CONFIG_HOME ignored", "", "@/home", "@/home/.config/Zendravo/"},
      {"root as XDG_CONFIG_HOME ignored", "/", "@/home", "@/home/.config/Zendravo/"},
      {"no XDG_CONFIG_HOME", std::nullopt, "@/home/", "@/home/.config/Zendravo/"},
      {"no HOME", std::nullopt, std::nullopt, ""},
      {"HOME is the root", std::nullopt, "/", ""},
      {"HOME is the root twice", "", "//", ""},
      {"relative HOME", std::nullopt, "home", ""},
      {"empty HOME", std::nullopt, "", ""},
      // The root under other names: by device and inode.
      {"HOME /tmp/..", std::nullopt, "/tmp/..", ""},
      {"XDG_CONFIG_HOME /.", "/.", "@/home", "@/home/.config/Zendravo/"},
      {"XDG_CONFIG_HOME /tmp/../.", "/tmp/../.", std::nullopt, ""},
      {"HOME a symlink to the root", std::nullopt, "@/root-link", "", linkToRoot("/root-link")},
      {"HOME/.config a symlink to the root", std::nullopt, "@/home", "",
       linkToRoot("/home/.config")},
      {"Zendravo a symlink to the root", "@/xdg", std::nullopt, "",
       linkToRoot("/xdg/Zendravo")},
      {"HOME through a missing folder and ..", std::nullopt, missing + "/..", ""},
      {"XDG_CONFIG_HOME through a missing folder and ..", missing + "/..", "@/home",
       "@/home/.config/Zendravo/"},
      {"existing folder and .. is used", "@/work/..", std::nullopt, "@/work/../Zendravo/"},
  };
  const bool rootHadFolder = fs::exists("/Zendravo") || fs::exists("/.config/Zendravo");
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string rowFolder = Path("row" + std::to_string(++number));
    const auto expand = [&rowFolder](const std::string& text) {
      return text.starts_with('@') ? rowFolder + text.substr(1) : text;
    };
    // An empty working folder shows that relative names are not created anywhere.
    const std::string work = rowFolder + "/work";
    fs::create_directories(work);
    fs::current_path(work);
    if (row.prepare) row.prepare(rowFolder);
    SetEnvironment("XDG_CONFIG_HOME", row.xdg ? std::optional(expand(*row.xdg)) : std::nullopt);
    SetEnvironment("HOME", row.home ? std::optional(expand(*row.home)) : std::nullopt);

    const std::string folder = settings::LocateSettingsFolder();
    EXPECT_EQ(folder, expand(row.folder));
    if (!folder.empty()) {
      EXPECT_TRUE(fs::is_directory(folder));
    }
    const std::string path = settings::SettingsFilePath(folder);
    EXPECT_EQ(path.empty(), folder.empty());
    EXPECT_EQ(RunSession(path, {1}), kFallback);
    if (!path.empty()) {
      EXPECT_EQ(ReadBytes(path), "HideTip = 1\r\n");
    }
    EXPECT_TRUE(fs::is_empty(work));
  }
  if (!rootHadFolder) {
    EXPECT_FALSE(fs::exists("/Zendravo"));
    EXPECT_FALSE(fs::exists("/.config/Zendravo"));
  }
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_FALSE(fs::exists("/Kerbo.ini"));
}

// Every entry below the test folder with its type, in a fixed order.
std::vector<std::pair<std::string, fs::file_type>> Tree(const std::string& folder) {
  std::vector<std::pair<std::string, fs::file_type>> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    tree.emplace_back(entry.path(), entry.symlink_status().type());
  }
  std::sort(tree.begin(), tree.end());
  return tree;
}

// With XDG_CONFIG_HOME at `base`, locating, reading and a write that is closed neither fail
// nor change anything below the test folder.
void SettingsFileTest::ExpectNothingMadeBelow(const std::string& base) {
  const auto before = Tree(m_folder);
  SetEnvironment("XDG_CONFIG_HOME", base);
  const std::string folder = settings::LocateSettingsFolder();
  EXPECT_EQ(folder, base + "/Zendravo/");
  EXPECT_EQ(RunSession(settings::SettingsFilePath(folder), {1}), kFallback);
  EXPECT_EQ(Tree(m_folder), before);
}

TEST_F(SettingsFileTest, FolderThatCannotBeMadeLeavesEverythingAsItWas) {
  {
    SCOPED_TRACE("a file named Zendravo");
    fs::create_directory(Path("cfg"));
    WriteBytes(Path("cfg/Zendravo"), "not a folder");
    ExpectNothingMadeBelow(Path("cfg"));
    EXPECT_EQ(ReadBytes(Path("cfg/Zendravo")), "not a folder");
  }
  {
    SCOPED_TRACE("base below a regular file");
    WriteBytes(Path("file"), "x");
    ExpectNothingMadeBelow(Path("file/cfg"));
  }
}

TEST_F(SettingsFileTest, ParentWithoutWritePermission) {
  fs::create_directory(Path("locked"));
  ASSERT_EQ(::chmod(Path("locked").c_str(), 0500), 0);
  AsUserBoundByFileModes([&] { ExpectNothingMadeBelow(Path("locked/cfg")); });
}

}  // namespace
