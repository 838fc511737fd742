#pragma once

#include "encoding/cp1252_text.h"

namespace win_toolkit {

// Text laid out for a console (lines wrapped at 80 columns, a table's columns aligned with
// spaces) laid out again for a message box, whose font is proportional and which wraps lines
// itself: a paragraph's lines become one line; an indented row of two columns becomes
// "first – second" on a line of its own; other indented lines keep a line of their own;
// blank lines stay.
encoding::Cp1252String MessageBoxText(encoding::Cp1252View consoleText);

}  // namespace win_toolkit
