#include "win_toolkit/win_fonts.h"

#include <algorithm>

namespace win_toolkit {

int ScreenPixelsPerInch() {
  ScreenDc screen;
  const int pixelsPerInch = screen.Get() != nullptr ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
  return pixelsPerInch > 0 ? pixelsPerInch : USER_DEFAULT_SCREEN_DPI;
}

int CharacterHeight(int points, int pixelsPerInch) {
  return MulDiv(points, pixelsPerInch, 72);  // rounds halves away from zero
}

UniqueFont CreateProgramFont(std::string_view face, int points, bool bold) {
  LOGFONTA font{};
  // Negative: the height of the characters themselves, without the internal leading.
  font.lfHeight = -CharacterHeight(points, ScreenPixelsPerInch());
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // A face name longer than LOGFONT holds is cut; the last byte stays the terminating zero.
  face.copy(font.lfFaceName, std::min(face.size(), sizeof font.lfFaceName - 1));
  return UniqueFont(CreateFontIndirectA(&font));
}

}  // namespace win_toolkit
