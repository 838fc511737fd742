#include "os/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

namespace os {

using namespace encoding::literals;
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;  // octets per read() call

// True when the nearest existing folder above `path` lies on a read-only filesystem: a
// missing folder on the way could not have been made there.
// Why a creating open of `path` found a folder on the way missing: EROFS when the nearest
// existing folder lies on a read-only filesystem, EACCES when this user may not make a
// folder in it, so that the missing one could not have been made there; else ENOENT.
int MissingFolderCause(std::string path) {
  while (true) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) path = ".";
    else path.resize(slash == 0 ? 1 : slash);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return ENOENT;
      struct statvfs fs {};
      if (::statvfs(path.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0) return EROFS;
      if (::access(path.c_str(), W_OK | X_OK) != 0 && errno == EACCES) return EACCES;
      return ENOENT;
    }
    if (path == "/" || path == ".") return ENOENT;
  }
}

}  // namespace

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

PathKind QueryPath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::Other;
  }
  // Permission and I/O errors say nothing about what is there: treat it as taken.
  return (errno == ENOENT || errno == ENOTDIR) ? PathKind::Missing : PathKind::Other;
}

bool IsFilesystemRoot(const std::string& path) {
  struct stat info {};
  struct stat root {};
  return ::stat(path.c_str(), &info) == 0 && ::stat("/", &root) == 0 &&
         info.st_dev == root.st_dev && info.st_ino == root.st_ino;
}

bool CreateFolder(const std::string& path, unsigned mode) {
  return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool CreateFolderWithParents(const std::string& path, unsigned mode) {
  if (path.empty() || path.front() != '/') return false;
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string prefix = path.substr(0, end);
    if (QueryPath(prefix) == PathKind::Missing && !CreateFolder(prefix, mode) && errno != EEXIST) {
      return false;
    }
    if (end == std::string::npos) break;
  }
  return QueryPath(path) == PathKind::Folder;
}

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
  // O_NONBLOCK: opening a FIFO without a writer, or some devices, would otherwise wait.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  File file(fd);
  if (fd < 0) {
    file.m_error = errno;
    return file;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    file.m_error = errno;
    file.Close();
  } else if (!S_ISREG(info.st_mode)) {
    file.m_error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    file.Close();
  }
  return file;
}

File File::OpenReadWrite(const std::string& path) { return OpenRegular(path, O_RDWR); }

File File::OpenReadOnly(const std::string& path) { return OpenRegular(path, O_RDONLY); }

File File::CreateNew(const std::string& path) {
  // O_EXCL: never follows a symlink and never takes over what another program made meanwhile.
  File file = OpenRegular(path, O_RDWR | O_CREAT | O_EXCL);
  if (file.m_error == ENOENT) file.m_error = MissingFolderCause(path);
  return file;
}

File File::CreateReadWrite(const std::string& path) {
  File file = OpenRegular(path, O_RDWR | O_CREAT);
  if (file.m_error == ENOENT) file.m_error = MissingFolderCause(path);
  return file;
}

std::optional<std::string> File::ReadAtMost(std::size_t limit) const {
  if (m_handle < 0) return std::nullopt;
  std::string bytes;
  while (bytes.size() < limit) {
    const std::size_t used = bytes.size();
    const std::size_t chunk = std::min(kReadChunk, limit - used);
    bytes.resize(used + chunk);
    const ssize_t got = ::pread(m_handle, bytes.data() + used, chunk, static_cast<off_t>(used));
    if (got < 0 && errno == EINTR) {
      bytes.resize(used);
      continue;
    }
    if (got < 0) {
      m_error = errno;
      return std::nullopt;
    }
    bytes.resize(used + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  return bytes;
}

std::optional<std::uint64_t> File::Length() const {
  struct stat info {};
  if (m_handle < 0 || ::fstat(m_handle, &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

bool File::WriteAt(std::uint64_t offset, std::string_view bytes) const {
  if (m_handle < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::pwrite(m_handle, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      m_error = put < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool File::Truncate(std::uint64_t length) const {
  if (m_handle < 0) return false;
  int result;
  do {
    result = ::ftruncate(m_handle, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  if (result != 0) m_error = errno;
  return result == 0;
}

File::LockResult File::TryLock() const {
  if (m_handle < 0) return LockResult::Unsupported;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;  // l_start 0, l_len 0: the whole file, however long it grows
  int result;
  do {
    result = ::fcntl(m_handle, F_OFD_SETLK, &lock);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return LockResult::Locked;
  m_error = errno;
  return (errno == EAGAIN || errno == EACCES) ? LockResult::Busy : LockResult::Unsupported;
}

File::PathState File::StateAt(const std::string& path) const {
  struct stat open {};
  struct stat there {};
  if (m_handle < 0 || ::fstat(m_handle, &open) != 0) return PathState::Moved;
  if (::stat(path.c_str(), &there) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return PathState::Moved;
    m_error = errno;
    return PathState::Unreachable;
  }
  const bool same = open.st_nlink > 0 && open.st_dev == there.st_dev && open.st_ino == there.st_ino;
  return same ? PathState::Same : PathState::Moved;
}

void File::Close() {
  if (m_handle >= 0) ::close(std::exchange(m_handle, -1));
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::string PathText(const std::string& path) { return path; }

}  // namespace os
