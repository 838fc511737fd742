#include "qt_toolkit/qt_text.h"


namespace qt_toolkit {

QString FromCp1252(encoding::Cp1252View cp1252) {
  const std::string_view text = cp1252.Bytes();
  // Plain ASCII, the common case (titles during a run), needs no table.
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  const std::string utf8 = encoding::Cp1252ToUtf8(cp1252);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace qt_toolkit
