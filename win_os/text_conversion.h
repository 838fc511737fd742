#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The program's streams carry UTF-8; paths and the A functions use the ANSI code page
// (1252 on a Western European Windows); the console takes UTF-16.
namespace win_os {

// Invalid sequences become U+FFFD.
std::wstring Utf8ToUtf16(std::string_view text);
// Characters the ANSI code page lacks become its default character ('?').
std::string Utf8ToAnsi(std::string_view text);
std::string AnsiToUtf8(std::string_view text);
// The length of the longest start of `text` that does not end inside a UTF-8 sequence: the
// rest is the beginning of a character whose further bytes are still to come.
std::size_t CompleteUtf8Length(std::string_view text);

}  // namespace win_os
