#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/file_access.h"

// The per-user settings file, an INI-style text file with one key the program uses
// ("HideTip"). Texts are single-byte strings, kept byte for byte; a file may hold anything
// (binary bytes, NULs, no line end at all) and is never changed unless a value was written.
namespace settings {

inline constexpr std::string_view kSettingsFileName = "Kerbo.ini";
inline constexpr std::string_view kHideTipKey = "HideTip";

enum class SettingsEntryKind {
  Group,    // "[" + text + "]"
  Comment,  // "; " + text
  Key,      // text + " = " + value
};

struct SettingsEntry {
  SettingsEntryKind kind = SettingsEntryKind::Key;
  std::string text;   // group name, comment text or key
  std::string value;  // key lines only
  bool operator==(const SettingsEntry&) const = default;
};

struct SettingsContent {
  bool utf8 = false;  // the file began with EF BB BF; kept, and rewritten with an empty line after it
  std::vector<SettingsEntry> entries;
  bool operator==(const SettingsContent&) const = default;
};

// The file's bytes as entries: lines end at any run of CR and LF, blank lines are not kept.
SettingsContent ParseSettingsText(std::string_view bytes);
// The bytes written for `content`, each entry a line ended by CR LF. Reading them back
// with ParseSettingsText gives `content` again.
std::string SettingsText(const SettingsContent& content);
// A value read the way "%d" scans it: leading white space, an optional sign, the digits up
// to the first other character; no digits give 0. Values beyond 32 bits are clamped.
std::int32_t ReadScanfInt(std::string_view text);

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
  platform::File file;         // not open when no file could be opened
  bool readOnly = false;       // nothing is written back
  ReadOnlyCause readOnlyCause = ReadOnlyCause::None;
  int notWritableError = 0;    // why opening for writing failed (NotWritable)
  std::string rememberedPath;  // kept when no file could be opened, to create it on close
  std::string original;        // the file's bytes as read, when it was read whole
  bool modified = false;       // set by every WriteSettingInt since OpenSettings
  SettingsContent content;
  // Every key written since OpenSettings with its last value, in the order first written:
  // they are written again into the file as it is when the settings are closed.
  std::vector<std::pair<std::string, std::int32_t>> written;
};

// The folder that holds the settings file, ending in "/": "Zendravo/" inside
// $XDG_CONFIG_HOME (when absolute), else inside $HOME/.config. It and any missing parents
// are created when nothing of that name exists. Empty when there is no usable home; the
// filesystem root never counts as one.
std::string LocateSettingsFolder();
// SettingsFolder + "Kerbo.ini", or empty for an empty folder (nothing to open or create).
std::string SettingsFilePath(const std::string& folder);

// Closes what was open, then opens `path` for reading and writing, else for reading only,
// and loads its entries. A file that cannot be opened counts as missing; it is not created.
void OpenSettings(Settings& settings, const std::string& path);
// The key's value; `fallback` when no settings are open or the key is not found before the
// first group line. Keys compare without regard to the case of A-Z.
std::int32_t ReadSettingInt(const Settings& settings, std::string_view key,
                            std::int32_t fallback);
// Changes the entries in memory only; the file is written by CloseSettings.
void WriteSettingInt(Settings& settings, std::string_view key, std::int32_t value);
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
std::optional<std::string> CloseSettings(Settings& settings);

// For tests: called during every rewrite after the new text is written and before the
// file is cut to its length, with the lock held. Nothing by default.
void SetRewriteHookForTests(void (*hook)());

}  // namespace settings
