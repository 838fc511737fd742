/*
 * Finds the root part of UTF-8 Windows paths and turns paths into UTF-16 for the W functions.
 * RootLength tries the longer prefixes first and hands the rest to DriveRoot or ShareRoot,
 * starting just after the prefix. IsRootSpelling builds on RootLength. SystemPath and FullPath
 * convert through WidePath and PathFromWide.
 */
#include "win_os/path_names.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "win_os/text_conversion.h"

namespace win_os {
namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "X:" followed by a separator at `at`: the root's length, else 0.
std::size_t DriveRoot(std::string_view path, std::size_t at) {
  if (path.size() < at + 3 || !IsDriveLetter(path[at]) || path[at + 1] != ':' ||
      !IsPathSeparator(path[at + 2])) {
    return 0;
  }
  return at + 3;
}

// "server\share" starting at `at`, with the separator after it when there is one: the
// root's length, else 0.
std::size_t ShareRoot(std::string_view path, std::size_t at) {
  std::size_t end = at;
  while (end < path.size() && !IsPathSeparator(path[end])) ++end;
  // "\\server" with nothing after the server name gives 0, because a share is required.
  if (end == at || end == path.size()) return 0;  // no server, or no share
  const std::size_t share = end + 1;
  end = share;
  while (end < path.size() && !IsPathSeparator(path[end])) ++end;
  if (end == share) return 0;
  // Tracing "\\server\share\x" from 2: the server ends at 8, the share runs from 9 to 14, and 15
  // is returned, which counts the trailing separator.
  return end < path.size() ? end + 1 : end;
}

bool StartsWith(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    const char a = text[i];
    const char b = start[i];
    const bool same = a == b || (IsPathSeparator(a) && IsPathSeparator(b)) ||
                      ((a | 0x20) == (b | 0x20) && IsDriveLetter(a) && IsDriveLetter(b));
    if (!same) return false;
  }
  return true;
}

}  // namespace

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::size_t RootLength(std::string_view path) {
  // This check must come before the plain "\\?\" test, which would also match here; 8 is the
  // length of "\\?\UNC\".
  if (StartsWith(path, "\\\\?\\" "UNC\\")) return ShareRoot(path, 8);
  if (StartsWith(path, "\\\\?\\") || StartsWith(path, "\\\\.\\")) return DriveRoot(path, 4);
  if (StartsWith(path, "\\\\")) return ShareRoot(path, 2);
  return DriveRoot(path, 0);
}

bool IsRootSpelling(std::string_view path) {
  const std::size_t root = RootLength(path);
  if (root == 0) return false;
  for (std::size_t i = root; i < path.size(); ++i) {
    if (!IsPathSeparator(path[i])) return false;
  }
  return true;
}

std::optional<std::wstring> SystemPath(std::string_view path) {
  std::optional<std::wstring> wide = WidePath(path);
  if (wide && wide->size() >= MAX_PATH && !StartsWith(path, "\\\\?\\")) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return std::nullopt;
  }
  return wide;
}

std::optional<std::string> FullPath(const std::string& path) {
  const std::optional<std::wstring> wide = WidePath(path);
  if (!wide) return std::nullopt;
  std::wstring full(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 3; ++attempt) {
    const DWORD length = GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()),
                                          full.data(), nullptr);
    if (length == 0) return std::nullopt;
    // A result smaller than the buffer is the number of characters written, without the NUL. A
    // larger result is the size needed, with the NUL.
    if (length < full.size()) {
      full.resize(length);
      return PathFromWide(full);
    }
    full.resize(length);  // the size needed, with its terminating NUL
  }
  return std::nullopt;
}

}  // namespace win_os
