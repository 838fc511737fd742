#include "os/user_folders.h"

#include "os/file_access.h"
#include "win_os/path_names.h"

namespace os {

using namespace encoding::literals;

// %APPDATA% in its full form ("." and ".." resolved, so that making its missing folders one
// by one never climbs back up), without separators at its end. Only an absolute value
// counts, a drive path or a share: a path relative to the current folder or drive would put
// the settings wherever the program happens to be started. A root never counts: the
// settings folder would stand at the top of a drive or share.
std::optional<std::string> UserSettingsBase() {
  const std::optional<std::string> value = EnvironmentValue("APPDATA");
  if (!value || win_os::RootLength(*value) == 0 || IsFilesystemRoot(*value)) return std::nullopt;
  std::optional<std::string> base = win_os::FullPath(*value);
  if (!base || win_os::IsRootSpelling(*base)) return std::nullopt;
  while (win_os::IsPathSeparator(base->back())) base->pop_back();
  return base;
}

encoding::Cp1252String MissingSettingsBaseReason() {
  return "APPDATA nicht gesetzt oder nicht verwendbar ist"_cp1252;
}

char PathSeparator() { return '\\'; }

}  // namespace os
