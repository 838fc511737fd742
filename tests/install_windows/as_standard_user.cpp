// Runs a command line as a user without administrator rights: with this process's token
// restricted as Windows restricts an administrator's token that was not elevated, the
// Administrators group kept for denial only and every privilege dropped but the one to pass
// through folders (CreateRestrictedToken with DISABLE_MAX_PRIVILEGE). Wine's user is always
// an administrator; under such a token a membership check of that group (CheckTokenMembership,
// which NSIS's UserInfo plugin asks) says no, as for a standard user on Windows.
//
//   as_standard_user.exe COMMAND [ARGUMENTS...]
//
// What follows the helper's own name on its command line is started as it stands, quotes and
// all; its child processes inherit the token. Returns the command's exit code, or 125 with a
// line on stderr when it could not be started.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kNotStarted = 125;

// The command line after the program's own name (quoted or not) and the blanks after it.
std::wstring CommandAfterOwnName(const wchar_t* commandLine) {
  const wchar_t* at = commandLine;
  if (*at == L'"') {
    ++at;
    while (*at != L'\0' && *at != L'"') ++at;
    if (*at == L'"') ++at;
  } else {
    while (*at != L'\0' && *at != L' ' && *at != L'\t') ++at;
  }
  while (*at == L' ' || *at == L'\t') ++at;
  return at;
}

int Fail(const char* what) {
  std::fprintf(stderr, "as_standard_user: %s failed (error %lu)\n", what, GetLastError());
  return kNotStarted;
}

}  // namespace

int main() {
  std::wstring command = CommandAfterOwnName(GetCommandLineW());
  if (command.empty()) {
    std::fprintf(stderr, "usage: as_standard_user.exe COMMAND [ARGUMENTS...]\n");
    return kNotStarted;
  }

  HANDLE ownToken = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &ownToken)) {
    return Fail("OpenProcessToken");
  }
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators)) {
    CloseHandle(ownToken);
    return Fail("AllocateAndInitializeSid");
  }
  SID_AND_ATTRIBUTES forDenialOnly = {administrators, 0};
  HANDLE restricted = nullptr;
  const BOOL made = CreateRestrictedToken(ownToken, DISABLE_MAX_PRIVILEGE, 1, &forDenialOnly, 0,
                                          nullptr, 0, nullptr, &restricted);
  FreeSid(administrators);
  CloseHandle(ownToken);
  if (!made) return Fail("CreateRestrictedToken");

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessAsUserW(restricted, nullptr, command.data(), nullptr, nullptr,
                                            FALSE, 0, nullptr, nullptr, &startup, &process);
  CloseHandle(restricted);
  if (!started) return Fail("CreateProcessAsUserW");
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = kNotStarted;
  const BOOL known = GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  if (!known) return Fail("GetExitCodeProcess");
  return static_cast<int>(exitCode);
}
