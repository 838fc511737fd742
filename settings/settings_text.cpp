#include "settings/settings_text.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include "encoding/cp1252_text.h"
#include "encoding/utf16.h"

namespace settings {
namespace {

// The byte order marks, octet by octet.
constexpr char kUtf8MarkOctets[] = {static_cast<char>(0xEF), static_cast<char>(0xBB),
                                    static_cast<char>(0xBF)};
constexpr char kUtf16LeMarkOctets[] = {static_cast<char>(0xFF), static_cast<char>(0xFE)};
constexpr char kUtf16BeMarkOctets[] = {static_cast<char>(0xFE), static_cast<char>(0xFF)};
constexpr std::string_view kUtf8Mark(kUtf8MarkOctets, sizeof kUtf8MarkOctets);
constexpr std::string_view kUtf16LeMark(kUtf16LeMarkOctets, sizeof kUtf16LeMarkOctets);
constexpr std::string_view kUtf16BeMark(kUtf16BeMarkOctets, sizeof kUtf16BeMarkOctets);
constexpr std::string_view kLineEnd = "\r\n";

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

}  // namespace

SettingsContent ParseSettingsText(std::string_view bytes) {
  SettingsContent content;
  std::string decoded;  // the text of a UTF-16 file, as UTF-8
  if (bytes.starts_with(kUtf8Mark)) {
    content.encoding = SettingsEncoding::Utf8;
    bytes.remove_prefix(kUtf8Mark.size());
  } else if (bytes.starts_with(kUtf16LeMark) || bytes.starts_with(kUtf16BeMark)) {
    const bool bigEndian = bytes.starts_with(kUtf16BeMark);
    content.encoding = bigEndian ? SettingsEncoding::Utf16Be : SettingsEncoding::Utf16Le;
    decoded = encoding::Utf16ToUtf8(bytes.substr(kUtf16LeMark.size()), bigEndian);
    bytes = decoded;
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
  if (content.encoding == SettingsEncoding::Utf8) {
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
  switch (content.encoding) {
    case SettingsEncoding::SingleByte:
      // A key that begins with a mark must not turn the file into one of that encoding: an
      // empty line in front keeps the mark away from octet 0.
      if (text.starts_with(kUtf8Mark) || text.starts_with(kUtf16LeMark) ||
          text.starts_with(kUtf16BeMark)) {
        text.insert(0, kLineEnd);
      }
      return text;
    case SettingsEncoding::Utf8:
      return text;
    case SettingsEncoding::Utf16Le:
      return std::string(kUtf16LeMark) + encoding::Utf8ToUtf16(text, false);
    case SettingsEncoding::Utf16Be:
      return std::string(kUtf16BeMark) + encoding::Utf8ToUtf16(text, true);
  }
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

std::string FileKey(const SettingsContent& content, std::string_view key) {
  if (content.encoding == SettingsEncoding::SingleByte) return std::string(key);
  return encoding::Cp1252ToUtf8(encoding::Cp1252View::FromBytes(key));
}

std::size_t FindKey(const SettingsContent& content, std::string_view fileKey) {
  for (std::size_t i = 0; i < content.entries.size(); ++i) {
    const SettingsEntry& entry = content.entries[i];
    if (entry.kind == SettingsEntryKind::Group) break;
    if (entry.kind == SettingsEntryKind::Key && SameKey(entry.text, fileKey)) return i;
  }
  return content.entries.size();
}

std::int32_t ReadKeyInt(const SettingsContent& content, std::string_view key,
                        std::int32_t fallback) {
  const std::size_t index = FindKey(content, FileKey(content, key));
  if (index == content.entries.size()) return fallback;
  return ReadScanfInt(content.entries[index].value);
}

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

}  // namespace settings
