// A GUI program (no console of its own), started by the win_os tests as a child process:
//   win_os_probe.exe streams          writes a result line and two notes as the program does;
//                                     exit code 10 with a standard output, 11 without
//   win_os_probe.exe session PATH N   one start of the program against the settings file
//                                     PATH: opens it, reads HideTip, writes N, closes it;
//                                     says "<value read> <ReadOnlyCause>" and the closing
//                                     message (or "-") on stdout, one line each
//   win_os_probe.exe copy NAME        one copy of the program among those named NAME: says
//                                     "<slot> <copies started> <other copy running: 0/1>" on
//                                     stdout and runs until its standard input ends
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "os/standard_streams.h"
#include "settings/settings_file.h"
#include "win_os/named_copies.h"
#include "win_os/program_streams.h"

namespace {

int Streams() {
  os::OpenClosedStandardStreams();
  // "Lauf 1 : 243,90 ( \u00B1 4,21 )" and notes with German letters, all UTF-8.
  win_os::ProgramOutput() << "Lauf 1 : 243,90 ( \xC2\xB1 4,21 )\n" << std::flush;
  win_os::ProgramErrors() << "Hinweis: Gr\xC3\xB6\xC3\x9F" "e " << 42 << " \xE2\x82\xAC\n";
  win_os::ProgramErrors() << "zweite Zeile\nohne Ende";
  return win_os::HasStandardOutput() ? 10 : 11;
}

int Session(const char* path, int tick) {
  os::OpenClosedStandardStreams();
  settings::SettingsFile userSettings(path);
  const std::int32_t value = userSettings.ReadSettingInt(settings::kHideTipKey, -99);
  const auto cause = static_cast<int>(userSettings.WhyReadOnly());
  userSettings.WriteSettingInt(settings::kHideTipKey, tick);
  const std::optional<std::string> failure = userSettings.CloseSettings();
  win_os::ProgramOutput() << value << ' ' << cause << '\n'
                          << failure.value_or("-") << '\n' << std::flush;
  return 0;
}

int Copy(const char* name) {
  os::OpenClosedStandardStreams();
  win_os::NamedCopies copies(std::wstring(name, name + std::strlen(name)));  // ASCII
  win_os::ProgramOutput() << copies.Slot() << ' ' << copies.CopiesStarted() << ' '
                          << copies.OtherCopyRunning() << '\n' << std::flush;
  char ignored = 0;
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &ignored, 1, &got, nullptr) && got > 0) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "streams") == 0) return Streams();
  if (argc == 4 && std::strcmp(argv[1], "session") == 0) {
    return Session(argv[2], std::atoi(argv[3]));
  }
  if (argc == 3 && std::strcmp(argv[1], "copy") == 0) return Copy(argv[2]);
  return 2;
}
