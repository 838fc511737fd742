#pragma once

#include <optional>
#include <string>

#include "encoding/cp1252_text.h"

// Where a user's files belong, as each platform names them.
namespace os {

// The folder that holds programs' per-user settings folders, absolute and without a
// trailing separator: from posix_os/ $XDG_CONFIG_HOME, else $HOME/.config; from win_os/
// %APPDATA%.
// Nothing when the environment names no usable one; the filesystem root never counts.
std::optional<std::string> UserSettingsBase();

// Why there is no settings base, as the end of the German sentence "Es gibt keinen
// Einstellungsordner, weil ...", e.g. "weder XDG_CONFIG_HOME noch HOME
// verwendbar ist".
encoding::Cp1252String MissingSettingsBaseReason();

// The character between the levels of a path: '/' in posix_os/, '\\' in win_os/.
char PathSeparator();

}  // namespace os
