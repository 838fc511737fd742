#include "settings/settings_folder.h"

#include <optional>

#include "os/file_access.h"
#include "os/user_folders.h"

namespace settings {
namespace {

constexpr std::string_view kFolderName = "Zendravo";
constexpr unsigned kBaseFolderMode = 0700;  // missing base folders: private to the user
constexpr unsigned kFolderMode = 0777;      // the program's own folder: as the umask allows

}  // namespace

std::string SettingsFolderPath() {
  const std::optional<std::string> base = os::UserSettingsBase();
  if (!base) return {};
  const std::string folder = *base + os::PathSeparator() + std::string(kFolderName);
  // A link named Zendravo may lead anywhere, the root too.
  if (os::IsFilesystemRoot(*base) || os::IsFilesystemRoot(folder)) return {};
  return folder + os::PathSeparator();
}

void MakeSettingsFolder(const std::string& folder) {
  if (folder.empty()) return;
  const std::string path = folder.substr(0, folder.size() - 1);  // without the separator
  if (os::QueryPath(path) != os::PathKind::Missing) return;
  // SettingsFolderPath's base: what comes before the separator and "Zendravo".
  const std::string base = path.substr(0, path.size() - kFolderName.size() - 1);
  os::CreateFolderWithParents(base, kBaseFolderMode);
  os::CreateFolder(path, kFolderMode);
}

std::string SettingsFilePath(const std::string& folder) {
  if (folder.empty()) return {};
  return folder + std::string(kSettingsFileName);
}

}  // namespace settings
