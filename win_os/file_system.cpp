// The environment and the folder side of os/file_access.h on Windows: what a path names,
// whether it is a root, making folders, removing a file. Names and values are UTF-8 here and
// UTF-16 for the system (the W functions), so that every user name can be spelled.
#include "os/file_access.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "win_os/path_names.h"
#include "win_os/text_conversion.h"
#include "win_os/unique_handle.h"

namespace os {
namespace {

// The path the handle's file or folder has after every link and junction is followed,
// "\\?\C:\..." or "\\?\UNC\server\share\..."; nothing when the system cannot tell.
std::optional<std::string> FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 3; ++attempt) {
    const DWORD length = GetFinalPathNameByHandleW(handle, path.data(),
                                                   static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return win_os::PathFromWide(path);
    }
    path.resize(length + 1);
  }
  return std::nullopt;
}

}  // namespace

// A value that UTF-8 cannot carry (a lone surrogate) counts as not set: any path made of it
// would name another folder.
std::optional<std::string> EnvironmentValue(const char* name) {
  const std::optional<std::wstring> wideName = win_os::WidePath(name);
  if (!wideName) return std::nullopt;
  std::wstring value(256, L'\0');
  for (int attempt = 0; attempt < 3; ++attempt) {
    // An empty value and a missing variable both give 0; only the error tells them apart.
    SetLastError(ERROR_SUCCESS);
    const DWORD length =
        GetEnvironmentVariableW(wideName->c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < value.size()) {
      value.resize(length);
      return win_os::PathFromWide(value);
    }
    value.resize(length);  // the size needed, with its terminating NUL
  }
  return std::nullopt;
}

PathKind QueryPath(const std::string& path) {
  const std::optional<std::wstring> wide = win_os::SystemPath(path);
  const DWORD attributes = wide ? GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder : PathKind::Other;
  }
  // Denied access, a sharing conflict or an unreachable share say nothing about what is
  // there: treat it as taken.
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
      return PathKind::Missing;
    default:
      return PathKind::Other;
  }
}

bool IsFilesystemRoot(const std::string& path) {
  // "C:\", "c:/", "C:\Daten\..", "\\server\share\.", and whatever a relative path resolves to.
  const std::optional<std::string> full = win_os::FullPath(path);
  if (!full) return false;
  if (win_os::IsRootSpelling(*full)) return true;
  // A junction or a link that leads to a root. FILE_FLAG_BACKUP_SEMANTICS opens folders too;
  // no access is asked, so no sharing mode of another program is in the way.
  const std::optional<std::wstring> wide = win_os::SystemPath(*full);
  if (!wide) return false;
  const win_os::UniqueHandle handle(CreateFileW(
      wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.IsValid()) return false;
  const std::optional<std::string> final = FinalPath(handle.Get());
  return final && win_os::IsRootSpelling(*final);
}

// The mode is not used: a new folder takes the access rules its parent passes on.
bool CreateFolder(const std::string& path, unsigned /*mode*/) {
  const std::optional<std::wstring> wide = win_os::SystemPath(path);
  return wide && CreateDirectoryW(wide->c_str(), nullptr) != 0;
}

bool CreateFolderWithParents(const std::string& path, unsigned mode) {
  const std::size_t root = win_os::RootLength(path);
  if (root == 0) return false;
  for (std::size_t end = root; end <= path.size(); ++end) {
    if (end < path.size() && !win_os::IsPathSeparator(path[end])) continue;
    const std::string prefix = path.substr(0, end);
    if (end > root && !win_os::IsPathSeparator(path[end - 1]) &&
        QueryPath(prefix) == PathKind::Missing && !CreateFolder(prefix, mode) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      return false;
    }
  }
  return QueryPath(path) == PathKind::Folder;
}

bool RemoveFile(const std::string& path) {
  const std::optional<std::wstring> wide = win_os::SystemPath(path);
  return wide && DeleteFileW(wide->c_str()) != 0;
}

}  // namespace os
