#pragma once

#include <string>
#include <string_view>

// Where the settings file lives.
namespace settings {

inline constexpr std::string_view kSettingsFileName = "Kerbo.ini";

// The folder that holds the settings file, ending in the path separator: "Zendravo" inside
// the user's settings base (os::UserSettingsBase: $XDG_CONFIG_HOME or $HOME/.config from
// posix_os/, %APPDATA% from win_os/). Empty when there is no usable base; the filesystem root
// never counts as one, nor a Zendravo that leads to it. Only looks: nothing is made.
std::string SettingsFolderPath();
// Makes `folder` (as SettingsFolderPath gives it) and any missing parents when nothing of
// that name exists; the parents are made private to the user. Whatever is there already is
// left alone, and whether making it worked shows when the file is opened. Nothing for an
// empty folder.
void MakeSettingsFolder(const std::string& folder);
// `folder` + "Kerbo.ini", or empty for an empty folder (nothing to open or create).
std::string SettingsFilePath(const std::string& folder);

}  // namespace settings
