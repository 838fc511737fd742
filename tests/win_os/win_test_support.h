#pragma once

// What the win_os tests share: a fresh folder per test under the system's temporary folder,
// whole files as bytes, an environment variable set for one test, and the probe program
// started as a child process. Paths and values are UTF-8 and reach the system through the W
// functions, as in the program.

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

// A new folder under GetTempPathW() with a name no other test uses, removed with all it holds
// (read-only files too) at the end of the test. Paths are UTF-8, as the program holds them.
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

// win_os_probe.exe with `arguments`, running until the test ends it: its standard input is a
// pipe the test holds, its standard output one the test reads line by line.
class RunningProbe {
 public:
  explicit RunningProbe(const std::string& arguments);
  ~RunningProbe();  // ends it as Kill does, if it still runs
  RunningProbe(const RunningProbe&) = delete;
  RunningProbe& operator=(const RunningProbe&) = delete;

  // The next line of its output without the line feed; nothing once the output has ended.
  std::optional<std::string> ReadLine();
  // Closes its standard input, on which the probe ends by itself; its exit code.
  DWORD End();
  // Ends it at once from outside (TerminateProcess), as a crash or the task manager would.
  void Kill();

 private:
  DWORD WaitForExit();

  PROCESS_INFORMATION m_child{};
  HANDLE m_input = nullptr;   // the write end of its standard input
  HANDLE m_output = nullptr;  // the read end of its standard output
  std::string m_pending;      // read, not yet returned
};

}  // namespace win_os_test
