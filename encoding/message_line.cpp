#include "encoding/message_line.h"

#include <ostream>

namespace encoding {

std::string MessageLine(Cp1252View text) {
  return std::string(kMessagePrefix) + Cp1252ToUtf8(text);
}

void WriteMessageLine(std::ostream& err, Cp1252View text) {
  err << kMessagePrefix << Cp1252ToUtf8(text) << std::endl;
}

}  // namespace encoding
