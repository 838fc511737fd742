// The file at the settings path when the settings are closed: a replaced or removed file,
// a second instance, and why a file could not be written.

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "os/file_access.h"
#include "settings/file_error_text.h"
#include "settings/settings_file.h"
#include "settings/settings_folder.h"
#include "tests/settings/settings_support.h"

namespace settings_test {
namespace {

using namespace encoding::literals;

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
    settings::SettingsFile userSettings(path);
    userSettings.WriteSettingInt(settings::kHideTipKey, 1);
    row.change(path);
    const std::optional<std::string> failure = userSettings.CloseSettings();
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
  settings::SettingsFile first(path);
  settings::SettingsFile second(path);
  EXPECT_EQ(second.ReadSettingInt(settings::kHideTipKey, kFallback), 0);
  second.WriteSettingInt(settings::kHideTipKey, 1);
  EXPECT_EQ(second.CloseSettings(),
            "Die Einstellung wurde nicht gespeichert. Die Datei " + path +
                " wird gerade von einem anderen Programm benutzt (etwa einem zweiten "
                "Grafikkarten-Benchmark) und bleibt unver\xC3\xA4ndert.");
  EXPECT_EQ(ReadBytes(path), "HideTip=0\r\n");
  first.WriteSettingInt(settings::kHideTipKey, 1);
  EXPECT_EQ(first.CloseSettings(), std::nullopt);
  EXPECT_EQ(ReadBytes(path), "HideTip = 1\r\n");
  // Closed, the lock is gone.
  EXPECT_EQ(RunSession(path, {0}), 1);
  EXPECT_EQ(ReadBytes(path), "HideTip = 0\r\n");
}

// What runs while the rewrite is held: another instance's whole session or its close.
std::function<void()> g_whileHeld;
// The text the held rewrite writes begins with this.
constexpr std::string_view kHeldText = "HideTip = 1";

}  // namespace
}  // namespace settings_test

// The store writes the new text over the file from offset 0 in one write, after any room
// for a longer text was taken (line breaks, also from offset 0 into an empty file), and
// cuts the file after it. This test program is linked with --wrap=pwrite (and pwrite64):
// each write goes through here, and right after the write of the text at offset 0, with
// the lock held and before the cut, g_whileHeld runs once.
extern "C" ssize_t __real_pwrite(int fd, const void* bytes, size_t count, off_t offset);
extern "C" ssize_t __real_pwrite64(int fd, const void* bytes, size_t count, off64_t offset);

namespace {

void AfterWrite(ssize_t put, const void* bytes, off64_t offset) {
  const std::string_view text(static_cast<const char*>(bytes),
                              put > 0 ? static_cast<std::size_t>(put) : 0);
  if (offset != 0 || !text.starts_with(settings_test::kHeldText)) return;
  const std::function<void()> once = std::exchange(settings_test::g_whileHeld, nullptr);
  if (once) once();
}

}  // namespace

extern "C" ssize_t __wrap_pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  const ssize_t put = __real_pwrite(fd, bytes, count, offset);
  AfterWrite(put, bytes, offset);
  return put;
}

extern "C" ssize_t __wrap_pwrite64(int fd, const void* bytes, size_t count, off64_t offset) {
  const ssize_t put = __real_pwrite64(fd, bytes, count, offset);
  AfterWrite(put, bytes, offset);
  return put;
}

namespace settings_test {
namespace {

// One rewrite is held between its write and its cut (the pwrite wrapper above) while a second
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
    settings::SettingsFile first(path);
    first.WriteSettingInt(settings::kHideTipKey, 1);
    settings::SettingsFile second;
    if (row.secondOpensFirst) (void)second.OpenSettings(path);
    std::optional<std::string> secondSaid;
    bool held = false;
    g_whileHeld = [&] {
      held = true;
      if (!row.secondOpensFirst) (void)second.OpenSettings(path);
      second.WriteSettingInt(settings::kHideTipKey, 7);
      secondSaid = second.CloseSettings();
    };
    const std::optional<std::string> firstSaid = first.CloseSettings();
    g_whileHeld = nullptr;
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
    encoding::Cp1252View text;
  };
  const Row rows[] = {
      {ENAMETOOLONG, "der Name ist zu lang"_cp1252},
      {ELOOP, "die symbolischen Verknüpfungen bilden eine Schleife"_cp1252},
      {EROFS, "der Datenträger ist schreibgeschützt"_cp1252},
      {ENOSPC, "kein Platz mehr auf dem Datenträger"_cp1252},
      {EDQUOT, "das Speicherkontingent ist erschöpft"_cp1252},
      {EACCES, "keine Berechtigung"_cp1252},
      {EPERM, "keine Berechtigung"_cp1252},
      {ENOENT, "der Ordner fehlt"_cp1252},
      {EMFILE, "zu viele Dateien sind geöffnet"_cp1252},
      {ENOMEM, "der Arbeitsspeicher reicht nicht aus"_cp1252},
      {ETXTBSY, "die Datei wird gerade von einem anderen Programm benutzt"_cp1252},
      {EILSEQ, "der Name ist ungültig"_cp1252},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.error);
    EXPECT_EQ(settings::FileErrorText(row.error), row.text);
  }
  EXPECT_EQ(settings::FileErrorText(EXFULL).Bytes(),
            "Systemfehler Nummer " + std::to_string(EXFULL));
  EXPECT_EQ(settings::FileErrorText(os::kSystemErrorBase + 1234),
            "Fehlercode 1234 des Betriebssystems"_cp1252);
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
    const std::string folder = settings::SettingsFolderPath();
    settings::MakeSettingsFolder(folder);
    EXPECT_EQ(folder, mountPoint + "/config/Zendravo/");
    const std::string path = settings::SettingsFilePath(folder);
    std::optional<std::string> failure;
    RunSession(path, {1}, &failure);
    EXPECT_EQ(failure, "Die Einstellung wurde nicht gespeichert. Die Datei " + path +
                           " konnte nicht angelegt werden (der Datentr\xC3\xA4ger ist "
                           "schreibgesch\xC3\xBCtzt).");
    // A file that is there is read, and the message names the filesystem too.
    if (::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT, nullptr) != 0) ::_exit(77);
    fs::create_directories(folder);
    WriteBytes(path, "HideTip=0\r\n");
    ASSERT_EQ(::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    EXPECT_EQ(RunSession(path, {1}, &failure), 0);
    EXPECT_EQ(failure, "Die Einstellung wurde nicht gespeichert. Die Datei " + path +
                           " ist schreibgesch\xC3\xBCtzt (der Datentr\xC3\xA4ger ist "
                           "schreibgesch\xC3\xBCtzt).");
    EXPECT_EQ(ReadBytes(path), "HideTip=0\r\n");
  });
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot mount here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
}

}  // namespace
}  // namespace settings_test
