#include "encoding/cp1252.h"

#include "encoding/utf8_scan.h"

#include <algorithm>
#include <iterator>

namespace encoding {
namespace {

constexpr char16_t kHighRange[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const char16_t unit = (byte >= 0x80 && byte <= 0x9F) ? kHighRange[byte - 0x80] : byte;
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

std::string Utf8ToCp1252(std::string_view text) {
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
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
      out += static_cast<char>(code);
      continue;
    }
    const char16_t* const found = std::find(std::begin(kHighRange), std::end(kHighRange), code);
    out += found != std::end(kHighRange)
               ? static_cast<char>(0x80 + (found - std::begin(kHighRange)))
               : '?';
  }
  return out;
}

}  // namespace encoding
