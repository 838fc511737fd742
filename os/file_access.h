#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "encoding/cp1252_text.h"

// Environment, folders and files as the settings file needs them: the interface. posix_os/
// and win_os/ implement it, one for each program; the program links one of them.
namespace os {

// The variable's value; nothing when it is not set (an empty value is a value).
std::optional<std::string> EnvironmentValue(const char* name);

enum class PathKind {
  Missing,  // nothing of that name, or a parent that is no folder
  Folder,   // a folder, or a symlink to one
  Other,    // anything else that exists, or something that cannot be looked at
};
PathKind QueryPath(const std::string& path);

// The path names the filesystem root of this process (by device and inode, so "/tmp/..",
// "/." and a symlink to "/" count). False when it cannot be looked at.
bool IsFilesystemRoot(const std::string& path);

// mkdir(path, mode), the umask applying. True when the folder was made.
bool CreateFolder(const std::string& path, unsigned mode);
// Makes each missing folder along the absolute `path`, itself included, with `mode`;
// existing ones are left as they are. True when `path` is a folder afterwards.
bool CreateFolderWithParents(const std::string& path, unsigned mode);

// An open regular file; default-constructed it is not open. Every opening accepts only a
// regular file (symlinks to one are followed): a FIFO, device, folder or socket at the path
// counts as a file that could not be opened, and opening never blocks on one.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // An existing file, for reading and writing. EBUSY: another open of the file keeps this
  // one out (win_os/: another program has it open for writing; sharing modes are the lock
  // there, see TryLock). Never from posix_os/.
  static File OpenReadWrite(const std::string& path);
  // An existing file, for reading only.
  static File OpenReadOnly(const std::string& path);
  // A file that did not exist until now, for reading and writing, with mode 0666 (the umask
  // applying). Not open when anything, of whatever kind, stands at the path.
  static File CreateNew(const std::string& path);
  // The file for reading and writing, created with mode 0666 (the umask applying) when
  // missing; a symlink to a missing file creates its target.
  static File CreateReadWrite(const std::string& path);
  // A creating open that fails because a folder on the way is missing gives, instead of
  // ENOENT, the reason the folder could not have been made there: EROFS when the nearest
  // existing folder on the way lies on a read-only filesystem, EACCES when it takes no new
  // folder from this user.

  bool IsOpen() const { return m_handle >= 0; }
  // The bytes from offset 0 up to the end of the file, but at most `limit` of them: the
  // memory taken is bounded by `limit` however large the file is. Nothing when a read fails.
  std::optional<std::string> ReadAtMost(std::size_t limit) const;
  // The file's current length in octets; nothing when it cannot be asked.
  std::optional<std::uint64_t> Length() const;
  // Writes `bytes` at `offset`. True only when every byte was written.
  bool WriteAt(std::uint64_t offset, std::string_view bytes) const;
  // Cuts the file (or extends it with zeros) to `length` octets.
  bool Truncate(std::uint64_t length) const;
  // Takes an exclusive advisory lock on the whole file without waiting; it lasts until the
  // file is closed (an open file description lock: a second File of the same process is
  // kept out too). Needs a file open for writing. Busy: another open file holds a lock.
  // Unsupported: the filesystem keeps no locks (some network filesystems). In win_os/ every
  // opening for writing lets others only read, which keeps every other writer out from the
  // opening on: TryLock then gives Locked for any open file, and a contender fails earlier,
  // at its opening, with EBUSY.
  enum class LockResult { Locked, Busy, Unsupported };
  LockResult TryLock() const;
  // Where the file stands to `path` as it is now (symlinks followed). Moved: another file
  // is there, or nothing is (the open file was replaced, renamed or removed). Unreachable:
  // the path cannot be looked at (a symlink loop, a name too long, no permission); the
  // reason is in LastError.
  enum class PathState { Same, Moved, Unreachable };
  PathState StateAt(const std::string& path) const;
  // The errno of the last operation on this file that failed, opening included; 0 when
  // none has. A path that is no regular file gives EISDIR for a folder, else EINVAL.
  int LastError() const { return m_error; }
  void Close();

 private:
  explicit File(int handle) : m_handle(handle) {}
  // `flags`: the implementation's own open mode.
  static File OpenRegular(const std::string& path, int flags);

  // A file descriptor in posix_os/; a handle in win_os/ (only its low 32 bits are
  // significant, as HandleToLong/LongToHandle rely on); -1 when not open.
  int m_handle = -1;
  mutable int m_error = 0;
};

// Removes the file at `path` (not a folder). True when it was removed.
bool RemoveFile(const std::string& path);

// `path` as UTF-8 text for a message: posix_os/ shows a path as its bytes are; in win_os/ a
// path is UTF-8 already (the program reaches files through the wide functions).
std::string PathText(const std::string& path);

// A system error code that no errno value describes, as File::LastError gives it: the code
// plus kSystemErrorBase, above every errno value, so that a message can still name it.
inline constexpr int kSystemErrorBase = 0x10000;

}  // namespace os
