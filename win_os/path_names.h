#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Windows path names as UTF-8 text: their root part and their full form. Both '\' and '/'
// separate levels.
namespace win_os {

bool IsPathSeparator(char c);

// The length of the root that makes `path` absolute, with the separator after it when there
// is one: "C:\" (3), "\\server\share\", "\\?\C:\", "\\?\UNC\server\share\", "\\.\C:\".
// 0 for a path that depends on a current folder: "Daten", "\Daten" (the current drive),
// "C:Daten" (the current folder of drive C), and for "\\server" without a share.
std::size_t RootLength(std::string_view path);

// `path` is a root as spelled: its root part followed by nothing but separators.
bool IsRootSpelling(std::string_view path);

// `path` for the W functions that reach a file or folder. Nothing when it is no valid UTF-8
// (the last error is then ERROR_INVALID_NAME) or when, in UTF-16, it is MAX_PATH characters
// long or longer without the "\\?\" prefix (ERROR_FILENAME_EXCED_RANGE): the program does not
// declare itself aware of long paths, so Windows refuses such a path, while Wine would go on
// to look for it and say only that it is missing.
std::optional<std::wstring> SystemPath(std::string_view path);

// GetFullPathNameW: absolute, "." and ".." resolved, '/' made '\'. Nothing when it fails.
std::optional<std::string> FullPath(const std::string& path);

}  // namespace win_os
