// Reads the program's owned dialogs back from outside, as a screen reader would: every
// visible top-level window titled like the program that has an owner, with its client area,
// its owner's and each child control's class, text (WM_GETTEXT), place and styles. Prints one
// JSON document on stdout, UTF-8:
//   {"dialogs": [{"window": 1234, "title": "...", "outer": [x, y, w, h],
//                 "client": [x, y, w, h], "process": 56, "focus": 1240,
//                 "owner": {"window": 99, "title": "...", "outer": [...], "client": [...]},
//                 "controls": [{"window": 1240, "class": "RichEdit20A", "text": "...",
//                               "rect": [x, y, w, h], "clientSize": [w, h], "style": 1234,
//                               "visible": true, "lines": 3}, ...]}, ...]}
// Rectangles are screen pixels, a control's relative to its dialog's client area; "lines" is
// EM_GETLINECOUNT, for the rich-text boxes only; "focus" the window that has the keyboard
// focus in the dialog's thread (0: none). Controls come in the order of the window
// list (the topmost first).
#include <windows.h>

#include <richedit.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kTitle = L"Grafikkarten-Benchmark | Tessolar";

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

std::string Json(const std::wstring& text) {
  std::string quoted = "\"";
  for (const char c : Utf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "u%04x", byte);
      quoted += '\\';
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string Json(const RECT& rect) {
  char text[64];
  std::snprintf(text, sizeof text, "[%ld, %ld, %ld, %ld]", rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top);
  return text;
}

// The text through WM_GETTEXT, in UTF-16: what the control holds, whatever its code page.
std::wstring TextOf(HWND window) {
  const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT got = SendMessageW(window, WM_GETTEXT, text.size(),
                                   reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(got));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

RECT ClientOnScreen(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return client;
}

RECT Outer(HWND window) {
  RECT outer{};
  GetWindowRect(window, &outer);
  return outer;
}

std::string Number(HWND window) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(window));
}

std::string DescribeWindow(HWND window) {
  return "\"window\": " + Number(window) + ", \"title\": " + Json(TextOf(window)) + ", \"outer\": " + Json(Outer(window)) +
         ", \"client\": " + Json(ClientOnScreen(window));
}

std::string DescribeControl(HWND dialog, HWND control) {
  RECT rect = Outer(control);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  RECT client{};
  GetClientRect(control, &client);
  const std::wstring name = ClassOf(control);
  std::string text = "{\"window\": " + Number(control) + ", \"class\": " + Json(name) + ", \"text\": " + Json(TextOf(control)) +
                     ", \"rect\": " + Json(rect) + ", \"clientSize\": [" +
                     std::to_string(client.right) + ", " + std::to_string(client.bottom) +
                     "], \"style\": " +
                     std::to_string(static_cast<unsigned long>(GetWindowLongW(control, GWL_STYLE))) +
                     ", \"visible\": " + (IsWindowVisible(control) ? "true" : "false");
  if (name.rfind(L"RichEdit", 0) == 0) {
    text += ", \"lines\": " + std::to_string(SendMessageW(control, EM_GETLINECOUNT, 0, 0));
  }
  return text + "}";
}

BOOL CALLBACK CollectChild(HWND child, LPARAM found) {
  reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
  return TRUE;
}

BOOL CALLBACK CollectDialog(HWND window, LPARAM found) {
  const HWND owner = GetWindow(window, GW_OWNER);
  if (owner != nullptr && IsWindowVisible(window) && TextOf(window) == kTitle &&
      TextOf(owner).rfind(kTitle, 0) == 0) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  }
  return TRUE;
}

}  // namespace

int main() {
  std::vector<HWND> dialogs;
  EnumWindows(&CollectDialog, reinterpret_cast<LPARAM>(&dialogs));
  std::string out = "{\"dialogs\": [";
  for (std::size_t i = 0; i < dialogs.size(); ++i) {
    const HWND dialog = dialogs[i];
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(dialog, &process);
    GUITHREADINFO input{};
    input.cbSize = sizeof input;
    if (!GetGUIThreadInfo(thread, &input)) input.hwndFocus = nullptr;
    if (i > 0) out += ", ";
    out += '{';
    out += DescribeWindow(dialog);
    out += ", \"process\": " + std::to_string(process);
    out += ", \"focus\": " + Number(input.hwndFocus);
    out += ", \"owner\": {" + DescribeWindow(GetWindow(dialog, GW_OWNER));
    out += "}, \"controls\": [";
    std::vector<HWND> controls;
    EnumChildWindows(dialog, &CollectChild, reinterpret_cast<LPARAM>(&controls));
    for (std::size_t j = 0; j < controls.size(); ++j) {
      if (j > 0) out += ", ";
      out += DescribeControl(dialog, controls[j]);
    }
    out += "]}";
  }
  out += "]}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
