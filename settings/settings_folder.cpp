#include "settings/settings_folder.h"

#include <optional>

#include "os/file_access.h"

namespace settings {
namespace {

constexpr std::string_view kFolderName = "Zendravo";
constexpr unsigned kBaseFolderMode = 0700;  // missing XDG base folders: private to the user
constexpr unsigned kFolderMode = 0777;      // the program's own folder: as the umask allows

// True when a component of `path` is "." or "..".
bool HasDotComponent(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(start, end - start);
    if (component == "." || component == "..") return true;
    start = end + 1;
  }
  return false;
}

// The usable base folder named by an environment variable: set, absolute and not the
// filesystem root; trailing slashes dropped. A path through "." or ".." must exist: its
// missing folders would be made one by one, and a ".." after a new folder leads back up,
// possibly to the root.
std::optional<std::string> UsableBase(const char* variable) {
  std::optional<std::string> base = os::EnvironmentValue(variable);
  if (!base || base->empty() || base->front() != '/') return std::nullopt;
  while (!base->empty() && base->back() == '/') base->pop_back();
  if (base->empty()) return std::nullopt;
  if (HasDotComponent(*base) && os::QueryPath(*base) != os::PathKind::Folder) {
    return std::nullopt;
  }
  if (os::IsFilesystemRoot(*base)) return std::nullopt;
  return base;
}

}  // namespace

std::string LocateSettingsFolder() {
  std::optional<std::string> base = UsableBase("XDG_CONFIG_HOME");
  if (!base) {
    base = UsableBase("HOME");
    if (!base) return {};
    *base += "/.config";
  }
  const std::string folder = *base + "/" + std::string(kFolderName);
  // A symlink named Zendravo may lead anywhere, the root too.
  if (os::IsFilesystemRoot(*base) || os::IsFilesystemRoot(folder)) return {};
  // Whatever is there already is left alone; whether creating works shows when the file
  // is opened.
  if (os::QueryPath(folder) == os::PathKind::Missing) {
    os::CreateFolderWithParents(*base, kBaseFolderMode);
    os::CreateFolder(folder, kFolderMode);
  }
  return folder + "/";
}

std::string SettingsFilePath(const std::string& folder) {
  if (folder.empty()) return {};
  return folder + std::string(kSettingsFileName);
}

}  // namespace settings
