#pragma once

#include <streambuf>

namespace fakes {

// A stream buffer that takes nothing, as a full disk or a pipe whose reader has gone: an
// ostream on it fails at its first write.
class FullOutput final : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

}  // namespace fakes
