#pragma once

#include <string>
#include <string_view>

namespace encoding {

// Code page 1252 bytes as UTF-8 (0x80-0x9F are the code page's own punctuation, quotes,
// dashes and the euro sign among them; the five bytes that
// code page leaves undefined map to U+0081 and the like).
std::string Cp1252ToUtf8(std::string_view text);

// UTF-8 as code page 1252 bytes; a character the code page lacks, and every byte that is not
// part of a well-formed UTF-8 sequence, becomes "?".
std::string Utf8ToCp1252(std::string_view text);

}  // namespace encoding
