#pragma once

#include <cstddef>
#include <string_view>

namespace encoding {

// The code point of the well-formed UTF-8 sequence that begins at `text[at]`, and its length
// in octets. Length 0 (and U+FFFD) when none begins there: a stray or cut-short sequence, an
// overlong form, a surrogate or a value beyond U+10FFFF; the caller goes on one octet later.
char32_t NextCodePoint(std::string_view text, std::size_t at, int& length);

}  // namespace encoding
