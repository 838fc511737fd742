#pragma once

#include <string_view>

#include "win_toolkit/win_handles.h"

namespace win_toolkit {

// The screen's logical pixels per inch (96 at 100 % scaling).
int ScreenPixelsPerInch();

// A size in points as a character height in pixels: points x pixelsPerInch / 72, rounded to
// the nearest pixel (9 pt is 12 px and 10 pt 13 px at 96 pixels per inch).
int CharacterHeight(int points, int pixelsPerInch);

// A font by face name (code page 1252), size in points on this screen and weight (700 bold,
// else 400), with the default character set and output quality. Null when GDI refuses it.
UniqueFont CreateProgramFont(std::string_view face, int points, bool bold);

}  // namespace win_toolkit
