#include "tests/win_os/win_test_support.h"

#include <atomic>
#include <thread>
#include <utility>

#include "win_os/text_conversion.h"

namespace win_os_test {
namespace {

std::string ProbePath() {
  std::string path(MAX_PATH, '\0');
  const DWORD length = GetModuleFileNameA(nullptr, path.data(), MAX_PATH);
  path.resize(length);
  return path.substr(0, path.find_last_of('\\') + 1) + "win_os_probe.exe";
}

std::wstring Wide(const std::string& path) { return win_os::Utf8ToUtf16(path); }

void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      const bool isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (!isLink) RemoveTree(path);
        RemoveDirectoryW(path.c_str());
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

// Reads `pipe` to its end on a thread of its own, so that a full pipe never stalls the child.
class PipeReader {
 public:
  explicit PipeReader(HANDLE pipe)
      : m_thread([this, pipe] {
          char chunk[4096];
          DWORD got = 0;
          while (ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0) {
            m_text.append(chunk, got);
          }
        }) {}
  std::string Finish() {
    m_thread.join();
    return m_text;
  }

 private:
  std::string m_text;
  std::thread m_thread;
};

std::string ReadRemoteString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
  std::string text(info.nDebugStringLength, '\0');
  SIZE_T got = 0;
  ReadProcessMemory(process, info.lpDebugStringData, text.data(), text.size(), &got);
  text.resize(got);
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// Follows the child as its debugger until it ends; returns its exit code.
DWORD DebugUntilExit(HANDLE process, std::vector<std::string>& debugStrings) {
  while (true) {
    DEBUG_EVENT event{};
    if (!WaitForDebugEvent(&event, 60000)) return 0xFFFFFFFF;
    DWORD answer = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile != nullptr) {
          CloseHandle(event.u.CreateProcessInfo.hFile);
        }
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile != nullptr) CloseHandle(event.u.LoadDll.hFile);
        break;
      case OUTPUT_DEBUG_STRING_EVENT:
        debugStrings.push_back(ReadRemoteString(process, event.u.DebugString));
        break;
      case EXCEPTION_DEBUG_EVENT:
        if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
          answer = DBG_EXCEPTION_NOT_HANDLED;
        }
        break;
      case EXIT_PROCESS_DEBUG_EVENT: {
        const DWORD code = event.u.ExitProcess.dwExitCode;
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
        return code;
      }
      default:
        break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, answer);
  }
}

HANDLE InheritableFile(const std::string& path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::optional<std::string> ReadBytes(const std::string& path) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(file);
  return bytes;
}

bool WriteBytes(const std::string& path, std::string_view bytes) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put,
                               nullptr) && put == bytes.size();
  CloseHandle(file);
  return whole;
}

bool ReadOnlyIsEnforced(const std::string& path) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  CloseHandle(file);
  return false;
}

ScopedVariable::ScopedVariable(const char* name, const std::optional<std::string>& value)
    : m_name(name) {
  wchar_t old[32768];
  const DWORD length = GetEnvironmentVariableW(Wide(m_name).c_str(), old, 32768);
  if (length > 0 && length < 32768) m_old = win_os::Utf16ToUtf8(std::wstring_view(old, length));
  SetEnvironmentVariableW(Wide(m_name).c_str(), value ? Wide(*value).c_str() : nullptr);
}

ScopedVariable::~ScopedVariable() {
  SetEnvironmentVariableW(Wide(m_name).c_str(), m_old ? Wide(*m_old).c_str() : nullptr);
}

void TempFolderTest::SetUp() {
  static std::atomic<unsigned> counter{0};
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  ASSERT_GT(length, 0u);
  std::string base = win_os::Utf16ToUtf8(std::wstring_view(temp, length));
  while (!base.empty() && base.back() == '\\') base.pop_back();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = base + "\\win_os_test." + std::to_string(GetCurrentProcessId()) +
                                  "." + std::to_string(counter++);
    if (CreateDirectoryW(Wide(candidate).c_str(), nullptr)) {
      m_folder = candidate;
      return;
    }
  }
  FAIL() << "no temporary folder under " << base;
}

void TempFolderTest::TearDown() {
  if (!m_folder.empty()) RemoveTree(Wide(m_folder));
}

ProbeResult RunProbe(const std::string& arguments, ProbeStreams streams, const std::string& folder,
                     bool asDebugger) {
  ProbeResult result;
  STARTUPINFOA start{};
  start.cb = sizeof start;
  DWORD flags = asDebugger ? DEBUG_ONLY_THIS_PROCESS : 0;
  HANDLE childEnds[2] = {nullptr, nullptr};  // what the child writes to: stdout, stderr
  HANDLE readEnds[2] = {nullptr, nullptr};
  const std::string files[2] = {folder + "\\probe.out", folder + "\\probe.err"};
  switch (streams) {
    case ProbeStreams::Files:
      for (int i = 0; i < 2; ++i) childEnds[i] = InheritableFile(files[i]);
      break;
    case ProbeStreams::Pipes:
      for (int i = 0; i < 2; ++i) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        CreatePipe(&readEnds[i], &childEnds[i], &inherit, 0);
        SetHandleInformation(readEnds[i], HANDLE_FLAG_INHERIT, 0);
      }
      break;
    case ProbeStreams::Nothing:
      flags |= DETACHED_PROCESS;
      break;
    case ProbeStreams::Console:
      break;
  }
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = nullptr;
  start.hStdOutput = childEnds[0];
  start.hStdError = childEnds[1];
  std::string commandLine = "\"";
  commandLine += ProbePath();
  commandLine += "\" ";
  commandLine += arguments;
  PROCESS_INFORMATION child{};
  const bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags,
                                      nullptr, nullptr, &start, &child);
  for (HANDLE end : childEnds) {
    if (end != nullptr) CloseHandle(end);
  }
  if (!started) {
    ADD_FAILURE() << "cannot start " << commandLine << ": error " << GetLastError();
    for (HANDLE end : readEnds) {
      if (end != nullptr) CloseHandle(end);
    }
    return result;
  }
  std::optional<PipeReader> readers[2];
  if (streams == ProbeStreams::Pipes) {
    for (int i = 0; i < 2; ++i) readers[i].emplace(readEnds[i]);
  }
  if (asDebugger) {
    result.exitCode = DebugUntilExit(child.hProcess, result.debugStrings);
  }
  if (WaitForSingleObject(child.hProcess, 60000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(child.hProcess, &result.exitCode);
  } else {
    ADD_FAILURE() << commandLine << " did not end within 60 s";
    TerminateProcess(child.hProcess, 99);
  }
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  if (streams == ProbeStreams::Pipes) {
    result.output = readers[0]->Finish();
    result.errors = readers[1]->Finish();
    for (HANDLE end : readEnds) CloseHandle(end);
  } else if (streams == ProbeStreams::Files) {
    result.output = ReadBytes(files[0]).value_or("(no file)");
    result.errors = ReadBytes(files[1]).value_or("(no file)");
  }
  return result;
}

RunningProbe::RunningProbe(const std::string& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE childInput = nullptr;
  HANDLE childOutput = nullptr;
  if (!CreatePipe(&childInput, &m_input, &inherit, 0) ||
      !CreatePipe(&m_output, &childOutput, &inherit, 0)) {
    ADD_FAILURE() << "no pipes: error " << GetLastError();
    return;
  }
  SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(m_output, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = childInput;
  start.hStdOutput = childOutput;
  start.hStdError = nullptr;
  std::string commandLine = "\"";
  commandLine += ProbePath();
  commandLine += "\" ";
  commandLine += arguments;
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &start, &m_child)) {
    ADD_FAILURE() << "cannot start " << commandLine << ": error " << GetLastError();
    m_child = {};
  }
  // Only the child holds these ends now: its end closes the output, the test's the input.
  CloseHandle(childInput);
  CloseHandle(childOutput);
}

RunningProbe::~RunningProbe() {
  Kill();
  for (HANDLE handle : {m_input, m_output}) {
    if (handle != nullptr) CloseHandle(handle);
  }
}

std::optional<std::string> RunningProbe::ReadLine() {
  for (;;) {
    const std::size_t end = m_pending.find('\n');
    if (end != std::string::npos) {
      std::string line = m_pending.substr(0, end);
      m_pending.erase(0, end + 1);
      return line;
    }
    char chunk[256];
    DWORD got = 0;
    if (m_output == nullptr || !ReadFile(m_output, chunk, sizeof chunk, &got, nullptr) ||
        got == 0) {
      return std::nullopt;
    }
    m_pending.append(chunk, got);
  }
}

DWORD RunningProbe::End() {
  if (m_input != nullptr) {
    CloseHandle(m_input);
    m_input = nullptr;
  }
  return WaitForExit();
}

void RunningProbe::Kill() {
  if (m_child.hProcess == nullptr) return;
  TerminateProcess(m_child.hProcess, 99);
  WaitForExit();
}

DWORD RunningProbe::WaitForExit() {
  DWORD code = 0xFFFFFFFF;
  if (m_child.hProcess == nullptr) return code;
  if (WaitForSingleObject(m_child.hProcess, 60000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(m_child.hProcess, &code);
  } else {
    ADD_FAILURE() << "the probe did not end within 60 s";
    TerminateProcess(m_child.hProcess, 99);
    WaitForSingleObject(m_child.hProcess, 10000);
  }
  CloseHandle(m_child.hThread);
  CloseHandle(m_child.hProcess);
  m_child = {};
  return code;
}

}  // namespace win_os_test
