#include "win_toolkit/error_box.h"

#include <windows.h>

#include <string>

namespace win_toolkit {
namespace {

// Whether the process's window station is one a user sees. On one that is not (a service's),
// a message box would wait for ever for a user who cannot see it.
bool UserCanSeeWindows() {
  USEROBJECTFLAGS flags{};
  const HWINSTA station = GetProcessWindowStation();
  if (station == nullptr ||
      !GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) {
    return true;  // unknown: show it
  }
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace

void ShowErrorBox(encoding::Cp1252View title, encoding::Cp1252View text) {
  if (!UserCanSeeWindows()) return;
  const std::string message(text.Bytes());
  const std::string caption(title.Bytes());
  // Task-modal without an owner: it does not depend on a window that may be half gone.
  MessageBoxA(nullptr, message.c_str(), caption.c_str(),
              MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
}

}  // namespace win_toolkit
