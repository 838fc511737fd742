#include "settings/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <optional>

#include "encoding/cp1252.h"

namespace settings {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kFolderName = "Zendravo";
constexpr unsigned kBaseFolderMode = 0700;  // missing XDG base folders: private to the user
constexpr unsigned kFolderMode = 0777;      // the program's own folder: as the umask allows

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view TrimLeadingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// One line without its line end; nothing for a line of only blanks and TABs.
std::optional<SettingsEntry> ParseLine(std::string_view line) {
  line = TrimLeadingBlanks(line);
  if (line.empty()) return std::nullopt;
  SettingsEntry entry;
  if (line.front() == '[') {
    line.remove_prefix(1);
    entry.kind = SettingsEntryKind::Group;
    entry.text = line.substr(0, line.find(']'));
  } else if (line.front() == ';') {
    line.remove_prefix(1);
    if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    entry.kind = SettingsEntryKind::Comment;
    entry.text = line;
  } else {
    const std::size_t equals = line.find('=');
    entry.kind = SettingsEntryKind::Key;
    entry.text = TrimTrailingBlanks(line.substr(0, equals));
    if (equals != std::string_view::npos) entry.value = TrimLeadingBlanks(line.substr(equals + 1));
  }
  return entry;
}

// A = a for A-Z only; bytes from 0x80 on compare exactly, whatever they encode.
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The key as the file spells it: code page 1252 text is converted when the file is UTF-8.
std::string FileKey(const SettingsContent& content, std::string_view key) {
  return content.utf8 ? platform::Cp1252ToUtf8(key) : std::string(key);
}

// Index of the first key line matching `fileKey` before the first group line; the entries'
// size when there is none.
std::size_t FindKey(const SettingsContent& content, std::string_view fileKey) {
  for (std::size_t i = 0; i < content.entries.size(); ++i) {
    const SettingsEntry& entry = content.entries[i];
    if (entry.kind == SettingsEntryKind::Group) break;
    if (entry.kind == SettingsEntryKind::Key && SameKey(entry.text, fileKey)) return i;
  }
  return content.entries.size();
}

// True when a component of `path` is "." or "..".
bool HasDotComponent(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(start, end - start);
    if (component == "." || component == "..") return true;
    start = end + 1;
  }
  return false;
}

// The usable base folder named by an environment variable: set, absolute and not the
// filesystem root; trailing slashes dropped. A path through "." or ".." must exist: its
// missing folders would be made one by one, and a ".." after a new folder leads back up,
// possibly to the root.
std::optional<std::string> UsableBase(const char* variable) {
  std::optional<std::string> base = platform::EnvironmentValue(variable);
  if (!base || base->empty() || base->front() != '/') return std::nullopt;
  while (!base->empty() && base->back() == '/') base->pop_back();
  if (base->empty()) return std::nullopt;
  if (HasDotComponent(*base) && platform::QueryPath(*base) != platform::PathKind::Folder) {
    return std::nullopt;
  }
  if (platform::IsFilesystemRoot(*base)) return std::nullopt;
  return base;
}

void (*g_rewriteHook)() = nullptr;

// The padding after a new text that is shorter than the file: a run of line breaks reads as
// one, so the text followed by any number of them reads as the text alone.
constexpr char kPadding = '\n';

static_assert(kMaxSettingsFileBytes == 64 * 1024, "the messages below name the limit");

std::string NotStored(std::string_view why) {
  return platform::Cp1252ToUtf8("Die Einstellung wurde nicht gespeichert. ") + std::string(why);
}

std::string NotStored(const std::string& path, std::string_view what) {
  return NotStored("Die Datei " + path + platform::Cp1252ToUtf8(what));
}

std::string NotStored(const std::string& path, std::string_view what, int error) {
  return NotStored(path, std::string(what) + " (" + platform::FileErrorText(error) + ").");
}

// Writes `text` over the open file in place, all or nothing: a longer text first extends
// the file by line breaks (the space is taken before any old byte changes), then the text
// and padding cover the whole length in one write, then the file is cut after the text.
// On a failure the old bytes are put back. Returns the message when it did not work.
std::optional<std::string> StoreInPlace(const Settings& settings, const std::string& text) {
  const platform::File& file = settings.file;
  const std::string& path = settings.path;
  const std::uint64_t oldLength = file.Length().value_or(settings.original.size());
  if (oldLength > kMaxSettingsFileBytes) {
    return NotStored(path, " ist inzwischen gr\xF6\xDF" "er als 64 KiB und bleibt unver\xE4ndert.");
  }
  const std::uint64_t newLength = text.size();
  if (newLength > oldLength &&
      !file.WriteAt(oldLength, std::string(newLength - oldLength, kPadding))) {
    const int error = file.LastError();
    file.Truncate(oldLength);
    return NotStored(path, " konnte nicht geschrieben werden und ist unver\xE4ndert", error);
  }
  std::string bytes = text;
  bytes.resize(std::max(oldLength, newLength), kPadding);
  if (!file.WriteAt(0, bytes)) {
    const int error = file.LastError();
    if (file.WriteAt(0, settings.original) && file.Truncate(settings.original.size())) {
      return NotStored(path, " konnte nicht geschrieben werden und ist unver\xE4ndert", error);
    }
    return NotStored(path, " konnte nicht geschrieben werden, auch der alte Inhalt nicht wieder",
                     error);
  }
  if (g_rewriteHook != nullptr) g_rewriteHook();
  // Should the cut fail, the line breaks after the text stay: the file reads the same.
  if (bytes.size() > newLength) file.Truncate(newLength);
  return std::nullopt;
}

std::string LockedMessage(const std::string& path) {
  return NotStored(path, " wird gerade von einem anderen Programm benutzt (etwa einem zweiten "
                         "Grafikkarten-Benchmark) und bleibt unver\xE4ndert.");
}

std::optional<std::string> ReadOnlyMessage(const Settings& settings) {
  switch (settings.readOnlyCause) {
    case ReadOnlyCause::TooLarge:
      return NotStored(settings.path,
                       " ist gr\xF6\xDF" "er als 64 KiB und wird deshalb nur gelesen.");
    case ReadOnlyCause::Unreadable:
      return NotStored(settings.path,
                       " konnte nicht ganz gelesen werden und bleibt unver\xE4ndert.");
    case ReadOnlyCause::Locked:
      return LockedMessage(settings.path);
    case ReadOnlyCause::NotWritable:
      if (settings.notWritableError == EROFS) {
        return NotStored(settings.path, " darf nur gelesen werden", EROFS);
      }
      break;
    case ReadOnlyCause::None:
      break;
  }
  return NotStored(settings.path, " darf nur gelesen werden.");
}

// Sets `key` to `value` in the entries: in its place when it is found, else as a new line
// after the last entry before the first group line.
void SetKey(SettingsContent& content, std::string_view key, std::int32_t value) {
  char digits[16];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  std::string fileKey = FileKey(content, key);
  std::size_t index = FindKey(content, fileKey);
  if (index == content.entries.size()) {
    index = 0;
    while (index < content.entries.size() &&
           content.entries[index].kind != SettingsEntryKind::Group) {
      ++index;
    }
    content.entries.insert(content.entries.begin() + static_cast<std::ptrdiff_t>(index),
                           SettingsEntry{});
  }
  SettingsEntry& entry = content.entries[index];
  entry.kind = SettingsEntryKind::Key;
  entry.text = std::move(fileKey);
  entry.value.assign(digits, written.ptr);
}

// Opens the file that is now at the path for the rewrite, creating a missing one, and
// locks it. `created` tells whether this call made it. The message when that did not work.
std::optional<std::string> OpenForRewrite(Settings& settings, bool& created) {
  const std::string& path = settings.path;
  settings.file = platform::File::CreateNew(path);
  created = settings.file.IsOpen();
  bool existed = false;
  if (!created && settings.file.LastError() == EEXIST) {
    // There already, or a symlink to a file that is still missing: written through.
    existed = true;
    settings.file = platform::File::CreateReadWrite(path);
  }
  if (!settings.file.IsOpen()) {
    const char* what =
        existed ? " konnte nicht ge\xF6" "ffnet werden" : " konnte nicht angelegt werden";
    return NotStored(path, what, settings.file.LastError());
  }
  if (settings.file.TryLock() == platform::File::LockResult::Busy) {
    // Whoever holds the lock may be writing it: even a file made here is left to them.
    created = false;
    settings.file.Close();
    return LockedMessage(path);
  }
  return std::nullopt;
}

// Stores the written values; the message when they were not stored.
std::optional<std::string> Store(Settings& settings) {
  if (settings.readOnly) return ReadOnlyMessage(settings);
  const std::string& path = settings.path;
  if (path.empty()) {
    return NotStored("Es gibt keinen Einstellungsordner, weil weder XDG_CONFIG_HOME noch HOME "
                     "verwendbar ist.");
  }
  if (settings.file.IsOpen()) {
    switch (settings.file.StateAt(path)) {
      case platform::File::PathState::Same:
        break;
      case platform::File::PathState::Moved:
        // Replaced, renamed or removed since it was opened: the values go to the path.
        settings.file.Close();
        break;
      case platform::File::PathState::Unreachable:
        return NotStored(path, " ist nicht mehr erreichbar", settings.file.LastError());
    }
  }
  bool created = false;
  if (!settings.file.IsOpen()) {
    if (std::optional<std::string> failure = OpenForRewrite(settings, created)) return failure;
  }
  const auto fail = [&](std::string message) {
    if (created) {
      settings.file.Close();
      platform::RemoveFile(path);
    }
    return std::optional<std::string>(std::move(message));
  };
  // The entries as the file holds them now, with the written values set again.
  const std::optional<std::string> bytes = settings.file.ReadAtMost(kMaxSettingsFileBytes + 1);
  if (!bytes) {
    return fail(NotStored(path, " konnte nicht gelesen werden und bleibt unver\xE4ndert",
                          settings.file.LastError()));
  }
  if (bytes->size() > kMaxSettingsFileBytes) {
    return fail(
        NotStored(path, " ist inzwischen gr\xF6\xDF" "er als 64 KiB und bleibt unver\xE4ndert."));
  }
  settings.original = *bytes;
  SettingsContent content = ParseSettingsText(*bytes);
  for (const auto& [key, value] : settings.written) SetKey(content, key, value);
  const std::string text = SettingsText(content);
  if (text.size() > kMaxSettingsFileBytes) {
    // It could not be read back whole.
    return fail(
        NotStored(path, " w\xFC" "rde gr\xF6\xDF" "er als 64 KiB und bleibt unver\xE4ndert."));
  }
  std::optional<std::string> failure = StoreInPlace(settings, text);
  if (failure) return fail(std::move(*failure));
  return std::nullopt;
}

}  // namespace

SettingsContent ParseSettingsText(std::string_view bytes) {
  SettingsContent content;
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    content.utf8 = true;
    bytes.remove_prefix(kUtf8Mark.size());
  }
  // A run of CR and LF is one line break, so empty lines never reach ParseLine.
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = start;
    while (end < bytes.size() && !IsLineEnd(bytes[end])) ++end;
    if (end > start) {
      if (std::optional<SettingsEntry> entry = ParseLine(bytes.substr(start, end - start))) {
        content.entries.push_back(std::move(*entry));
      }
    }
    start = end;
    while (start < bytes.size() && IsLineEnd(bytes[start])) ++start;
  }
  return content;
}

std::string SettingsText(const SettingsContent& content) {
  std::string text;
  if (content.utf8) {
    text += kUtf8Mark;
    text += kLineEnd;
  }
  for (const SettingsEntry& entry : content.entries) {
    switch (entry.kind) {
      case SettingsEntryKind::Group:
        text += '[';
        text += entry.text;
        text += ']';
        break;
      case SettingsEntryKind::Comment:
        text += "; ";
        text += entry.text;
        break;
      case SettingsEntryKind::Key:
        text += entry.text;
        text += " = ";
        text += entry.value;
        break;
    }
    text += kLineEnd;
  }
  // A key that itself begins with the mark must not turn a file without one into UTF-8:
  // an empty line in front keeps the mark away from octet 0.
  if (!content.utf8 && text.starts_with(kUtf8Mark)) text.insert(0, kLineEnd);
  return text;
}

std::int32_t ReadScanfInt(std::string_view text) {
  std::size_t i = 0;
  const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Magnitude, held at one past the int32 range once it gets there.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  if (negative) return static_cast<std::int32_t>(-magnitude);
  return static_cast<std::int32_t>(std::min(magnitude, kLimit - 1));
}

std::string LocateSettingsFolder() {
  std::optional<std::string> base = UsableBase("XDG_CONFIG_HOME");
  if (!base) {
    base = UsableBase("HOME");
    if (!base) return {};
    *base += "/.config";
  }
  const std::string folder = *base + "/" + std::string(kFolderName);
  // A symlink named Zendravo may lead anywhere, the root too.
  if (platform::IsFilesystemRoot(*base) || platform::IsFilesystemRoot(folder)) return {};
  // Whatever is there already is left alone; whether creating works shows when the file
  // is opened.
  if (platform::QueryPath(folder) == platform::PathKind::Missing) {
    platform::CreateFolderWithParents(*base, kBaseFolderMode);
    platform::CreateFolder(folder, kFolderMode);
  }
  return folder + "/";
}

std::string SettingsFilePath(const std::string& folder) {
  if (folder.empty()) return {};
  return folder + std::string(kSettingsFileName);
}

void OpenSettings(Settings& settings, const std::string& path) {
  CloseSettings(settings);
  settings.open = true;
  settings.path = path;
  if (path.empty()) return;
  settings.file = platform::File::OpenReadWrite(path);
  if (!settings.file.IsOpen()) {
    settings.readOnly = true;
    settings.readOnlyCause = ReadOnlyCause::NotWritable;
    settings.notWritableError = settings.file.LastError();
    settings.file = platform::File::OpenReadOnly(path);
  } else if (settings.file.TryLock() == platform::File::LockResult::Busy) {
    // Another instance has it open: it is read as it is, and left to that one.
    settings.readOnly = true;
    settings.readOnlyCause = ReadOnlyCause::Locked;
  }
  if (!settings.file.IsOpen()) {
    // Counts as missing: created on close if a value is written.
    settings.readOnly = false;
    settings.readOnlyCause = ReadOnlyCause::None;
    settings.rememberedPath = path;
    return;
  }
  // One octet more than the limit tells a file at the limit from a larger one.
  std::optional<std::string> bytes = settings.file.ReadAtMost(kMaxSettingsFileBytes + 1);
  if (!bytes) {
    // Writing back what was read so far would lose the rest of the file.
    settings.readOnly = true;
    settings.readOnlyCause = ReadOnlyCause::Unreadable;
    return;
  }
  if (bytes->size() > kMaxSettingsFileBytes) {
    bytes->resize(kMaxSettingsFileBytes);
    settings.readOnly = true;
    settings.readOnlyCause = ReadOnlyCause::TooLarge;
  } else if (!settings.readOnly) {
    settings.original = *bytes;
  }
  settings.content = ParseSettingsText(*bytes);
}

std::int32_t ReadSettingInt(const Settings& settings, std::string_view key,
                            std::int32_t fallback) {
  if (!settings.open) return fallback;
  const SettingsContent& content = settings.content;
  const std::size_t index = FindKey(content, FileKey(content, key));
  if (index == content.entries.size()) return fallback;
  return ReadScanfInt(content.entries[index].value);
}

void WriteSettingInt(Settings& settings, std::string_view key, std::int32_t value) {
  if (!settings.open) return;
  SetKey(settings.content, key, value);
  const auto known = std::find_if(settings.written.begin(), settings.written.end(),
                                  [key](const auto& write) { return SameKey(write.first, key); });
  if (known != settings.written.end()) {
    known->second = value;
  } else {
    settings.written.emplace_back(key, value);
  }
  settings.modified = true;
}

std::optional<std::string> CloseSettings(Settings& settings) {
  if (!settings.open) return std::nullopt;
  std::optional<std::string> failure;
  if (settings.modified) failure = Store(settings);
  settings = Settings{};
  return failure;
}

void SetRewriteHookForTests(void (*hook)()) { g_rewriteHook = hook; }

}  // namespace settings
