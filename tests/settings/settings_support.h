#pragma once

// The fixture and helpers the settings tests share: a fresh folder per test, whole files
// read and written as bytes, one start of the program against a settings file, child processes.

#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace settings_test {

using namespace std::string_literals;
namespace fs = std::filesystem;

// Differs from every value the files below hold, so a fallback can be told from a 0.
inline constexpr std::int32_t kFallback = -99;

std::optional<std::string> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, std::string_view bytes);

// What the program does with the file in one start: open, read HideTip, tick (1) or
// untick (0) the box as often as given, close. Returns the value read; `failure` gets what
// closing said.
std::int32_t RunSession(const std::string& path, const std::vector<int>& ticks,
                        std::optional<std::string>* failure = nullptr);

// Runs `body` in a child process and returns its wait status; failed checks in the child
// make it exit with 1.
int InChildProcess(const std::function<void()>& body);

// A wait status in words: the exit code or the signal.
std::string DescribeStatus(int status);

// A fresh folder per test; XDG_CONFIG_HOME, HOME and the working folder are restored after it.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      m_savedEnvironment.emplace_back(name, value != nullptr ? std::optional<std::string>(value)
                                                             : std::nullopt);
    }
    m_savedWorkingFolder = fs::current_path();
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                          "/settings_file_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    m_folder = pattern;
  }

  void TearDown() override {
    ::alarm(0);
    fs::current_path(m_savedWorkingFolder);
    for (const auto& [name, value] : m_savedEnvironment) SetEnvironment(name, value);
    if (m_folder.empty()) return;
    // Folders a test locked must be writable again to be removed.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(m_folder, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_directory(error) && !it->is_symlink(error)) ::chmod(it->path().c_str(), 0700);
    }
    fs::remove_all(m_folder, error);
  }

  static void SetEnvironment(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  std::string Path(const std::string& relative) const { return m_folder + "/" + relative; }
  void ExpectNothingMadeBelow(const std::string& base);
  // Runs `body` as a user whom file modes bind. For root, whom they do not bind, `body`
  // runs in a child process as "nobody" (uid and gid 65534), the test folder handed over
  // to it; the child's failures fail the test.
  void AsUserBoundByFileModes(const std::function<void()>& body);

  std::string m_folder;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> m_savedEnvironment;
  fs::path m_savedWorkingFolder;
};

}  // namespace settings_test
