#pragma once

#include <cstddef>
#include <string_view>

namespace encoding {

// The code point of the well-formed UTF-8 sequence that begins at `text[at]`, and its length
// in octets. Length 0 (and U+FFFD) when none begins there: a stray or cut-short sequence, an
// overlong form, a surrogate or a value beyond U+10FFFF; the caller goes on one octet later.
// Constexpr, so that the _cp1252 literals are read with it at compile time.
constexpr char32_t NextCodePoint(std::string_view text, std::size_t at, int& length) {
  constexpr char32_t kReplacement = 0xFFFD;
  const auto lead = static_cast<unsigned char>(text[at]);
  length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                 : (lead >> 3) == 0x1E ? 4 : 0;
  char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu
                                                                                : lead & 0x07u;
  if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
    length = 0;
    return kReplacement;
  }
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
    if ((next & 0xC0u) != 0x80u) {
      length = 0;
      return kReplacement;
    }
    code = code << 6 | (next & 0x3Fu);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
    length = 0;
    return kReplacement;
  }
  return code;
}

}  // namespace encoding
