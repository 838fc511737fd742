// os::File on Windows: a HANDLE kept as the int the class holds (HandleToLong/LongToHandle:
// only the low 32 bits of a kernel handle are significant). Paths are UTF-8, and UTF-16 for
// the system (the W functions).
//
// Sharing stands in for POSIX's advisory lock: every opening for writing lets others only
// read the file, so while it is open no other program can open it for writing, and an
// opening for writing fails with EBUSY (ERROR_SHARING_VIOLATION) while another program
// has it open for writing. An opening for reading only lets others read, write, rename and
// remove the file.
#include "os/file_access.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "win_os/path_names.h"
#include "win_os/system_errors.h"
#include "win_os/text_conversion.h"
#include "win_os/unique_handle.h"

namespace os {
namespace {

constexpr DWORD kReadChunk = 64 * 1024;   // octets per ReadFile call
constexpr DWORD kWriteChunk = 1 << 20;    // octets per WriteFile call

// The `flags` of File::OpenRegular.
enum OpenKind : int { kReadWrite, kReadOnly, kCreateNew, kCreateReadWrite };

struct OpenSpec {
  DWORD access;
  DWORD share;
  DWORD disposition;
};

OpenSpec SpecFor(int kind) {
  constexpr DWORD kReadWriteAccess = GENERIC_READ | GENERIC_WRITE;
  switch (kind) {
    case kReadOnly:
      return {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
              OPEN_EXISTING};
    case kCreateNew:
      return {kReadWriteAccess, FILE_SHARE_READ, CREATE_NEW};
    case kCreateReadWrite:
      return {kReadWriteAccess, FILE_SHARE_READ, OPEN_ALWAYS};
    default:
      return {kReadWriteAccess, FILE_SHARE_READ, OPEN_EXISTING};
  }
}

HANDLE AsHandle(int handle) { return LongToHandle(handle); }

bool IsCreating(int kind) { return kind == kCreateNew || kind == kCreateReadWrite; }

DWORD Attributes(const std::string& path) {
  const std::optional<std::wstring> wide = win_os::SystemPath(path);
  return wide ? GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
}

bool IsReadOnlyVolume(const std::wstring& folder) {
  std::wstring volume(MAX_PATH + 1, L'\0');
  DWORD flags = 0;
  return GetVolumePathNameW(folder.c_str(), volume.data(), MAX_PATH + 1) &&
         GetVolumeInformationW(volume.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr,
                               0) &&
         (flags & FILE_READ_ONLY_VOLUME) != 0;
}

// Why the missing folders on the way to `path` could not have been made: EROFS when the
// nearest existing folder lies on a read-only volume, EACCES when it takes no new folder
// from this user (its access rules; under Wine, what the Unix side refuses), else ENOENT.
// The second is learned by making the first missing folder there, which is removed again at
// once: the folder's access rules are no sure guide (under Wine they follow the Unix mode,
// which does not bind root, and miss whatever else refuses, such as an immutable folder).
int MissingFolderError(const std::string& path) {
  const std::optional<std::string> full = win_os::FullPath(path);
  if (!full) return ENOENT;
  const std::size_t root = win_os::RootLength(*full);
  std::string folder = *full;
  std::string below;  // the first missing folder under `folder`
  while (folder.size() > root) {
    const std::size_t separator = folder.find_last_of("\\/");
    if (separator == std::string::npos || separator + 1 < root) return ENOENT;
    below = folder;
    folder.resize(std::max(separator, root));
    const DWORD attributes = Attributes(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    const std::optional<std::wstring> wideFolder = win_os::SystemPath(folder);
    const std::optional<std::wstring> wideBelow = win_os::SystemPath(below);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || !wideFolder || !wideBelow) return ENOENT;
    if (IsReadOnlyVolume(*wideFolder)) return EROFS;
    if (below == *full) return ENOENT;  // the file's own folder is there
    if (CreateDirectoryW(wideBelow->c_str(), nullptr)) {
      RemoveDirectoryW(wideBelow->c_str());
      return ENOENT;
    }
    const DWORD code = GetLastError();
    return code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT
               ? win_os::ErrnoFromSystemError(code)
               : ENOENT;
  }
  return ENOENT;
}

// The errno for a failed CreateFileW of `kind` at `path`.
int OpenError(const std::string& path, int kind, DWORD code) {
  if (code == ERROR_ACCESS_DENIED) {
    // A folder is refused like a file one may not open; whatever stands at the path makes
    // a creating open fail as "exists".
    const DWORD attributes = Attributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if (kind == kCreateNew) return EEXIST;
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
    }
  }
  const int error = win_os::ErrnoFromSystemError(code);
  return error == ENOENT && IsCreating(kind) ? MissingFolderError(path) : error;
}

}  // namespace

File::~File() { Close(); }

File::File(File&& other) noexcept
    : m_handle(std::exchange(other.m_handle, -1)), m_error(other.m_error) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    m_handle = std::exchange(other.m_handle, -1);
    m_error = other.m_error;
  }
  return *this;
}

File File::OpenRegular(const std::string& path, int flags) {
  const std::optional<std::wstring> wide = win_os::SystemPath(path);
  if (!wide) {
    File failed;
    failed.m_error = win_os::ErrnoFromSystemError(GetLastError());
    return failed;
  }
  const OpenSpec spec = SpecFor(flags);
  const HANDLE handle = CreateFileW(wide->c_str(), spec.access, spec.share, nullptr,
                                    spec.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    File failed;
    failed.m_error = OpenError(path, flags, GetLastError());
    return failed;
  }
  File file(HandleToLong(handle));
  // A device ("NUL", "COM1"), a pipe or a console opened by name is no file.
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    file.m_error = EINVAL;
    file.Close();
  } else if (!GetFileInformationByHandle(handle, &info)) {
    file.m_error = win_os::ErrnoFromSystemError(GetLastError());
    file.Close();
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    file.m_error = EISDIR;
    file.Close();
  }
  return file;
}

File File::OpenReadWrite(const std::string& path) { return OpenRegular(path, kReadWrite); }

File File::OpenReadOnly(const std::string& path) { return OpenRegular(path, kReadOnly); }

File File::CreateNew(const std::string& path) { return OpenRegular(path, kCreateNew); }

File File::CreateReadWrite(const std::string& path) {
  return OpenRegular(path, kCreateReadWrite);
}

std::optional<std::string> File::ReadAtMost(std::size_t limit) const {
  if (m_handle < 0) return std::nullopt;
  std::string bytes;
  while (bytes.size() < limit) {
    const std::size_t used = bytes.size();
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(kReadChunk, limit - used));
    bytes.resize(used + chunk);
    OVERLAPPED at{};  // the offset to read from; the handle itself is synchronous
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(used));
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(used) >> 32);
    DWORD got = 0;
    if (!ReadFile(AsHandle(m_handle), bytes.data() + used, chunk, &got, &at)) {
      const DWORD code = GetLastError();
      if (code != ERROR_HANDLE_EOF) {
        m_error = win_os::ErrnoFromSystemError(code);
        return std::nullopt;
      }
      got = 0;
    }
    bytes.resize(used + got);
    if (got == 0) break;
  }
  return bytes;
}

std::optional<std::uint64_t> File::Length() const {
  LARGE_INTEGER size{};
  if (m_handle < 0 || !GetFileSizeEx(AsHandle(m_handle), &size)) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

bool File::WriteAt(std::uint64_t offset, std::string_view bytes) const {
  if (m_handle < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(kWriteChunk, bytes.size() - done));
    const std::uint64_t position = offset + done;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD put = 0;
    if (!WriteFile(AsHandle(m_handle), bytes.data() + done, chunk, &put, &at)) {
      m_error = win_os::ErrnoFromSystemError(GetLastError());
      return false;
    }
    if (put == 0) {
      m_error = ENOSPC;
      return false;
    }
    done += put;
  }
  return true;
}

bool File::Truncate(std::uint64_t length) const {
  if (m_handle < 0) return false;
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFilePointerEx(AsHandle(m_handle), position, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(AsHandle(m_handle))) {
    m_error = win_os::ErrnoFromSystemError(GetLastError());
    return false;
  }
  return true;
}

// Every opening for writing already keeps all other writers out (its sharing mode lets
// others only read), so an open file for writing holds the lock from its opening on, and
// no other opening for writing can exist to contend for it.
File::LockResult File::TryLock() const {
  return m_handle < 0 ? LockResult::Unsupported : LockResult::Locked;
}

File::PathState File::StateAt(const std::string& path) const {
  if (m_handle < 0) return PathState::Moved;
  const HANDLE open = AsHandle(m_handle);
  FILE_STANDARD_INFO standard{};
  if (GetFileInformationByHandleEx(open, FileStandardInfo, &standard, sizeof standard) &&
      standard.DeletePending) {
    return PathState::Moved;  // removed: the name goes once the last handle is closed
  }
  BY_HANDLE_FILE_INFORMATION mine{};
  if (!GetFileInformationByHandle(open, &mine) || mine.nNumberOfLinks == 0) {
    return PathState::Moved;
  }
  // Only the attributes are asked for: no other program's sharing mode is in the way.
  const std::optional<std::wstring> wide = win_os::SystemPath(path);
  const win_os::UniqueHandle there(
      wide ? CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)
           : INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION theirs{};
  if (!there.IsValid() || !GetFileInformationByHandle(there.Get(), &theirs)) {
    const int error = win_os::ErrnoFromSystemError(GetLastError());
    if (error == ENOENT) return PathState::Moved;
    m_error = error;
    return PathState::Unreachable;
  }
  const bool same = mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber &&
                    mine.nFileIndexHigh == theirs.nFileIndexHigh &&
                    mine.nFileIndexLow == theirs.nFileIndexLow;
  return same ? PathState::Same : PathState::Moved;
}

void File::Close() {
  if (m_handle >= 0) CloseHandle(AsHandle(std::exchange(m_handle, -1)));
}

// Paths are UTF-8 already, made of what the system gave (exact) and the program's own
// ASCII names.
std::string PathText(const std::string& path) { return path; }

}  // namespace os
