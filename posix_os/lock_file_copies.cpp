#include "posix_os/lock_file_copies.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace posix_os {
namespace {

constexpr off_t kRunningByte = 0;
constexpr off_t kCountOffset = 8;
constexpr off_t kCountSize = 8;

// A lock of `type` on `length` bytes from `start`; F_SETLKW waits for it.
bool Lock(int file, short type, off_t start, off_t length, int command) {
  flock range{};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = start;
  range.l_len = length;
  while (fcntl(file, command, &range) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// The count at kCountOffset, 0 when the file is shorter (a new file).
std::uint64_t ReadCount(int file) {
  unsigned char bytes[kCountSize] = {};
  if (pread(file, bytes, sizeof bytes, kCountOffset) != static_cast<ssize_t>(sizeof bytes)) {
    return 0;
  }
  std::uint64_t count = 0;
  for (int i = kCountSize - 1; i >= 0; --i) count = count << 8 | bytes[i];
  return count;
}

void WriteCount(int file, std::uint64_t count) {
  unsigned char bytes[kCountSize];
  for (unsigned char& byte : bytes) {
    byte = static_cast<unsigned char>(count & 0xFFu);
    count >>= 8;
  }
  // A count that cannot be written leaves this start uncounted; the running lock still tells.
  [[maybe_unused]] const ssize_t written = pwrite(file, bytes, sizeof bytes, kCountOffset);
}

std::string RuntimeFolder() {
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  return folder != nullptr && folder[0] == '/' ? std::string(folder) : std::string();
}

}  // namespace

LockFileCopies::LockFileCopies(const std::string& folder) {
  if (folder.empty()) return;
  const std::string path = folder + "/grafikkarten-benchmark.lock";
  m_file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (m_file < 0) return;
  if (!Lock(m_file, F_RDLCK, kRunningByte, 1, F_SETLK)) {
    close(m_file);
    m_file = -1;
    return;
  }
  if (Lock(m_file, F_WRLCK, kCountOffset, kCountSize, F_SETLKW)) {
    WriteCount(m_file, ReadCount(m_file) + 1);
    Lock(m_file, F_UNLCK, kCountOffset, kCountSize, F_SETLK);
  }
}

LockFileCopies::LockFileCopies() : LockFileCopies(RuntimeFolder()) {}

LockFileCopies::~LockFileCopies() {
  if (m_file >= 0) close(m_file);  // drops the locks
}

bool LockFileCopies::OtherCopyRunning() {
  if (m_file < 0) return false;
  // A process's own locks never stand in its way: a lock found here is another copy's.
  flock range{};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = kRunningByte;
  range.l_len = 1;
  if (fcntl(m_file, F_GETLK, &range) != 0) return false;
  return range.l_type != F_UNLCK;
}

std::uint64_t LockFileCopies::CopiesStarted() {
  if (m_file < 0) return 0;
  if (!Lock(m_file, F_RDLCK, kCountOffset, kCountSize, F_SETLKW)) return ReadCount(m_file);
  const std::uint64_t count = ReadCount(m_file);
  Lock(m_file, F_UNLCK, kCountOffset, kCountSize, F_SETLK);
  return count;
}

}  // namespace posix_os
