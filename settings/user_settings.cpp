#include "settings/user_settings.h"

#include "settings/settings_file.h"
#include "settings/settings_folder.h"

namespace settings {

void UserSettings::SetUpSettingsFolder() {
  m_folder = SettingsFolderPath();
  MakeSettingsFolder(m_folder);
}

std::unique_ptr<Settings> UserSettings::OpenSettings() {
  return std::make_unique<SettingsFile>(SettingsFilePath(m_folder));
}

}  // namespace settings
