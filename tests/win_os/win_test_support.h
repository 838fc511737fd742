#pragma once

// What the win_os tests share: a fresh folder per test under the system's temporary folder,
// whole files as bytes, an environment variable set for one test, and the probe program
// started as a child process.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win_os_test {

// The file's bytes; nothing when it cannot be read.
std::optional<std::string> ReadBytes(const std::string& path);
bool WriteBytes(const std::string& path, std::string_view bytes);
// The read-only attribute keeps even this process from writing the file at `path`. Wine run
// by root maps it to file modes, which do not bind root.
bool ReadOnlyIsEnforced(const std::string& path);

// Sets (or, with nothing, removes) a variable of this process and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

// A new folder under GetTempPathA() with a name no other test uses, removed with all it holds
// (read-only files too) at the end of the test. Paths are ANSI code page text.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& relative) const { return m_folder + "\\" + relative; }

  std::string m_folder;  // without a separator at the end
};

// How the probe's standard handles are set up.
enum class ProbeStreams {
  Files,     // stdout and stderr to two files
  Pipes,     // stdout and stderr to pipes read by the test
  Nothing,   // no standard handles and no console (a program started from the desktop)
  Console,   // no standard handles, started from a program that has a console
};

struct ProbeResult {
  DWORD exitCode = 0xFFFFFFFF;
  std::string output;  // what reached stdout (Files, Pipes)
  std::string errors;  // what reached stderr (Files, Pipes)
  std::vector<std::string> debugStrings;  // OutputDebugStringA, when run under the debugger
};

// Runs win_os_probe.exe (next to the test program) with `arguments` and waits for its end.
// `asDebugger`: the test is the probe's debugger and collects its debug strings.
ProbeResult RunProbe(const std::string& arguments, ProbeStreams streams, const std::string& folder,
                     bool asDebugger = false);

}  // namespace win_os_test
