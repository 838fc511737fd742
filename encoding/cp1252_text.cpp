#include "encoding/cp1252_text.h"

namespace encoding {

std::string Cp1252ToUtf8(Cp1252View text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text.Bytes()) {
    const auto byte = static_cast<unsigned char>(c);
    const char16_t unit = (byte >= 0x80 && byte <= 0x9F) ? kCp1252HighRange[byte - 0x80] : byte;
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit < 0x800) {
      out += static_cast<char>(0xC0 | (unit >> 6));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (unit >> 12));
      out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return out;
}

Cp1252String Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    int length = 0;
    const char32_t code = NextCodePoint(text, i, length);
    if (length == 0) {
      out += '?';
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(length);
    const int byte = Cp1252ByteOf(code);
    out += byte >= 0 ? static_cast<char>(byte) : '?';
  }
  return Cp1252String::FromBytes(std::move(out));
}

}  // namespace encoding
