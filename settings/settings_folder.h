#pragma once

#include <string>
#include <string_view>

// Where the settings file lives.
namespace settings {

inline constexpr std::string_view kSettingsFileName = "Kerbo.ini";

// The folder that holds the settings file, ending in the path separator: "Zendravo" inside
// the user's settings base (os::UserSettingsBase: $XDG_CONFIG_HOME or $HOME/.config on
// POSIX, %APPDATA% on Windows). It and any missing parents are created when nothing of that
// name exists. Empty when there is no usable base; the filesystem root never counts as one.
std::string LocateSettingsFolder();
// SettingsFolder + "Kerbo.ini", or empty for an empty folder (nothing to open or create).
std::string SettingsFilePath(const std::string& folder);

}  // namespace settings
