#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The settings file's text: an INI-style file as entries and back. Texts are single-byte
// strings, kept byte for byte; a file may hold anything (binary bytes, NULs, no line end at
// all). A file that begins with a byte-order mark is read in the encoding the mark names
// (UTF-8, or UTF-16 as text editors save "Unicode"), as the system's own profile functions
// read it, and written back in its encoding.
namespace settings {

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

// How the file's text is encoded, told by its first octets.
enum class SettingsEncoding {
  SingleByte,  // no mark: the octets as they are; the program's keys in code page 1252
  Utf8,        // EF BB BF: kept, and rewritten with an empty line after it
  Utf16Le,     // FF FE: UTF-16, little-endian (Notepad's "Unicode"); rewritten the same way
  Utf16Be,     // FE FF: UTF-16, big-endian
};

struct SettingsContent {
  SettingsEncoding encoding = SettingsEncoding::SingleByte;
  // Texts in UTF-8 for every encoding but SingleByte.
  std::vector<SettingsEntry> entries;
  bool operator==(const SettingsContent&) const = default;
};

// The file's bytes as entries: lines end at any run of CR and LF, blank lines are not kept.
// UTF-16 text is taken as UTF-8 (an unpaired surrogate or a last lone octet as U+FFFD).
SettingsContent ParseSettingsText(std::string_view bytes);
// The bytes written for `content`, each entry a line ended by CR LF, all in its encoding
// after its mark. Reading them back with ParseSettingsText gives `content` again.
std::string SettingsText(const SettingsContent& content);
// A value read the way "%d" scans it: leading white space, an optional sign, the digits up
// to the first other character; no digits give 0. Values beyond 32 bits are clamped.
std::int32_t ReadScanfInt(std::string_view text);

// A = a for A-Z only; bytes from 0x80 on compare exactly, whatever they encode.
bool SameKey(std::string_view a, std::string_view b);
// The key as the file spells it: code page 1252 text is converted when the file is UTF-8 or
// UTF-16 (whose text the entries hold as UTF-8).
std::string FileKey(const SettingsContent& content, std::string_view key);
// Index of the first key line matching `fileKey` before the first group line; the entries'
// size when there is none.
std::size_t FindKey(const SettingsContent& content, std::string_view fileKey);
// The value of `key` (code page 1252, converted for a marked file) read as ReadScanfInt reads
// it; `fallback` when FindKey finds no such key.
std::int32_t ReadKeyInt(const SettingsContent& content, std::string_view key,
                        std::int32_t fallback);
// Sets `key` to `value` in the entries: in its place when it is found, else as a new line
// after the last entry before the first group line.
void SetKey(SettingsContent& content, std::string_view key, std::int32_t value);

}  // namespace settings
