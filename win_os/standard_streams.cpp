#include "os/standard_streams.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <string_view>

#include "win_os/program_streams.h"

namespace os {
namespace {

// The handle leads somewhere: a console, a file, a pipe, a device such as NUL.
bool IsUsable(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  SetLastError(ERROR_SUCCESS);
  return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == ERROR_SUCCESS;
}

}  // namespace

// A GUI program is given no console: started from one without redirection it has no
// standard output or error at all. Those it lacks then go to the console of the program that
// started it, when there is one. (Wine attaches a GUI program to its parent's console
// itself; AttachConsole then fails, and the console is there all the same.) The console's
// handle is the process's standard handle from then on and lives as long as the process.
void OpenClosedStandardStreams() {
  const bool outputMissing = !IsUsable(GetStdHandle(STD_OUTPUT_HANDLE));
  const bool errorsMissing = !IsUsable(GetStdHandle(STD_ERROR_HANDLE));
  if (outputMissing || errorsMissing) {
    AttachConsole(ATTACH_PARENT_PROCESS);
    // Opens only when this process has a console now.
    const HANDLE console =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      if (outputMissing) SetStdHandle(STD_OUTPUT_HANDLE, console);
      if (errorsMissing) SetStdHandle(STD_ERROR_HANDLE, console);
    }
  }
  win_os::InstallProgramStreams();
}

std::ostream& ProgramOutput() { return win_os::ProgramOutput(); }

std::ostream& ProgramErrors() { return win_os::ProgramErrors(); }

// A file or pipe gets the UTF-8 octets as they are; only the streams write to a console.
std::string EncodeForStandardStreams(std::string_view utf8) { return std::string(utf8); }

}  // namespace os
