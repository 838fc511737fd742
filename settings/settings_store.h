#pragma once

#include <optional>
#include <string>

#include "settings/settings_file.h"

// Storing the written values into the settings file, all or nothing.
namespace settings {

// Writes the values written into `userSettings` into the file now at its path, as CloseSettings
// describes. Nothing when they were stored; else the line for stderr (UTF-8) saying why not.
std::optional<std::string> StoreSettings(Settings& userSettings);

// For tests: called during every rewrite after the new text is written and before the
// file is cut to its length, with the lock held. Nothing by default.
void SetRewriteHookForTests(void (*hook)());

}  // namespace settings
