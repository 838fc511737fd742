#include "win_toolkit/wrapped_text_box.h"

#include <string>

#include "win_toolkit/win_handles.h"

namespace win_toolkit {
namespace {

constexpr LPARAM kNoTextLimit = 0x7FFFFFFF;
// Taller than any text asked about: the hidden box never needs its scroll bar, so its lines
// wrap as in a box that shows them whole.
constexpr int kProbeHeight = 16000;

// Where a character sits in the box's client area, as the RichEdit 2.0 message tells it.
POINTL PositionOf(HWND box, LRESULT character) {
  POINTL position{};
  SendMessageA(box, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&position), character);
  return position;
}

int Height(const RECT& rect) { return rect.bottom - rect.top; }

}  // namespace

void WrapToWindow(HWND box) {
  SendMessageA(box, EM_EXLIMITTEXT, 0, kNoTextLimit);
  SendMessageA(box, EM_SETTARGETDEVICE, 0, 0);  // a line width of 0: the window's width
}

int MeasureWrappedTextBox(const char* richEditClass, HFONT font, encoding::Cp1252View text,
                          int width) {
  if (richEditClass == nullptr || width <= 0) return 0;
  // Hidden and top-level, so that it needs no window to go into and is never seen.
  const UniqueWindow probe(CreateWindowExA(
      kWrappedTextBoxExStyle | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, richEditClass, "",
      WS_POPUP | kWrappedTextBoxStyle, 0, 0, width, kProbeHeight, nullptr, nullptr,
      GetModuleHandleA(nullptr), nullptr));
  if (!probe) return 0;
  const HWND box = probe.Get();
  if (font != nullptr) SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  WrapToWindow(box);
  // One line more: the top of a line after the text is where the text's last line ends.
  std::string measured(text.Bytes());
  measured += '\n';
  SetWindowTextA(box, measured.c_str());
  const LRESULT lastLine = SendMessageA(box, EM_GETLINECOUNT, 0, 0) - 1;
  const LRESULT afterText = SendMessageA(box, EM_LINEINDEX, static_cast<WPARAM>(lastLine), 0);
  const int lines = PositionOf(box, afterText).y - PositionOf(box, 0).y;

  RECT outer{};
  RECT client{};
  RECT format{};
  GetWindowRect(box, &outer);
  GetClientRect(box, &client);
  SendMessageA(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  const int frame = Height(outer) - Height(client);
  const int margins = Height(client) - Height(format);
  return frame + margins + lines;
}

}  // namespace win_toolkit
