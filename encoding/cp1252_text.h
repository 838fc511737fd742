#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "encoding/utf8_scan.h"

// Text in code page 1252, the single-byte encoding the program's own texts are kept in, as a
// type of its own: UTF-8 (what the drivers, the environment, the paths and the standard
// streams carry) stays std::string and std::string_view, and the two never meet without a
// conversion someone wrote down. German in the source is readable UTF-8 in a literal with
// the suffix _cp1252 ("Schließen"_cp1252), made single-byte when the program is compiled.
namespace encoding {

// Bytes 0x80-0x9F of code page 1252 (its punctuation: quotes, dashes, €) as Unicode; the five bytes the
// code page leaves undefined stand for U+0081 and the like. Every other byte is its own
// Latin-1 code point.
inline constexpr char16_t kCp1252HighRange[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The code page 1252 byte (0..255) for a code point, or -1 when the code page lacks it.
constexpr int Cp1252ByteOf(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
  for (int i = 0; i < 32; ++i) {
    if (kCp1252HighRange[i] == code) return 0x80 + i;
  }
  return -1;
}

// A view of code page 1252 bytes that someone else keeps alive. It never comes from a
// std::string or a char pointer by itself: from a _cp1252 literal, a Cp1252String, or
// FromBytes for bytes that are known to be code page 1252.
class Cp1252View {
 public:
  constexpr Cp1252View() = default;

  // Bytes known to be code page 1252: ASCII the program formatted (digits), or text read
  // back from a control of the toolkit.
  static constexpr Cp1252View FromBytes(std::string_view bytes) { return Cp1252View(bytes); }

  // For the places that hand the bytes on to an interface taking code page 1252 (a system's
  // single-byte functions, a toolkit's own conversion, the conversion to UTF-8).
  constexpr std::string_view Bytes() const { return m_bytes; }
  constexpr bool empty() const { return m_bytes.empty(); }
  constexpr std::size_t size() const { return m_bytes.size(); }

 private:
  constexpr explicit Cp1252View(std::string_view bytes) : m_bytes(bytes) {}
  std::string_view m_bytes;
};

constexpr bool operator==(Cp1252View a, Cp1252View b) { return a.Bytes() == b.Bytes(); }
constexpr std::strong_ordering operator<=>(Cp1252View a, Cp1252View b) {
  return a.Bytes() <=> b.Bytes();
}

// Code page 1252 text of its own, built from views and other such strings, never from
// std::string: UTF-8 comes in through Utf8ToCp1252.
class Cp1252String {
 public:
  Cp1252String() = default;
  // Implicit, so that a literal or a view is a string where one is wanted.
  Cp1252String(Cp1252View text) : m_bytes(text.Bytes()) {}

  static Cp1252String FromBytes(std::string bytes) {
    Cp1252String text;
    text.m_bytes = std::move(bytes);
    return text;
  }

  Cp1252View View() const { return Cp1252View::FromBytes(m_bytes); }
  // Implicit, as std::string lends a std::string_view: the view lives as long as the string.
  operator Cp1252View() const { return View(); }
  std::string_view Bytes() const { return m_bytes; }
  bool empty() const { return m_bytes.empty(); }
  std::size_t size() const { return m_bytes.size(); }

  Cp1252String& operator+=(Cp1252View text) {
    m_bytes += text.Bytes();
    return *this;
  }

 private:
  std::string m_bytes;
};

inline Cp1252String operator+(Cp1252View a, Cp1252View b) {
  Cp1252String joined(a);
  joined += b;
  return joined;
}
inline Cp1252String operator+(Cp1252String&& a, Cp1252View b) {
  a += b;
  return std::move(a);
}

// Code page 1252 as UTF-8.
std::string Cp1252ToUtf8(Cp1252View text);

// UTF-8 as code page 1252; a character the code page lacks, and every byte that is not part
// of a well-formed UTF-8 sequence, becomes "?".
Cp1252String Utf8ToCp1252(std::string_view text);

namespace literal_detail {

// A UTF-8 string literal as a value a template can take.
template <std::size_t N>
struct Utf8Literal {
  char bytes[N] = {};
  // Implicit: the literal operator template deduces it from the string literal.
  consteval Utf8Literal(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
};

// Never defined: reached only when a literal holds a character code page 1252 lacks, which
// makes the literal fail to compile with this name in the message.
void CharacterMissingFromCodePage1252();

// The literal in code page 1252: never longer than its UTF-8, and NUL-terminated.
template <std::size_t N>
struct Cp1252Literal {
  char bytes[N] = {};
  std::size_t size = 0;
};

template <std::size_t N>
consteval Cp1252Literal<N> ToCp1252(const Utf8Literal<N>& utf8) {
  Cp1252Literal<N> out;
  const std::string_view text(utf8.bytes, N - 1);
  std::size_t at = 0;
  while (at < text.size()) {
    int length = 0;
    const char32_t code = NextCodePoint(text, at, length);
    const int byte = length == 0 ? -1 : Cp1252ByteOf(code);
    if (byte < 0) CharacterMissingFromCodePage1252();
    out.bytes[out.size++] = static_cast<char>(byte);
    at += static_cast<std::size_t>(length);
  }
  return out;
}

// One object of static storage per distinct literal, which the views point into.
template <Utf8Literal utf8>
inline constexpr auto kCp1252Of = ToCp1252(utf8);

}  // namespace literal_detail

inline namespace literals {

// "Schließen Sie andere Programme"_cp1252: the UTF-8 of the source as code page 1252, made
// when the program is compiled.
template <literal_detail::Utf8Literal utf8>
consteval Cp1252View operator""_cp1252() {
  const auto& converted = literal_detail::kCp1252Of<utf8>;
  return Cp1252View::FromBytes(std::string_view(converted.bytes, converted.size));
}

}  // namespace literals

}  // namespace encoding
