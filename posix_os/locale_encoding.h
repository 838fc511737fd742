#pragma once

#include <iconv.h>
#include <locale.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace posix_os {

// UTF-8 text in the character encoding of a locale, as a terminal set up for that locale
// shows it. A character the encoding lacks takes the locale's transliteration (under
// de_DE "„" becomes "»", in Latin-1 the euro sign becomes "EUR") or else "?".
class LocaleEncoder {
 public:
  // The encoder for the locale the environment chooses for characters (LC_ALL, else
  // LC_CTYPE, else LANG), found without changing the C library's own locale; nullptr where
  // the text stays UTF-8: a UTF-8 locale, the C and POSIX locales (whose ASCII is no
  // statement about the terminal, mostly UTF-8 today, and would turn every umlaut into
  // "?"), a locale that is not installed, an encoding iconv does not know.
  static std::unique_ptr<LocaleEncoder> ForEnvironment();
  // For `codeset` as nl_langinfo(CODESET) and iconv name it ("ISO-8859-15"), with the
  // transliterations of `ctype`, which the encoder takes over (nullptr: those of the C
  // locale); nullptr when iconv does not know the codeset.
  static std::unique_ptr<LocaleEncoder> ForCodeset(const char* codeset,
                                                   locale_t ctype = nullptr);
  ~LocaleEncoder();
  LocaleEncoder(const LocaleEncoder&) = delete;
  LocaleEncoder& operator=(const LocaleEncoder&) = delete;

  // Appends `utf8` in this encoding to `out` and returns the octets it took: all but the
  // start of a character at the end whose other octets are still to come. An octet that
  // begins no UTF-8 character becomes "?". Each call stands alone (a stateful encoding is
  // back in its initial state at the end of what it appended).
  std::size_t Encode(std::string_view utf8, std::string& out);

 private:
  LocaleEncoder(iconv_t converter, locale_t ctype);

  iconv_t m_converter;
  locale_t m_ctype;  // owned; nullptr for the C locale's transliterations
};

}  // namespace posix_os
