// The shared settings room on Windows' files: the program's sessions against Kerbo.ini under
// %APPDATA%, a second instance that finds the file held, and files the program only reads.
#include "settings/settings_file.h"

#include <string>
#include <vector>

#include "os/file_access.h"
#include "settings/settings_folder.h"
#include "tests/win_os/win_test_support.h"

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
  EXPECT_EQ(probe.output, "0 " + std::to_string(static_cast<int>(settings::ReadOnlyCause::Locked)) +
                              "\nDie Einstellung wurde nicht gespeichert. Die Datei " + m_path +
                              kLocked + "\n");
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
                      " darf nur gelesen werden.");
  EXPECT_EQ(ReadBytes(m_path), bytes);
}

TEST_F(SettingsOnWindows, AUtf8MarkedFileKeepsItsMark) {
  ASSERT_TRUE(WriteBytes(m_path, "\xEF\xBB\xBFhidetip=0\n[Gruppe]\nx=1"));
  EXPECT_EQ(Session(m_path, {1}), 0);
  EXPECT_EQ(ReadBytes(m_path), "\xEF\xBB\xBF\r\nHideTip = 1\r\n[Gruppe]\r\nx = 1\r\n");
  EXPECT_EQ(Session(m_path, {}), 1);
}

// Messages are UTF-8, and a path in them too, whatever code page the system names it in.
TEST_F(SettingsOnWindows, APathWithUmlautsIsUtf8InTheMessage) {
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
  const ScopedVariable appData("APPDATA", Path("J\xFCrgen"));
  const std::string folder = settings::SettingsFolderPath();
  settings::MakeSettingsFolder(folder);
  const std::string path = settings::SettingsFilePath(folder);
  ASSERT_EQ(path, Path("J\xFCrgen\\Zendravo\\Kerbo.ini"));
  // Wine names files in the Unix locale's encoding; without UTF-8 there is no "\xFC".
  if (os::QueryPath(Path("J\xFCrgen\\Zendravo")) != os::PathKind::Folder) {
    GTEST_SKIP() << "no such file name here";
  }
  // A file over 64 KiB is only read; the tick is not stored, and the message says so.
  ASSERT_TRUE(WriteBytes(path, "HideTip = 0\r\n" + std::string(64 * 1024, ';')));
  std::optional<std::string> said;
  Session(path, {1}, &said);
  ASSERT_TRUE(said.has_value());
  EXPECT_NE(said->find("\\J\xC3\xBCrgen\\Zendravo\\Kerbo.ini ist gr\xC3\xB6\xC3\x9F" "er als"),
            std::string::npos)
      << *said;
}

}  // namespace
}  // namespace win_os_test
