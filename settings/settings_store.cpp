#include "settings/settings_store.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "encoding/cp1252.h"
#include "os/user_folders.h"

namespace settings {
namespace {

void (*g_rewriteHook)() = nullptr;

// The padding after a new text that is shorter than the file: a run of line breaks reads as
// one, so the text followed by any number of them reads as the text alone.
constexpr char kPadding = '\n';

static_assert(kMaxSettingsFileBytes == 64 * 1024, "the messages below name the limit");

std::string NotStored(std::string_view why) {
  return encoding::Cp1252ToUtf8("Die Einstellung wurde nicht gespeichert. ") + std::string(why);
}

std::string NotStored(const std::string& path, std::string_view what) {
  return NotStored("Die Datei " + os::PathText(path) + encoding::Cp1252ToUtf8(what));
}

std::string NotStored(const std::string& path, std::string_view what, int error) {
  return NotStored(path, std::string(what) + " (" + os::FileErrorText(error) + ").");
}

// Writes `text` over the open file in place, all or nothing: a longer text first extends
// the file by line breaks (the space is taken before any old byte changes), then the text
// and padding cover the whole length in one write, then the file is cut after the text.
// On a failure the old bytes are put back. Returns the message when it did not work.
std::optional<std::string> StoreInPlace(const Settings& userSettings, const std::string& text) {
  const os::File& file = userSettings.file;
  const std::string& path = userSettings.path;
  const std::uint64_t oldLength = file.Length().value_or(userSettings.original.size());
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
    if (file.WriteAt(0, userSettings.original) && file.Truncate(userSettings.original.size())) {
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

std::optional<std::string> ReadOnlyMessage(const Settings& userSettings) {
  switch (userSettings.readOnlyCause) {
    case ReadOnlyCause::TooLarge:
      return NotStored(userSettings.path,
                       " ist gr\xF6\xDF" "er als 64 KiB und wird deshalb nur gelesen.");
    case ReadOnlyCause::Unreadable:
      return NotStored(userSettings.path,
                       " konnte nicht ganz gelesen werden und bleibt unver\xE4ndert.");
    case ReadOnlyCause::Locked:
      return LockedMessage(userSettings.path);
    case ReadOnlyCause::NotWritable:
      if (userSettings.notWritableError == EROFS) {
        return NotStored(userSettings.path, " darf nur gelesen werden", EROFS);
      }
      break;
    case ReadOnlyCause::None:
      break;
  }
  return NotStored(userSettings.path, " darf nur gelesen werden.");
}

// Opens the file that is now at the path for the rewrite, creating a missing one, and
// locks it. `created` tells whether this call made it. The message when that did not work.
std::optional<std::string> OpenForRewrite(Settings& userSettings, bool& created) {
  const std::string& path = userSettings.path;
  userSettings.file = os::File::CreateNew(path);
  created = userSettings.file.IsOpen();
  bool existed = false;
  if (!created && userSettings.file.LastError() == EEXIST) {
    // There already, or a symlink to a file that is still missing: written through.
    existed = true;
    userSettings.file = os::File::CreateReadWrite(path);
  }
  if (!userSettings.file.IsOpen() && userSettings.file.LastError() == EBUSY) {
    // Another program has it open for writing and keeps writers out (Windows' sharing).
    return LockedMessage(path);
  }
  if (!userSettings.file.IsOpen()) {
    const char* what =
        existed ? " konnte nicht ge\xF6" "ffnet werden" : " konnte nicht angelegt werden";
    return NotStored(path, what, userSettings.file.LastError());
  }
  if (userSettings.file.TryLock() == os::File::LockResult::Busy) {
    // Whoever holds the lock may be writing it: even a file made here is left to them.
    created = false;
    userSettings.file.Close();
    return LockedMessage(path);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> StoreSettings(Settings& userSettings) {
  if (userSettings.readOnly) return ReadOnlyMessage(userSettings);
  const std::string& path = userSettings.path;
  if (path.empty()) {
    return NotStored(encoding::Cp1252ToUtf8("Es gibt keinen Einstellungsordner, weil " +
                                            os::MissingSettingsBaseReason() + "."));
  }
  if (userSettings.file.IsOpen()) {
    switch (userSettings.file.StateAt(path)) {
      case os::File::PathState::Same:
        break;
      case os::File::PathState::Moved:
        // Replaced, renamed or removed since it was opened: the values go to the path.
        userSettings.file.Close();
        break;
      case os::File::PathState::Unreachable:
        return NotStored(path, " ist nicht mehr erreichbar", userSettings.file.LastError());
    }
  }
  bool created = false;
  if (!userSettings.file.IsOpen()) {
    if (std::optional<std::string> failure = OpenForRewrite(userSettings, created)) return failure;
  }
  const auto fail = [&](std::string message) {
    if (created) {
      userSettings.file.Close();
      os::RemoveFile(path);
    }
    return std::optional<std::string>(std::move(message));
  };
  // The entries as the file holds them now, with the written values set again.
  const std::optional<std::string> bytes = userSettings.file.ReadAtMost(kMaxSettingsFileBytes + 1);
  if (!bytes) {
    return fail(NotStored(path, " konnte nicht gelesen werden und bleibt unver\xE4ndert",
                          userSettings.file.LastError()));
  }
  if (bytes->size() > kMaxSettingsFileBytes) {
    return fail(
        NotStored(path, " ist inzwischen gr\xF6\xDF" "er als 64 KiB und bleibt unver\xE4ndert."));
  }
  userSettings.original = *bytes;
  SettingsContent content = ParseSettingsText(*bytes);
  for (const auto& [key, value] : userSettings.written) SetKey(content, key, value);
  const std::string text = SettingsText(content);
  if (text.size() > kMaxSettingsFileBytes) {
    // It could not be read back whole.
    return fail(
        NotStored(path, " w\xFC" "rde gr\xF6\xDF" "er als 64 KiB und bleibt unver\xE4ndert."));
  }
  std::optional<std::string> failure = StoreInPlace(userSettings, text);
  if (failure) return fail(std::move(*failure));
  return std::nullopt;
}

void SetRewriteHookForTests(void (*hook)()) { g_rewriteHook = hook; }

}  // namespace settings
