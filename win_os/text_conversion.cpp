#include "win_os/text_conversion.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace win_os {
namespace {

// Texts are converted in pieces of at most this many octets, so that every length fits the
// int the conversion functions take. A piece ends on a whole UTF-8 character.
constexpr std::size_t kPiece = 1 << 20;

// `exact`: nothing instead of U+FFFD for an invalid sequence.
std::optional<std::wstring> ToUtf16(std::string_view text, UINT codePage, bool exact) {
  const DWORD flags = exact ? MB_ERR_INVALID_CHARS : 0;
  std::wstring wide;
  while (!text.empty()) {
    std::size_t take = text.size();
    if (take > kPiece) {
      take = codePage == CP_UTF8 ? CompleteUtf8Length(text.substr(0, kPiece)) : kPiece;
      if (take == 0) take = kPiece;
    }
    const int length = static_cast<int>(take);
    const int needed = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (needed <= 0 && exact) return std::nullopt;
    if (needed > 0) {
      const std::size_t used = wide.size();
      wide.resize(used + static_cast<std::size_t>(needed));
      MultiByteToWideChar(codePage, flags, text.data(), length, wide.data() + used, needed);
    }
    text.remove_prefix(take);
  }
  return wide;
}

std::optional<std::string> FromUtf16(std::wstring_view wide, UINT codePage, bool exact) {
  // WC_ERR_INVALID_CHARS is for UTF-8 alone; other code pages take no flags here.
  const DWORD flags = exact && codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : 0;
  std::string text;
  while (!wide.empty()) {
    std::size_t take = wide.size() > kPiece ? kPiece : wide.size();
    // A surrogate pair stays in one piece.
    if (take < wide.size() && wide[take - 1] >= 0xD800 && wide[take - 1] <= 0xDBFF) --take;
    const int length = static_cast<int>(take);
    const int needed =
        WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0 && exact) return std::nullopt;
    if (needed > 0) {
      const std::size_t used = text.size();
      text.resize(used + static_cast<std::size_t>(needed));
      WideCharToMultiByte(codePage, flags, wide.data(), length, text.data() + used, needed,
                          nullptr, nullptr);
    }
    wide.remove_prefix(take);
  }
  return text;
}

}  // namespace

std::wstring Utf8ToUtf16(std::string_view text) { return *ToUtf16(text, CP_UTF8, false); }

std::string Utf16ToUtf8(std::wstring_view text) { return *FromUtf16(text, CP_UTF8, false); }

std::string Utf8ToAnsi(std::string_view text) {
  return *FromUtf16(Utf8ToUtf16(text), CP_ACP, false);
}

std::optional<std::wstring> WidePath(std::string_view path) {
  std::optional<std::wstring> wide = ToUtf16(path, CP_UTF8, true);
  if (!wide) SetLastError(ERROR_INVALID_NAME);
  return wide;
}

std::optional<std::string> PathFromWide(std::wstring_view wide) {
  return FromUtf16(wide, CP_UTF8, true);
}

std::size_t CompleteUtf8Length(std::string_view text) {
  // The last lead byte among the last four octets decides.
  const std::size_t size = text.size();
  for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(text[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    std::size_t length = 1;
    if ((byte & 0xE0) == 0xC0) length = 2;
    else if ((byte & 0xF0) == 0xE0) length = 3;
    else if ((byte & 0xF8) == 0xF0) length = 4;
    return length > back ? size - back : size;
  }
  return size;
}

}  // namespace win_os
