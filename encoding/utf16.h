#pragma once

#include <string>
#include <string_view>

namespace encoding {

// UTF-16 octets (little-endian, or big-endian when `bigEndian`) as UTF-8. An unpaired
// surrogate and a last lone octet each become U+FFFD.
std::string Utf16ToUtf8(std::string_view octets, bool bigEndian);

// UTF-8 as UTF-16 octets in the order asked for. Every octet that is not part of a
// well-formed UTF-8 sequence becomes U+FFFD.
std::string Utf8ToUtf16(std::string_view utf8, bool bigEndian);

}  // namespace encoding
