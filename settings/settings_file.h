#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/file_access.h"
#include "settings/settings_text.h"

// The per-user settings file, an INI-style text file with one key the program uses
// ("HideTip"). It is never changed unless a value was written.
namespace settings {

inline constexpr std::string_view kHideTipKey = "HideTip";

// Files up to this size are read whole and may be rewritten; a normal settings file is a
// few hundred octets. Of a larger file only the first kMaxSettingsFileBytes are read, the
// keys found there count, and the file is never written: it would be rewritten from a part.
inline constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

// Why values written into open settings will not reach the file.
enum class ReadOnlyCause {
  None,
  NotWritable,  // the file could be opened for reading only
  TooLarge,     // over kMaxSettingsFileBytes
  Unreadable,   // a read failed part way
  Locked,       // another program (a second instance) holds the file's lock
};

// The open settings. There is at most one set open at a time. While they are open, the
// file is locked (an advisory lock): a second instance opening it meanwhile only reads it.
struct Settings {
  bool open = false;
  std::string path;            // as given to OpenSettings; empty: no settings folder
  os::File file;         // not open when no file could be opened
  bool readOnly = false;       // nothing is written back
  ReadOnlyCause readOnlyCause = ReadOnlyCause::None;
  int notWritableError = 0;    // why opening for writing failed (NotWritable)
  std::string original;        // the file's bytes as read, when it was read whole
  bool modified = false;       // set by every WriteSettingInt since OpenSettings
  SettingsContent content;
  // Every key written since OpenSettings with its last value, in the order first written:
  // they are written again into the file as it is when the settings are closed.
  std::vector<std::pair<std::string, std::int32_t>> written;
};

// Closes what was open, then opens `path` for reading and writing, else for reading only,
// and loads its entries. A file that cannot be opened counts as missing; it is not created.
void OpenSettings(Settings& userSettings, const std::string& path);
// The key's value; `fallback` when no settings are open or the key is not found before the
// first group line. Keys compare without regard to the case of A-Z.
std::int32_t ReadSettingInt(const Settings& userSettings, std::string_view key,
                            std::int32_t fallback);
// Changes the entries in memory only; the file is written by CloseSettings.
void WriteSettingInt(Settings& userSettings, std::string_view key, std::int32_t value);
// Writes the values back when anything was written since OpenSettings and the file can
// be written (creating a missing file), then closes. An unmodified file keeps its exact bytes.
// The values go into the file as it is now at the path: the written keys are set again in
// its current entries. A file replaced meanwhile (an editor saving under the same name) gets
// them, a removed one is created anew; the file first opened is written only while it is
// still at the path.
// The rewrite happens in place (same file, mode and owner; a symlink is written through) and
// all or nothing: when the new text cannot be stored whole (a full disk, a size limit), the
// file keeps its old bytes, and a file made for it is removed again. A kill between the
// write and the final cut leaves the new text followed by line breaks, which reads the same.
// Returns nothing when there was nothing to store or it was stored; else a line for stderr
// (UTF-8) saying that the setting was not stored, and why.
std::optional<std::string> CloseSettings(Settings& userSettings);

}  // namespace settings
