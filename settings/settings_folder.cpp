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

std::string LocateSettingsFolder() {
  const std::optional<std::string> base = os::UserSettingsBase();
  if (!base) return {};
  const std::string folder = *base + os::PathSeparator() + std::string(kFolderName);
  // A link named Zendravo may lead anywhere, the root too.
  if (os::IsFilesystemRoot(*base) || os::IsFilesystemRoot(folder)) return {};
  // Whatever is there already is left alone; whether creating works shows when the file
  // is opened.
  if (os::QueryPath(folder) == os::PathKind::Missing) {
    os::CreateFolderWithParents(*base, kBaseFolderMode);
    os::CreateFolder(folder, kFolderMode);
  }
  return folder + os::PathSeparator();
}

std::string SettingsFilePath(const std::string& folder) {
  if (folder.empty()) return {};
  return folder + std::string(kSettingsFileName);
}

}  // namespace settings
