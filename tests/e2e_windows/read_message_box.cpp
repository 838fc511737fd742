// Reads the program's message box back from outside and closes it, as its user would: waits
// up to 60 s for a visible message box (a top-level "#32770" window) titled like the program,
// prints one JSON line on stdout, UTF-8,
//   {"title": "...", "text": "...", "process": 56}
// (the message's static control read with WM_GETTEXT), then presses its OK button. Exit code
// 0 when a box was read, 1 when none came.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr const wchar_t* kTitle = L"Grafikkarten-Benchmark | Tessolar";
constexpr int kMessageControl = 0xFFFF;  // the static that holds a message box's text

std::string Json(const std::wstring& text) {
  std::string bytes;
  if (!text.empty()) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                        size, nullptr, nullptr);
  }
  std::string quoted = "\"";
  for (const char c : bytes) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "u%04x", static_cast<unsigned char>(c));
      quoted += '\\';
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::wstring Text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

BOOL CALLBACK Visit(HWND window, LPARAM found) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (std::wstring(className) != L"#32770" || !IsWindowVisible(window) ||
      Text(window) != kTitle) {
    return TRUE;
  }
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

}  // namespace

int main() {
  HWND box = nullptr;
  for (int tries = 0; tries < 600 && box == nullptr; ++tries) {
    EnumWindows(&Visit, reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) Sleep(100);
  }
  if (box == nullptr) return 1;
  const HWND message = GetDlgItem(box, kMessageControl);
  DWORD process = 0;
  GetWindowThreadProcessId(box, &process);
  std::printf("{\"title\": %s, \"text\": %s, \"process\": %lu}\n", Json(Text(box)).c_str(),
              Json(message != nullptr ? Text(message) : std::wstring()).c_str(), process);
  std::fflush(stdout);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
  return 0;
}
