#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "os/standard_streams.h"

namespace {

// Closed standard descriptors get /dev/null, so the next file opened (the X connection)
// takes a number of its own; open ones are left alone.
TEST(StandardStreams, ClosedOnesGetDevNull) {
  struct Row {
    const char* name;
    std::vector<int> closed;
  };
  const Row rows[] = {
      {"stdin", {0}}, {"stdout", {1}}, {"stderr", {2}}, {"all three", {0, 1, 2}},
      {"none", {}},
  };
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // No gtest output here: stdout and stderr may be closed. The exit code says which
      // check failed.
      struct stat before[3] {};
      for (int fd = 0; fd <= 2; ++fd) ::fstat(fd, &before[fd]);
      for (const int fd : row.closed) ::close(fd);
      os::OpenClosedStandardStreams();
      for (int fd = 0; fd <= 2; ++fd) {
        const bool wasClosed = std::find(row.closed.begin(), row.closed.end(), fd) !=
                               row.closed.end();
        struct stat now {};
        if (::fstat(fd, &now) != 0) ::_exit(10 + fd);
        const int mode = ::fcntl(fd, F_GETFL) & O_ACCMODE;
        if (wasClosed && (now.st_rdev != null.st_rdev || !S_ISCHR(now.st_mode) ||
                          mode != (fd == 0 ? O_RDONLY : O_WRONLY))) {
          ::_exit(20 + fd);
        }
        if (!wasClosed && (now.st_dev != before[fd].st_dev || now.st_ino != before[fd].st_ino)) {
          ::_exit(30 + fd);
        }
      }
      const int next = ::open("/dev/null", O_RDONLY);
      ::_exit(next > 2 ? 0 : 40);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10+n: n closed; 20+n: not /dev/null in its mode; "
                                         "30+n: an open one was changed; 40: next file got 0-2";
  }
}

}  // namespace
