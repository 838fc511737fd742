// Where the settings live on Windows: %APPDATA%, only when it names a usable folder.
#include "os/user_folders.h"

#include <string>

#include "os/file_access.h"
#include "settings/settings_file.h"
#include "settings/settings_folder.h"
#include "tests/win_os/win_test_support.h"

namespace win_os_test {
namespace {

using UserFolders = TempFolderTest;

TEST_F(UserFolders, SettingsBaseFromAppData) {
  constexpr const char* kUnset = "(unset)";
  struct Row {
    const char* name;
    std::string appData;  // or kUnset
    std::optional<std::string> base;
  };
  const std::string roaming = Path("Roaming");
  const Row rows[] = {
      {"unset", kUnset, std::nullopt},
      {"empty", "", std::nullopt},
      {"relative", "AppData\\Roaming", std::nullopt},
      {"on the current drive", "\\Daten\\AppData", std::nullopt},
      {"relative to a drive's current folder", "C:Roaming", std::nullopt},
      {"a drive root", "C:\\", std::nullopt},
      {"a drive root with a slash", "C:/", std::nullopt},
      {"a drive root through ..", "C:\\windows\\..", std::nullopt},
      {"a share root", "\\\\server\\share\\", std::nullopt},
      {"a folder", roaming, roaming},
      {"trailing backslashes dropped", roaming + "\\\\", roaming},
      {"slashes made backslashes", m_folder + "/Roaming/", roaming},
      {"a missing folder through ..", m_folder + "\\neu\\..\\Roaming", roaming},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ScopedVariable appData(
        "APPDATA", row.appData == kUnset ? std::nullopt : std::optional<std::string>(row.appData));
    EXPECT_EQ(os::UserSettingsBase(), row.base);
  }
  EXPECT_EQ(os::PathSeparator(), '\\');
}

TEST_F(UserFolders, SettingsFolderInsideAppDataIsMadeWithItsParents) {
  const ScopedVariable appData("APPDATA", Path("Benutzer\\AppData\\Roaming"));
  const std::string folder = settings::SettingsFolderPath();
  EXPECT_EQ(folder, Path("Benutzer\\AppData\\Roaming\\Zendravo\\"));
  EXPECT_EQ(os::QueryPath(Path("Benutzer")), os::PathKind::Missing) << "only looked for";
  settings::MakeSettingsFolder(folder);
  EXPECT_EQ(os::QueryPath(folder), os::PathKind::Folder);
  EXPECT_EQ(settings::SettingsFilePath(folder), folder + "Kerbo.ini");
  settings::MakeSettingsFolder(folder);
  EXPECT_EQ(settings::SettingsFolderPath(), folder) << "an existing folder is kept";
  EXPECT_EQ(os::QueryPath(folder), os::PathKind::Folder);
}

// Without a usable APPDATA nothing is made anywhere, the root of a drive least of all, and a
// tick says why it was not stored.
TEST_F(UserFolders, NoUsableAppDataMeansNoSettingsFolder) {
  for (const char* value : {static_cast<const char*>(nullptr), "C:\\", "Roaming"}) {
    SCOPED_TRACE(value != nullptr ? value : "(unset)");
    const ScopedVariable appData(
        "APPDATA", value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    const std::string folder = settings::SettingsFolderPath();
    settings::MakeSettingsFolder(folder);
    EXPECT_EQ(folder, "");
    EXPECT_EQ(os::QueryPath("C:\\Zendravo"), os::PathKind::Missing);
    EXPECT_EQ(os::QueryPath("Zendravo"), os::PathKind::Missing);
    settings::SettingsFile userSettings(settings::SettingsFilePath(""));
    EXPECT_EQ(userSettings.ReadSettingInt(settings::kHideTipKey, 0), 0);
    userSettings.WriteSettingInt(settings::kHideTipKey, 1);
    EXPECT_EQ(userSettings.CloseSettings(),
              "Die Einstellung wurde nicht gespeichert. Es gibt keinen Einstellungsordner, weil "
              "APPDATA nicht gesetzt oder nicht verwendbar ist.");
  }
}

}  // namespace
}  // namespace win_os_test
