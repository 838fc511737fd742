#include "posix_os/locale_encoding.h"

#include <langinfo.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>

namespace posix_os {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
constexpr std::size_t kFailed = static_cast<std::size_t>(-1);

bool IsUtf8(const char* codeset) {
  return ::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "UTF8") == 0;
}

// The length of the UTF-8 character at the start of `text`; 0 when its octets form none.
std::size_t CharacterLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  if (lead < 0x80) {
    length = 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  }
  if (length == 0 || length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Makes `ctype` the calling thread's locale while it lives: iconv transliterates by the
// thread's LC_CTYPE.
class ThreadLocale {
 public:
  explicit ThreadLocale(locale_t ctype)
      : m_previous(ctype != nullptr ? ::uselocale(ctype) : nullptr) {}
  ~ThreadLocale() {
    if (m_previous != nullptr) ::uselocale(m_previous);
  }
  ThreadLocale(const ThreadLocale&) = delete;
  ThreadLocale& operator=(const ThreadLocale&) = delete;

 private:
  locale_t m_previous;
};

}  // namespace

std::unique_ptr<LocaleEncoder> LocaleEncoder::ForEnvironment() {
  const locale_t ctype = ::newlocale(LC_CTYPE_MASK, "", nullptr);
  if (ctype == nullptr) return nullptr;  // not installed: the C library runs in C as well
  const char* codeset = ::nl_langinfo_l(CODESET, ctype);
  // "ANSI_X3.4-1968" is glibc's name for the ASCII of the C and POSIX locales.
  if (codeset == nullptr || IsUtf8(codeset) || ::strcasecmp(codeset, "ANSI_X3.4-1968") == 0) {
    ::freelocale(ctype);
    return nullptr;
  }
  return ForCodeset(codeset, ctype);
}

std::unique_ptr<LocaleEncoder> LocaleEncoder::ForCodeset(const char* codeset, locale_t ctype) {
  const iconv_t converter = ::iconv_open((std::string(codeset) + "//TRANSLIT").c_str(), "UTF-8");
  if (converter == kNoConverter) {
    if (ctype != nullptr) ::freelocale(ctype);
    return nullptr;
  }
  return std::unique_ptr<LocaleEncoder>(new LocaleEncoder(converter, ctype));
}

LocaleEncoder::LocaleEncoder(iconv_t converter, locale_t ctype)
    : m_converter(converter), m_ctype(ctype) {}

LocaleEncoder::~LocaleEncoder() {
  ::iconv_close(m_converter);
  if (m_ctype != nullptr) ::freelocale(m_ctype);
}

std::size_t LocaleEncoder::Encode(std::string_view utf8, std::string& out) {
  const ThreadLocale inLocale(m_ctype);
  char buffer[256];
  const auto flush = [&](char* end) { out.append(buffer, static_cast<std::size_t>(end - buffer)); };
  char* in = const_cast<char*>(utf8.data());  // iconv's signature; it does not write there
  std::size_t inLeft = utf8.size();
  while (inLeft > 0) {
    char* to = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t result = ::iconv(m_converter, &in, &inLeft, &to, &room);
    flush(to);
    if (result != kFailed || errno == EINVAL) break;  // done, or a character still to come
    if (errno == E2BIG) continue;
    // EILSEQ: octets that form no character, or a character without any replacement.
    out += '?';
    const std::size_t skip = std::max<std::size_t>(1, CharacterLength({in, inLeft}));
    in += skip;
    inLeft -= skip;
  }
  char* to = buffer;
  std::size_t room = sizeof buffer;
  ::iconv(m_converter, nullptr, nullptr, &to, &room);  // back to the initial shift state
  flush(to);
  return utf8.size() - inLeft;
}

}  // namespace posix_os
