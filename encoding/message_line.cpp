#include "encoding/message_line.h"

#include <ostream>

#include "encoding/cp1252.h"

namespace encoding {

std::string MessageLine(std::string_view text) {
  return std::string(kMessagePrefix) + Cp1252ToUtf8(text);
}

void WriteMessageLine(std::ostream& err, std::string_view text) {
  err << kMessagePrefix << Cp1252ToUtf8(text) << std::endl;
}

}  // namespace encoding
