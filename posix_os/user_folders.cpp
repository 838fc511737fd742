#include "os/user_folders.h"

#include <string_view>

#include "os/file_access.h"

namespace os {

using namespace encoding::literals;
namespace {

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
  std::optional<std::string> base = EnvironmentValue(variable);
  if (!base || base->empty() || base->front() != '/') return std::nullopt;
  while (!base->empty() && base->back() == '/') base->pop_back();
  if (base->empty()) return std::nullopt;
  if (HasDotComponent(*base) && QueryPath(*base) != PathKind::Folder) return std::nullopt;
  if (IsFilesystemRoot(*base)) return std::nullopt;
  return base;
}

}  // namespace

std::optional<std::string> UserSettingsBase() {
  if (std::optional<std::string> base = UsableBase("XDG_CONFIG_HOME")) return base;
  std::optional<std::string> home = UsableBase("HOME");
  if (!home) return std::nullopt;
  return *home + "/.config";
}

encoding::Cp1252String MissingSettingsBaseReason() {
  return "weder XDG_CONFIG_HOME noch HOME verwendbar ist"_cp1252;
}

char PathSeparator() { return '/'; }

}  // namespace os
