#include "os/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace os {
namespace {

bool IsClosed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// A descriptor for `fd` that is not one of the standard streams' own; -1 when none can be
// made. The lower standard descriptors are open by now, so a new one is `fd` or above.
int Substitute(int fd) {
  const int opened = ::open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_NOCTTY);
  if (opened >= 0) return opened;
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  // stdin keeps the reading end of a pipe without writer; stdout and stderr the writing
  // end of one without reader.
  const int kept = fd == 0 ? ends[0] : ends[1];
  const int other = fd == 0 ? ends[1] : ends[0];
  if (other == fd) {
    // The pipe took the closed number for the wrong end: keep that number for the right one.
    ::dup2(kept, fd);
    ::close(kept);
    return fd;
  }
  ::close(other);
  return kept;
}

}  // namespace

void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (!IsClosed(fd)) continue;
    const int substitute = Substitute(fd);
    if (substitute < 0 || substitute == fd) continue;
    ::dup2(substitute, fd);
    ::close(substitute);
  }
}

}  // namespace os
