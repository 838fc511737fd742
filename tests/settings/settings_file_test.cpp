// Settings files in and bytes out: what is read, what is written, and in which file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "os/file_access.h"
#include "settings/settings_file.h"
#include "tests/settings/settings_support.h"

namespace settings_test {
namespace {

// Seconds a test may take before a blocking open or read counts as a hang.
constexpr unsigned kHangSeconds = 20;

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
      // Notepad's "Unicode": read, and rewritten in UTF-16 from the mark to the end.
      {"UTF-16 file, value 1", "\xFF\xFEH\0i\0" "d\0" "e\0T\0i\0p\0=\0" "1\0\r\0\n\0"s, {}, 1,
       "\xFF\xFEH\0i\0" "d\0" "e\0T\0i\0p\0=\0" "1\0\r\0\n\0"s},
      {"UTF-16 file, tick", "\xFF\xFEH\0i\0" "d\0" "e\0T\0i\0p\0=\0" "0\0"s, {1}, 0,
       "\xFF\xFEH\0i\0" "d\0" "e\0T\0i\0p\0 \0=\0 \0" "1\0\r\0\n\0"s},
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
  settings::SettingsFile userSettings(path);
  EXPECT_EQ(userSettings.Content().entries.size(), 5u);
  userSettings.CloseSettings();
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(ReadBytes(path), kOddFile);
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

// Opening again closes what was open, and hands back what that close said.
TEST_F(SettingsFileTest, OpeningAgainClosesAndWritesThePreviousFile) {
  settings::SettingsFile userSettings(Path("a.ini"));
  userSettings.WriteSettingInt(settings::kHideTipKey, 1);
  EXPECT_EQ(userSettings.OpenSettings(Path("b.ini")), std::nullopt);
  EXPECT_EQ(ReadBytes(Path("a.ini")), "HideTip = 1\r\n");
  EXPECT_FALSE(userSettings.IsModified());
  EXPECT_EQ(userSettings.Path(), Path("b.ini"));
  userSettings.CloseSettings();
  EXPECT_FALSE(userSettings.IsOpen());
  EXPECT_EQ(ReadBytes(Path("b.ini")), std::nullopt);

  // A close that could not store its value says so to whoever opens again.
  WriteBytes(Path("c.ini"), "HideTip=0");
  settings::SettingsFile holder(Path("c.ini"));
  settings::SettingsFile second(Path("c.ini"));
  second.WriteSettingInt(settings::kHideTipKey, 1);
  EXPECT_EQ(second.OpenSettings(Path("b.ini")),
            "Die Einstellung wurde nicht gespeichert. Die Datei " + Path("c.ini") +
                " wird gerade von einem anderen Programm benutzt (etwa einem zweiten "
                "Grafikkarten-Benchmark) und bleibt unver\xC3\xA4ndert.");
  EXPECT_EQ(second.Path(), Path("b.ini"));
}

// Settings that end without CloseSettings store nothing and let go of the file: only the
// flow's close stores a value, and it says on stderr when that failed.
TEST_F(SettingsFileTest, NothingIsWrittenWithoutClose) {
  {
    settings::SettingsFile userSettings(Path("Kerbo.ini"));
    userSettings.WriteSettingInt(settings::kHideTipKey, 1);
  }
  EXPECT_FALSE(fs::exists(Path("Kerbo.ini")));
}

TEST_F(SettingsFileTest, ReadOnlyFileIsReadButNotWritten) {
  const std::string path = Path("Kerbo.ini");
  WriteBytes(path, "HideTip=1\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  AsUserBoundByFileModes([&] {
    settings::SettingsFile userSettings(path);
    EXPECT_TRUE(userSettings.IsReadOnly());
    EXPECT_EQ(userSettings.ReadSettingInt(settings::kHideTipKey, kFallback), 1);
    userSettings.WriteSettingInt(settings::kHideTipKey, 0);
    const std::optional<std::string> failure = userSettings.CloseSettings();
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "Die Einstellung wurde nicht gespeichert. Die Datei " + path +
                            " ist schreibgesch\xC3\xBCtzt.");
    EXPECT_EQ(ReadBytes(path), "HideTip=1\r\n");
  });
}

// A settings folder that could not be made, in a folder the user may not write, is said to be
// so: "keine Berechtigung", not "der Ordner fehlt".
TEST_F(SettingsFileTest, AMissingFolderInAFolderNobodyMayWriteIsNoPermission) {
  const std::string locked = Path("locked");
  ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
  const std::string path = locked + "/Zendravo/Kerbo.ini";
  AsUserBoundByFileModes([&] {
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    for (const auto open : {&os::File::CreateNew, &os::File::CreateReadWrite}) {
      const os::File file = open(path);
      EXPECT_FALSE(file.IsOpen());
      EXPECT_EQ(file.LastError(), EACCES);
    }
    settings::SettingsFile userSettings(path);
    userSettings.WriteSettingInt(settings::kHideTipKey, 1);
    const std::optional<std::string> failure = userSettings.CloseSettings();
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("(keine Berechtigung)"), std::string::npos) << *failure;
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
    settings::SettingsFile userSettings(path);
    EXPECT_FALSE(userSettings.HasFile());
    EXPECT_EQ(userSettings.ReadSettingInt(settings::kHideTipKey, kFallback), kFallback);
    userSettings.WriteSettingInt(settings::kHideTipKey, 1);
    userSettings.CloseSettings();
    ::alarm(0);
    EXPECT_EQ(fs::symlink_status(path).type(), kind);
    if (reader >= 0) {
      char byte;
      EXPECT_LE(::read(reader, &byte, 1), 0);
      ::close(reader);
    }
  }
}


}  // namespace
}  // namespace settings_test
