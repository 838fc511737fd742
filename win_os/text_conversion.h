#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Inside the program every text is UTF-8, paths and arguments too; the system takes and gives
// names in UTF-16 (the W functions), the console takes UTF-16, and the A functions use the
// ANSI code page (1252 on a Western European Windows).
namespace win_os {

// Invalid sequences become U+FFFD.
std::wstring Utf8ToUtf16(std::string_view text);
// A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::wstring_view text);
// Characters the ANSI code page lacks become its default character ('?').
std::string Utf8ToAnsi(std::string_view text);

// A path (or another name) for the W functions, exactly: nothing when `path` is no valid
// UTF-8, with the last error set to ERROR_INVALID_NAME as for a name the system refuses.
std::optional<std::wstring> WidePath(std::string_view path);
// A name the system gave, exactly as UTF-8: nothing when it holds a lone surrogate, which
// UTF-8 cannot carry (a path made of it would name another file).
std::optional<std::string> PathFromWide(std::wstring_view wide);

// The length of the longest start of `text` that does not end inside a UTF-8 sequence: the
// rest is the beginning of a character whose further bytes are still to come.
std::size_t CompleteUtf8Length(std::string_view text);

}  // namespace win_os
