// The program's text on stdout and stderr in the encoding of the user's locale. The program
// writes UTF-8; under a locale of another encoding (de_DE.ISO-8859-1, for one) a terminal
// would show the UTF-8 of "±" and "ä" as two characters each, so std::cout and
// std::cerr then write through a buffer that converts. Under a UTF-8, C or POSIX locale
// they stay as the C++ library made them.
#include "os/standard_streams.h"

#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

#include "posix_os/locale_encoding.h"

namespace os {
namespace {

// In front of a stream's own buffer: what the program writes is converted at once and
// handed on, so that buffering, flushing and the order with C's stdio stay the stream's own.
class EncodingBuffer final : public std::streambuf {
 public:
  EncodingBuffer(std::streambuf* target, std::unique_ptr<posix_os::LocaleEncoder> encoder)
      : m_target(target), m_encoder(std::move(encoder)) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char octet = traits_type::to_char_type(c);
    return xsputn(&octet, 1) == 1 ? c : traits_type::eof();
  }

  // Fails as a whole (0) when the stream's own buffer takes less than all: the ostream is
  // then bad, as it would be without the conversion.
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    m_waiting.append(text, static_cast<std::size_t>(count));
    std::string encoded;
    m_waiting.erase(0, m_encoder->Encode(m_waiting, encoded));
    const auto size = static_cast<std::streamsize>(encoded.size());
    return m_target->sputn(encoded.data(), size) == size ? count : 0;
  }

  int sync() override { return m_target->pubsync(); }

 private:
  std::streambuf* m_target;  // the stream's buffer before this one, writing to its descriptor
  std::unique_ptr<posix_os::LocaleEncoder> m_encoder;
  std::string m_waiting;  // the start of a character whose other octets are still to come
};

struct Streams {
  std::unique_ptr<EncodingBuffer> output;  // all three nullptr: the text stays UTF-8
  std::unique_ptr<EncodingBuffer> errors;
  std::unique_ptr<posix_os::LocaleEncoder> lines;  // for EncodeForStandardStreams
};

void Install(std::ostream& stream, std::unique_ptr<EncodingBuffer>& buffer) {
  std::unique_ptr<posix_os::LocaleEncoder> encoder = posix_os::LocaleEncoder::ForEnvironment();
  if (encoder == nullptr) return;
  buffer = std::make_unique<EncodingBuffer>(stream.rdbuf(), std::move(encoder));
  stream.rdbuf(buffer.get());
}

// Made once, at the first use, and never destroyed: std::cout and std::cerr are flushed
// after the program's own static objects are gone, and they still point here then.
Streams& TheStreams() {
  static Streams* const streams = [] {
    auto* made = new Streams;
    Install(std::cout, made->output);
    Install(std::cerr, made->errors);
    made->lines = posix_os::LocaleEncoder::ForEnvironment();
    return made;
  }();
  return *streams;
}

}  // namespace

std::ostream& ProgramOutput() {
  TheStreams();
  return std::cout;
}

std::ostream& ProgramErrors() {
  TheStreams();
  return std::cerr;
}

std::string EncodeForStandardStreams(std::string_view utf8) {
  posix_os::LocaleEncoder* const encoder = TheStreams().lines.get();
  if (encoder == nullptr) return std::string(utf8);
  std::string encoded;
  if (encoder->Encode(utf8, encoded) < utf8.size()) encoded += '?';  // a character cut short
  return encoded;
}

}  // namespace os
