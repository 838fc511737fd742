// The shared settings room on Windows' files: the program's sessions against Kerbo.ini under
// %APPDATA%, a second instance that finds the file held, and files the program only reads.
#include "settings/settings_file.h"

#include <string>
#include <vector>

#include "os/file_access.h"
#include "os/user_folders.h"
#include "settings/settings_folder.h"
#include "tests/win_os/win_test_support.h"
#include "win_os/text_conversion.h"

namespace win_os_test {
namespace {

constexpr const char* kLocked =
    " wird gerade von einem anderen Programm benutzt (etwa einem zweiten Grafikkarten-Benchmark) "
    "und bleibt unver\xC3\xA4ndert.";

// One start of the program against the file: open, read HideTip, tick or untick as given,
// close. Returns the value read; `said` gets what closing said.
std::int32_t Session(const std::string& path, const std::vector<int>& ticks,
                     std::optional<std::string>* said = nullptr) {
  settings::SettingsFile userSettings(path);
  const std::int32_t value = userSettings.ReadSettingInt(settings::kHideTipKey, -99);
  for (const int tick : ticks) userSettings.WriteSettingInt(settings::kHideTipKey, tick);
  std::optional<std::string> failure = userSettings.CloseSettings();
  if (said != nullptr) *said = std::move(failure);
  return value;
}

class SettingsOnWindows : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    m_appData.emplace("APPDATA", Path("Roaming"));
    ASSERT_TRUE(CreateDirectoryA(Path("Roaming").c_str(), nullptr));
    const std::string folder = settings::SettingsFolderPath();
    settings::MakeSettingsFolder(folder);
    m_path = settings::SettingsFilePath(folder);
  }
  void TearDown() override {
    m_appData.reset();
    TempFolderTest::TearDown();
  }

  std::optional<ScopedVariable> m_appData;
  std::string m_path;  // %APPDATA%\Zendravo\Kerbo.ini
};

TEST_F(SettingsOnWindows, FirstStartThenATickStoresThirteenOctets) {
  EXPECT_EQ(m_path, Path("Roaming\\Zendravo\\Kerbo.ini"));
  EXPECT_EQ(os::QueryPath(Path("Roaming\\Zendravo")), os::PathKind::Folder);
  EXPECT_EQ(Session(m_path, {}), -99);
  EXPECT_EQ(ReadBytes(m_path), std::nullopt) << "an untouched box writes nothing";
  std::optional<std::string> said;
  EXPECT_EQ(Session(m_path, {1}, &said), -99);
  EXPECT_EQ(said, std::nullopt);
  EXPECT_EQ(ReadBytes(m_path), "HideTip = 1\r\n");
  EXPECT_EQ(ReadBytes(m_path)->size(), 13u);
  EXPECT_EQ(Session(m_path, {}), 1) << "the next start skips the hint";
  EXPECT_EQ(Session(m_path, {0, 1, 0}), 1);
  EXPECT_EQ(ReadBytes(m_path), "HideTip = 0\r\n");
}

// While one instance has the file open, a second one reads it, and its tick is not stored:
// the outcome and message of a file another program holds, not of a read-only one.
TEST_F(SettingsOnWindows, ASecondInstanceFindsTheFileLocked) {
  ASSERT_TRUE(WriteBytes(m_path, "HideTip = 0\r\n"));
  settings::SettingsFile first(m_path);
  ASSERT_FALSE(first.IsReadOnly());

  settings::SettingsFile second(m_path);
  EXPECT_TRUE(second.IsReadOnly());
  EXPECT_EQ(second.WhyReadOnly(), settings::ReadOnlyCause::Locked);
  EXPECT_EQ(second.ReadSettingInt(settings::kHideTipKey, -99), 0);
  second.WriteSettingInt(settings::kHideTipKey, 1);
  EXPECT_EQ(second.CloseSettings(),
            "Die Einstellung wurde nicht gespeichert. Die Datei " + m_path + kLocked);

  // The same from another process: a second program started meanwhile.
  const ProbeResult probe = RunProbe("session \"" + m_path + "\" 1", ProbeStreams::Pipes, m_folder);
  EXPECT_EQ(probe.exitCode, 0u);
  // A pipe gets its lines ended as Windows' text files end them.
  EXPECT_EQ(probe.output, "0 " + std::to_string(static_cast<int>(settings::ReadOnlyCause::Locked)) +
                              "\r\nDie Einstellung wurde nicht gespeichert. Die Datei " + m_path +
                              kLocked + "\r\n");
  EXPECT_EQ(ReadBytes(m_path), "HideTip = 0\r\n");

  first.WriteSettingInt(settings::kHideTipKey, 1);
  EXPECT_EQ(first.CloseSettings(), std::nullopt);
  EXPECT_EQ(ReadBytes(m_path), "HideTip = 1\r\n");
}

// A second instance that found no file at its start, and whose tick comes while the first
// one has created and holds the file.
TEST_F(SettingsOnWindows, ATickIntoAFileCreatedAndHeldMeanwhileIsLocked) {
  settings::SettingsFile late(m_path);
  settings::SettingsFile first(m_path);
  first.WriteSettingInt(settings::kHideTipKey, 0);
  (void)first.OpenSettings(m_path);  // closed, then held from here on
  late.WriteSettingInt(settings::kHideTipKey, 1);
  EXPECT_EQ(late.CloseSettings(),
            "Die Einstellung wurde nicht gespeichert. Die Datei " + m_path + kLocked);
  first.CloseSettings();
  EXPECT_EQ(ReadBytes(m_path), "HideTip = 0\r\n");
}

TEST_F(SettingsOnWindows, AReadOnlyFileKeepsItsBytes) {
  const std::string bytes = ";Kommentar\r\n\r\nhidetip=0  \n";
  ASSERT_TRUE(WriteBytes(m_path, bytes));
  ASSERT_TRUE(SetFileAttributesA(m_path.c_str(), FILE_ATTRIBUTE_READONLY));
  if (!ReadOnlyIsEnforced(m_path)) GTEST_SKIP() << "read-only files can be written here";
  std::optional<std::string> said;
  EXPECT_EQ(Session(m_path, {1}, &said), 0);
  EXPECT_EQ(said, "Die Einstellung wurde nicht gespeichert. Die Datei " + m_path +
                      " ist schreibgesch\xC3\xBCtzt.");
  EXPECT_EQ(ReadBytes(m_path), bytes);
}

TEST_F(SettingsOnWindows, AUtf8MarkedFileKeepsItsMark) {
  ASSERT_TRUE(WriteBytes(m_path, "\xEF\xBB\xBFhidetip=0\n[Gruppe]\nx=1"));
  EXPECT_EQ(Session(m_path, {1}), 0);
  EXPECT_EQ(ReadBytes(m_path), "\xEF\xBB\xBF\r\nHideTip = 1\r\n[Gruppe]\r\nx = 1\r\n");
  EXPECT_EQ(Session(m_path, {}), 1);
}

// A user name as code points, and in the two encodings the program meets it in: UTF-16 for
// the system, UTF-8 inside the program and in its messages. Built here by hand, apart from
// the program's own conversions.
struct UserName {
  const char* language;
  std::u32string codePoints;

  std::wstring Utf16() const {
    std::wstring text;
    for (const char32_t c : codePoints) {
      if (c < 0x10000) {
        text += static_cast<wchar_t>(c);
      } else {
        text += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
        text += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      }
    }
    return text;
  }
  std::string Utf8() const {
    constexpr unsigned char kLead[] = {0x00, 0xC0, 0xE0, 0xF0};  // by the count of octets after it
    std::string text;
    for (const char32_t c : codePoints) {
      const int after = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
      text += static_cast<char>(kLead[after] | (c >> (6 * after)));
      for (int i = after - 1; i >= 0; --i) {
        text += static_cast<char>(0x80 | ((c >> (6 * i)) & 0x3F));
      }
    }
    return text;
  }
};

// Users whose names the ANSI code page cannot spell (the A functions made them "Lukasz" and
// "????"), one beyond the Basic Multilingual Plane, and one it can: the settings folder is
// made under exactly that name, the tick is stored there and found at the next start, and a
// message names the path in UTF-8.
TEST_F(SettingsOnWindows, EveryUserNameKeepsItsSettings) {
  const UserName names[] = {
      {"Polish", {0x141, 'u', 'k', 'a', 's', 'z'}},
      {"Cyrillic", {0x42E, 0x440, 0x438, 0x439}},
      {"Greek", {0x3A3, 0x3BF, 0x3C6, 0x3AF, 0x3B1}},
      {"Japanese", {0x592A, 0x90CE}},
      {"beyond the BMP", {'E', 'm', 'o', 'j', 'i', 0x1F600}},
      {"German", {'J', 0xFC, 'r', 'g', 'e', 'n'}},
  };
  for (const UserName& name : names) {
    SCOPED_TRACE(name.language);
    const std::wstring roaming = win_os::Utf8ToUtf16(m_folder) + L"\\" + name.Utf16();
    // Wine spells a file's name in the Unix locale's encoding; without UTF-8 it has none.
    if (!CreateDirectoryW(roaming.c_str(), nullptr)) {
      GTEST_SKIP() << "no such folder name here (error " << GetLastError()
                   << "): run with a UTF-8 locale";
    }
    const ScopedVariable appData("APPDATA", Path(name.Utf8()));
    const std::string folder = settings::SettingsFolderPath();
    ASSERT_EQ(folder, Path(name.Utf8() + "\\Zendravo\\"));
    settings::MakeSettingsFolder(folder);
    const std::string path = settings::SettingsFilePath(folder);
    std::optional<std::string> said;
    EXPECT_EQ(Session(path, {1}, &said), -99);
    EXPECT_EQ(said, std::nullopt);
    EXPECT_NE(GetFileAttributesW((roaming + L"\\Zendravo\\Kerbo.ini").c_str()),
              INVALID_FILE_ATTRIBUTES)
        << "not stored under the user's own name";
    EXPECT_EQ(ReadBytes(path), "HideTip = 1\r\n");
    EXPECT_EQ(Session(path, {}), 1) << "the next start finds the tick";

    // A file over 64 KiB is only read; the tick is not stored, and the message says so.
    ASSERT_TRUE(WriteBytes(path, "HideTip = 0\r\n" + std::string(64 * 1024, ';')));
    Session(path, {1}, &said);
    EXPECT_EQ(said, "Die Einstellung wurde nicht gespeichert. Die Datei " + m_folder + "\\" +
                        name.Utf8() + "\\Zendravo\\Kerbo.ini ist gr\xC3\xB6\xC3\x9F" "er als "
                        "64 KiB und wird deshalb nur gelesen.");
  }
}

// An APPDATA that UTF-8 cannot carry (half of a surrogate pair) names no folder: taken as
// it would be, it would put the settings under a name with U+FFFD in place of the half.
TEST_F(SettingsOnWindows, AnAppDataWithAHalfCharacterIsNotUsed) {
  const std::wstring broken = win_os::Utf8ToUtf16(m_folder) + L"\\Emoji" + wchar_t(0xD83D);
  ASSERT_TRUE(SetEnvironmentVariableW(L"APPDATA", broken.c_str()));
  EXPECT_EQ(os::UserSettingsBase(), std::nullopt);
  EXPECT_EQ(settings::SettingsFolderPath(), "");
}

}  // namespace
}  // namespace win_os_test
