#pragma once

#include <string_view>

namespace win_toolkit {

// A modal message box with the program's title, the error icon, the code page 1252 `text`
// and an OK button; returns when the user has closed it. Every window of the thread is
// disabled meanwhile. Where no user can see windows (a service's window station), it returns
// at once without it.
void ShowErrorBox(std::string_view text);

}  // namespace win_toolkit
