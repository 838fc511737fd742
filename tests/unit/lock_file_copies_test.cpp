#include "posix_os/lock_file_copies.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The copies of the program seen through the lock file. Record locks belong to a process,
// so every other copy here is a child process holding a LockFileCopies of its own.
namespace {

namespace fs = std::filesystem;

// A child process that starts a copy in `folder` and holds it until released or killed.
class ChildCopy {
 public:
  explicit ChildCopy(const std::string& folder) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(ready[0]);
      close(release[1]);
      {
        posix_os::LockFileCopies copy(folder);
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(1);
        char ignored;
        while (read(release[0], &ignored, 1) > 0) {
        }
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    m_release = release[1];
    char byte = 0;
    m_started = m_pid > 0 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~ChildCopy() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      Reap();
    }
    if (m_release >= 0) close(m_release);
  }
  ChildCopy(const ChildCopy&) = delete;
  ChildCopy& operator=(const ChildCopy&) = delete;

  bool started() const { return m_started; }

  // Ends the child as a copy ends, or as one killed does; true when it has ended.
  bool End(bool killed) {
    if (killed) {
      kill(m_pid, SIGKILL);
    } else {
      close(m_release);
      m_release = -1;
    }
    return Reap();
  }

 private:
  bool Reap() {
    int status = 0;
    const bool reaped = waitpid(m_pid, &status, 0) == m_pid;
    m_pid = -1;
    return reaped;
  }

  pid_t m_pid = -1;
  int m_release = -1;
  bool m_started = false;
};

class LockFileCopiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lock-copies-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
  }
  void TearDown() override { fs::remove_all(m_folder); }

  std::string m_folder;
};

TEST_F(LockFileCopiesTest, AnotherCopyIsSeenFromItsStartUntilItEndsHoweverItEnds) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "ended");
    posix_os::LockFileCopies own(m_folder);
    EXPECT_FALSE(own.OtherCopyRunning()) << "its own lock taken for another copy's";
    {
      ChildCopy other(m_folder);
      ASSERT_TRUE(other.started());
      EXPECT_TRUE(own.OtherCopyRunning());
      EXPECT_TRUE(own.OtherCopyRunning()) << "asking changed the answer";
      ASSERT_TRUE(other.End(killed));
    }
    EXPECT_FALSE(own.OtherCopyRunning());
  }
}

TEST_F(LockFileCopiesTest, CopiesStartedRisesByOneForEachStartAndNeverFalls) {
  posix_os::LockFileCopies own(m_folder);
  EXPECT_EQ(own.CopiesStarted(), 1u);
  for (std::uint64_t expected = 2; expected <= 4; ++expected) {
    ChildCopy other(m_folder);
    ASSERT_TRUE(other.started());
    EXPECT_EQ(own.CopiesStarted(), expected);
    ASSERT_TRUE(other.End(false));
    EXPECT_EQ(own.CopiesStarted(), expected) << "an ended copy taken off the count";
  }
  // A copy started later reads the same count, itself included.
  ChildCopy last(m_folder);
  ASSERT_TRUE(last.started());
  EXPECT_EQ(own.CopiesStarted(), 5u);
}

TEST_F(LockFileCopiesTest, CopiesInAnotherFolderAreNotSeen) {
  const std::string elsewhere = m_folder + "/elsewhere";
  ASSERT_TRUE(fs::create_directory(elsewhere));
  posix_os::LockFileCopies own(m_folder);
  ChildCopy other(elsewhere);
  ASSERT_TRUE(other.started());
  EXPECT_FALSE(own.OtherCopyRunning());
  EXPECT_EQ(own.CopiesStarted(), 1u);
}

// Sets XDG_RUNTIME_DIR (nullopt: unset) and the working folder for one scope.
class RuntimeFolderSetting {
 public:
  RuntimeFolderSetting(const std::optional<std::string>& value, const std::string& workingFolder)
      : m_savedWorkingFolder(fs::current_path()) {
    if (const char* saved = getenv("XDG_RUNTIME_DIR")) m_saved = saved;
    if (value) {
      setenv("XDG_RUNTIME_DIR", value->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    fs::current_path(workingFolder);
  }
  ~RuntimeFolderSetting() {
    if (m_saved) {
      setenv("XDG_RUNTIME_DIR", m_saved->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    fs::current_path(m_savedWorkingFolder);
  }
  RuntimeFolderSetting(const RuntimeFolderSetting&) = delete;
  RuntimeFolderSetting& operator=(const RuntimeFolderSetting&) = delete;

 private:
  std::optional<std::string> m_saved;
  fs::path m_savedWorkingFolder;
};

// Without a usable runtime folder nothing can be seen, and nothing fails. The relative name
// is that of a folder under the working folder where another copy runs: taken as it is, that
// copy would be seen, so only refusing the name passes.
TEST_F(LockFileCopiesTest, NoUsableRuntimeFolderGivesNoCopiesWithoutFailing) {
  ASSERT_TRUE(fs::create_directory(m_folder + "/run"));
  struct Row {
    const char* name;
    std::optional<std::string> runtimeFolder;
  };
  const Row rows[] = {
      {"unset", std::nullopt},
      {"empty", ""},
      {"relative", "run"},
      {"missing", m_folder + "/missing"},
      {"a file, not a folder", "/dev/null"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RuntimeFolderSetting setting(row.runtimeFolder, m_folder);
    ChildCopy other(m_folder + "/run");
    ASSERT_TRUE(other.started());
    posix_os::LockFileCopies own;
    EXPECT_FALSE(own.OtherCopyRunning());
    EXPECT_EQ(own.CopiesStarted(), 0u);
  }
  // The same folder named absolutely is used: the copy there is seen.
  RuntimeFolderSetting setting(m_folder + "/run", m_folder);
  ChildCopy other(m_folder + "/run");
  ASSERT_TRUE(other.started());
  posix_os::LockFileCopies own;
  EXPECT_TRUE(own.OtherCopyRunning());
  EXPECT_GE(own.CopiesStarted(), 2u);
}

TEST_F(LockFileCopiesTest, AFolderThatCannotBeOpenedGivesNoCopiesWithoutFailing) {
  for (const std::string& folder : {std::string(), m_folder + "/missing"}) {
    SCOPED_TRACE(folder);
    posix_os::LockFileCopies own(folder);
    EXPECT_FALSE(own.OtherCopyRunning());
    EXPECT_EQ(own.CopiesStarted(), 0u);
  }
}

}  // namespace
