#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "os/file_access.h"
#include "settings/settings_seam.h"
#include "settings/settings_values.h"

// The per-user settings file, an INI-style text file with one key the program uses
// ("HideTip"). It is never changed unless a value was written.
namespace settings {

// Files up to this size are read whole and may be rewritten; a normal settings file is a
// few hundred octets. Of a larger file only the first kMaxSettingsFileBytes are read, the
// keys found there count, and the file is never written: it would be rewritten from a part.
inline constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

// Why values written into open settings will not reach the file.
enum class ReadOnlyCause {
  None,         // they will, as far as anyone can tell before trying
  NotWritable,  // the file could be opened for reading only
  TooLarge,     // over kMaxSettingsFileBytes
  Unreadable,   // a read failed part way
  Locked,       // another program (a second instance) holds the file's lock
};

// A settings file, open from its construction (or OpenSettings) until CloseSettings. While
// it is open and writable, the file is locked (an advisory lock; in win_os/ its sharing
// mode): a second instance opening it meanwhile only reads it.
//
// Ending without CloseSettings closes the file and releases its lock WITHOUT writing. That
// is deliberate: a value is stored only by an explicit close, whose caller (the program's
// flow) says on stderr why it could not be stored. A store at the end of a scope would have
// nobody to tell, and would also run while an exception leaves the flow, when the file is
// better left alone.
//
// Not copied or moved: the lock belongs to one object in one place.
class SettingsFile final : public Settings {
 public:
  // Not open: reads give their fallback, writes go nowhere, closing says nothing.
  SettingsFile() = default;
  // Opens `path` as OpenSettings does.
  explicit SettingsFile(const std::string& path);
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  // Closes what was open as CloseSettings does and returns what that said, then opens
  // `path` for reading and writing, else for reading only, and loads its entries. An empty
  // path stands for no settings folder: nothing is read, and a write is refused on close. A
  // file that cannot be opened counts as missing; it is not created here.
  [[nodiscard]] std::optional<std::string> OpenSettings(const std::string& path);
  // The key's value; `fallback` when not open or the key is not found before the first
  // group line. Keys compare without regard to the case of A-Z.
  std::int32_t ReadSettingInt(std::string_view key, std::int32_t fallback) const override;
  // Changes the entries in memory only; the file is written by CloseSettings. Nothing when
  // not open.
  void WriteSettingInt(std::string_view key, std::int32_t value) override;
  // Writes the values back when anything was written since OpenSettings and the file can
  // be written (creating a missing file), then closes. An unmodified file keeps its exact
  // bytes. The values go into the file as it is now at the path: the written keys are set
  // again in its current entries. A file replaced meanwhile (an editor saving under the same
  // name) gets them, a removed one is created anew; the file first opened is written only
  // while it is still at the path.
  // The rewrite happens in place (same file, mode and owner; a symlink is written through)
  // and all or nothing: when the new text cannot be stored whole (a full disk, a size
  // limit), the file keeps its old bytes, and a file made for it is removed again. A kill
  // between the write and the final cut leaves the new text followed by line breaks, which
  // reads the same.
  // Returns nothing when there was nothing to store or it was stored; else a line for stderr
  // (UTF-8) saying that the setting was not stored, and why. Nothing when not open.
  std::optional<std::string> CloseSettings() override;

  bool IsOpen() const { return m_open; }
  // As given to OpenSettings; empty when not open.
  const std::string& Path() const { return m_path; }
  // Whether a file was found and opened; false for a missing or unopenable one.
  bool HasFile() const { return m_file.IsOpen(); }
  // Why a write would not be stored; None while it may be.
  ReadOnlyCause WhyReadOnly() const { return m_readOnlyCause; }
  bool IsReadOnly() const { return m_readOnlyCause != ReadOnlyCause::None; }
  // Whether a value was written since OpenSettings.
  bool IsModified() const { return m_values.IsModified(); }
  // The entries as read, with the values written since.
  const SettingsContent& Content() const { return m_values.Content(); }

 private:
  void Open(const std::string& path);
  // Writes the values written into the file now at m_path (settings_store.cpp). Nothing
  // when they were stored; else the line for stderr saying why not.
  std::optional<std::string> StoreSettings();
  void Reset();

  bool m_open = false;
  std::string m_path;  // empty: no settings folder
  os::File m_file;     // not open when no file could be opened
  ReadOnlyCause m_readOnlyCause = ReadOnlyCause::None;
  int m_notWritableError = 0;  // why opening for writing failed (NotWritable)
  std::string m_original;      // the file's bytes as read, when it was read whole
  SettingsValues m_values;     // empty when not open
};

}  // namespace settings
