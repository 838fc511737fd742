#pragma once

#include "encoding/cp1252_text.h"

namespace win_toolkit {

// A modal message box titled `title`, with the error icon, `text` and an OK button; returns
// when the user has closed it. Every window of the thread is disabled meanwhile. Where no user can see windows (a service's window station), it returns
// at once without it.
void ShowErrorBox(encoding::Cp1252View title, encoding::Cp1252View text);

}  // namespace win_toolkit
