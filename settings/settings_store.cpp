// SettingsFile's store: the values written into the file now at the path, all or nothing.
#include "settings/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "encoding/cp1252_text.h"
#include "os/user_folders.h"
#include "settings/file_error_text.h"

namespace settings {

using namespace encoding::literals;

namespace {

// The padding after a new text that is shorter than the file: a run of line breaks reads as
// one, so the text followed by any number of them reads as the text alone.
constexpr char kPadding = '\n';

static_assert(kMaxSettingsFileBytes == 64 * 1024, "the messages below name the limit");

// The messages are UTF-8, as the paths in them are.
std::string NotStored(std::string_view whyUtf8) {
  return encoding::Cp1252ToUtf8("Die Einstellung wurde nicht gespeichert. "_cp1252) +
         std::string(whyUtf8);
}

// "Die Datei <path><what>".
std::string NotStored(const std::string& path, encoding::Cp1252View what) {
  return NotStored(encoding::Cp1252ToUtf8("Die Datei "_cp1252) + os::PathText(path) +
                   encoding::Cp1252ToUtf8(what));
}

// "Die Datei <path><what> (<why the system refused>)."
std::string NotStored(const std::string& path, encoding::Cp1252View what, int error) {
  return NotStored(path, what + " ("_cp1252 + FileErrorText(error) + ")."_cp1252);
}

// Writes `text` over the open file in place, all or nothing: a longer text first extends
// the file by line breaks (the space is taken before any old byte changes), then the text
// and padding cover the whole length in one write, then the file is cut after the text.
// On a failure the old bytes (`original`) are put back. Returns the message when it did not
// work.
std::optional<std::string> StoreInPlace(const os::File& file, const std::string& path,
                                        const std::string& original, const std::string& text) {
  const std::uint64_t oldLength = file.Length().value_or(original.size());
  if (oldLength > kMaxSettingsFileBytes) {
    return NotStored(path, " ist inzwischen größer als 64 KiB und bleibt unverändert."_cp1252);
  }
  const std::uint64_t newLength = text.size();
  if (newLength > oldLength &&
      !file.WriteAt(oldLength, std::string(newLength - oldLength, kPadding))) {
    const int error = file.LastError();
    file.Truncate(oldLength);
    return NotStored(path, " konnte nicht geschrieben werden und ist unverändert"_cp1252, error);
  }
  std::string bytes = text;
  bytes.resize(std::max(oldLength, newLength), kPadding);
  if (!file.WriteAt(0, bytes)) {
    const int error = file.LastError();
    if (file.WriteAt(0, original) && file.Truncate(original.size())) {
      return NotStored(path, " konnte nicht geschrieben werden und ist unverändert"_cp1252, error);
    }
    return NotStored(path,
                     " konnte nicht geschrieben werden und ihr alter Inhalt ließ sich nicht "
                     "wiederherstellen"_cp1252,
                     error);
  }
  // Should the cut fail, the line breaks after the text stay: the file reads the same.
  if (bytes.size() > newLength) file.Truncate(newLength);
  return std::nullopt;
}

std::string LockedMessage(const std::string& path) {
  return NotStored(path, " wird gerade von einem anderen Programm benutzt (etwa einem zweiten "
                         "Grafikkarten-Benchmark) und bleibt unverändert."_cp1252);
}

// `notWritableError`: why opening for writing failed (NotWritable).
std::string ReadOnlyMessage(ReadOnlyCause cause, const std::string& path, int notWritableError) {
  switch (cause) {
    case ReadOnlyCause::TooLarge:
      return NotStored(path, " ist größer als 64 KiB und wird deshalb nur gelesen."_cp1252);
    case ReadOnlyCause::Unreadable:
      return NotStored(path, " konnte nicht ganz gelesen werden und bleibt unverändert."_cp1252);
    case ReadOnlyCause::Locked:
      return LockedMessage(path);
    case ReadOnlyCause::NotWritable:
      if (notWritableError == EROFS) {
        return NotStored(path, " ist schreibgeschützt"_cp1252, EROFS);
      }
      break;
    case ReadOnlyCause::None:
      break;
  }
  return NotStored(path, " ist schreibgeschützt."_cp1252);
}

// Opens the file that is now at the path for the rewrite, creating a missing one, and
// locks it, into `file`. `created` tells whether this call made it. The message when that did
// not work.
std::optional<std::string> OpenForRewrite(os::File& file, const std::string& path,
                                          bool& created) {
  file = os::File::CreateNew(path);
  created = file.IsOpen();
  bool existed = false;
  if (!created && file.LastError() == EEXIST) {
    // There already, or a symlink to a file that is still missing: written through.
    existed = true;
    file = os::File::CreateReadWrite(path);
  }
  if (!file.IsOpen() && file.LastError() == EBUSY) {
    // Another program has it open for writing and keeps writers out (win_os/'s sharing).
    return LockedMessage(path);
  }
  if (!file.IsOpen()) {
    const encoding::Cp1252View what =
        existed ? " konnte nicht geöffnet werden"_cp1252 : " konnte nicht angelegt werden"_cp1252;
    return NotStored(path, what, file.LastError());
  }
  if (file.TryLock() == os::File::LockResult::Busy) {
    // Whoever holds the lock may be writing it: even a file made here is left to them.
    created = false;
    file.Close();
    return LockedMessage(path);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SettingsFile::StoreSettings() {
  if (IsReadOnly()) return ReadOnlyMessage(m_readOnlyCause, m_path, m_notWritableError);
  const std::string& path = m_path;
  if (path.empty()) {
    return NotStored(encoding::Cp1252ToUtf8("Es gibt keinen Einstellungsordner, weil "_cp1252 +
                                            os::MissingSettingsBaseReason() + "."_cp1252));
  }
  if (m_file.IsOpen()) {
    switch (m_file.StateAt(path)) {
      case os::File::PathState::Same:
        break;
      case os::File::PathState::Moved:
        // Replaced, renamed or removed since it was opened: the values go to the path.
        m_file.Close();
        break;
      case os::File::PathState::Unreachable:
        return NotStored(path, " ist nicht mehr erreichbar"_cp1252, m_file.LastError());
    }
  }
  bool created = false;
  if (!m_file.IsOpen()) {
    if (std::optional<std::string> failure = OpenForRewrite(m_file, path, created)) {
      return failure;
    }
  }
  const auto fail = [&](std::string message) {
    if (created) {
      m_file.Close();
      os::RemoveFile(path);
    }
    return std::optional<std::string>(std::move(message));
  };
  // The entries as the file holds them now, with the written values set again.
  const std::optional<std::string> bytes = m_file.ReadAtMost(kMaxSettingsFileBytes + 1);
  if (!bytes) {
    return fail(NotStored(path, " konnte nicht gelesen werden und bleibt unverändert"_cp1252,
                          m_file.LastError()));
  }
  if (bytes->size() > kMaxSettingsFileBytes) {
    return fail(
        NotStored(path, " ist inzwischen größer als 64 KiB und bleibt unverändert."_cp1252));
  }
  m_original = *bytes;
  SettingsContent content = ParseSettingsText(*bytes);
  m_values.ApplyWritesTo(content);
  const std::string text = SettingsText(content);
  if (text.size() > kMaxSettingsFileBytes) {
    // It could not be read back whole.
    return fail(
        NotStored(path, " würde größer als 64 KiB und bleibt unverändert."_cp1252));
  }
  std::optional<std::string> failure = StoreInPlace(m_file, path, m_original, text);
  if (failure) return fail(std::move(*failure));
  return std::nullopt;
}

}  // namespace settings
