/*
 * Implements the shared helpers: whole files read and written as bytes, one program session
 * against a settings file, and a body run in a forked child. RunSession always reads HideTip,
 * applies the ticks, then closes, so a test sees both the value at open and what closing said. The
 * child-process helpers turn gtest failures in the child into exit code 1, which the parent reads
 * back from the wait status.
 */
#include "tests/settings/settings_support.h"

#include <grp.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>


namespace settings_test {

std::optional<std::string> ReadBytes(const std::string& path) {
  std::error_code error;
  // A missing path, a folder or a symlink to nothing all give nullopt, so an absent file differs
  // from an empty one.
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::int32_t RunSession(const std::string& path, const std::vector<int>& ticks,
                        std::optional<std::string>* failure) {
  settings::SettingsFile userSettings(path);
  const std::int32_t value = userSettings.ReadSettingInt(settings::kHideTipKey, kFallback);
  for (const int tick : ticks) userSettings.WriteSettingInt(settings::kHideTipKey, tick);
  std::optional<std::string> said = userSettings.CloseSettings();
  if (failure != nullptr) *failure = std::move(said);
  return value;
}

int InChildProcess(const std::function<void()>& body) {
  // Flushing every C stream first keeps buffered output from being written twice, once by each
  // process.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    // The child leaves by _exit right after the body, so gtest's teardown and static destructors
    // run only in the parent.
    body();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = -1;
  if (child > 0) ::waitpid(child, &status, 0);
  return status;
}

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("signal ") + ::strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

void SettingsFileTest::AsUserBoundByFileModes(const std::function<void()>& body) {
  if (::geteuid() != 0) return body();
  constexpr uid_t kNobody = 65534;
  std::error_code error;
  ::chown(m_folder.c_str(), kNobody, kNobody);
  // Handing the folder and everything below to nobody lets the unprivileged child reach the files;
  // lchown changes symlinks themselves.
  for (auto it = fs::recursive_directory_iterator(m_folder, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    ::lchown(it->path().c_str(), kNobody, kNobody);
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0) << std::strerror(errno);
  if (child == 0) {
    // setgroups and setgid must come before setuid, which would take away the right to change
    // groups; 77 makes the test skip.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(77);
    }
    body();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot become an unprivileged user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks failed as an unprivileged user";
}


}  // namespace settings_test
