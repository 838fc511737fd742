// The controls of WinToolkit: each goes into the window opened most recently, takes the
// default font and is known by the number it returns.
#include <richedit.h>

#include <string>

#include "win_toolkit/win_toolkit.h"
#include "win_toolkit/wrapped_text_box.h"

namespace win_toolkit {
namespace {

// The rich-text box: read-only, several lines, scrolling both ways with scroll bars that
// show only when the text needs them, the selection kept while it has no focus.
constexpr DWORD kTextBoxStyle = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                                ES_SAVESEL | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;
// A sunken edge; with visual styles the system draws its themed border there.
constexpr DWORD kTextBoxExStyle = WS_EX_CLIENTEDGE;
constexpr LPARAM kNoTextLimit = 0x7FFFFFFF;

}  // namespace

int WinToolkit::AddControl(const char* className, DWORD style, DWORD exStyle, int x, int y,
                           int width, int height, encoding::Cp1252View text, ControlKind kind) {
  const WindowRecord* parent = RecordOf(m_currentWindow);
  if (parent == nullptr || className == nullptr) return seams::kNoControl;
  const int number = m_nextControl;
  const std::string caption(text.Bytes());
  const HWND handle = CreateWindowExA(
      exStyle, className, caption.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, x, y,
      width, height, parent->handle.Get(),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(number & 0xFFFF)), GetModuleHandleA(nullptr),
      nullptr);
  if (handle == nullptr) return seams::kNoControl;
  ++m_nextControl;
  // Where boxes overlap, a control made later lies on top of those made before it, and the
  // ones below leave its box alone (WS_CLIPSIBLINGS).
  SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (m_defaultFont != nullptr) {
    SendMessageA(handle, WM_SETFONT, reinterpret_cast<WPARAM>(m_defaultFont), FALSE);
  }
  ControlRecord& control = m_controls[number];
  control.handle = handle;
  control.window = m_currentWindow;
  control.kind = kind;
  return number;
}

int WinToolkit::AddImage(int x, int y, int width, int height, int image) {
  const auto picture = m_images.find(image);
  if (picture != m_images.end()) {
    width = picture->second.width;
    height = picture->second.height;
  }
  // Owner-drawn: the window paints the button face and the picture over it with its alpha.
  const int number = AddControl("STATIC", SS_OWNERDRAW, 0, x, y, width, height, {},
                                ControlKind::Image);
  if (number == seams::kNoControl || picture == m_images.end()) return number;
  ControlRecord& control = m_controls.at(number);
  control.picture = PremultipliedBitmap(picture->second);
  control.pictureWidth = picture->second.width;
  control.pictureHeight = picture->second.height;
  InvalidateRect(control.handle, nullptr, TRUE);
  return number;
}

int WinToolkit::AddText(int x, int y, int width, int height, encoding::Cp1252View text,
                        seams::TextAlign align) {
  // Both alignments wrap at word boundaries; an ampersand is shown as it is.
  const DWORD alignment = align == seams::TextAlign::Right ? SS_RIGHT : SS_LEFT;
  return AddControl("STATIC", alignment | SS_NOPREFIX, 0, x, y, width, height, text,
                    ControlKind::Text);
}

int WinToolkit::AddCheckBox(int x, int y, int width, int height, encoding::Cp1252View text) {
  return AddControl("BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0, x, y, width, height, text,
                    ControlKind::CheckBox);
}

int WinToolkit::AddButton(int x, int y, int width, int height, encoding::Cp1252View text,
                          bool isDefault) {
  const DWORD kind = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  return AddControl("BUTTON", kind | WS_TABSTOP, 0, x, y, width, height, text,
                    ControlKind::Button);
}

int WinToolkit::AddTextBox(int x, int y, int width, int height) {
  const int number = AddControl(m_richEditClass, kTextBoxStyle, kTextBoxExStyle, x, y, width,
                                height, {}, ControlKind::TextBox);
  if (number == seams::kNoControl) return number;
  const HWND handle = m_controls.at(number).handle;
  SendMessageA(handle, EM_EXLIMITTEXT, 0, kNoTextLimit);
  SendMessageA(handle, EM_SETTARGETDEVICE, 0, 1);  // a line width of 1: lines never wrap
  return number;
}

int WinToolkit::AddWrappedTextBox(int x, int y, int width, int height) {
  const int number = AddControl(m_richEditClass, kWrappedTextBoxStyle, kWrappedTextBoxExStyle,
                                x, y, width, height, {}, ControlKind::WrappedTextBox);
  if (number != seams::kNoControl) WrapToWindow(m_controls.at(number).handle);
  return number;
}

int WinToolkit::WrappedTextBoxHeight(encoding::Cp1252View text, int width) {
  return MeasureWrappedTextBox(m_richEditClass, m_defaultFont, text, width);
}

void WinToolkit::SetControlFont(int control, int font) {
  const HWND handle = ControlWindow(control);
  const HFONT handleOfFont = Font(font);
  if (handle == nullptr || handleOfFont == nullptr) return;
  SendMessageA(handle, WM_SETFONT, reinterpret_cast<WPARAM>(handleOfFont), TRUE);
}

void WinToolkit::SetControlText(int control, encoding::Cp1252View text) {
  const auto it = m_controls.find(control);
  if (it == m_controls.end()) return;
  const HWND handle = it->second.handle;
  // The control keeps its own copy; every LF of the text box's text starts a new line.
  const std::string copy(text.Bytes());
  SetWindowTextA(handle, copy.c_str());
  if (it->second.kind == ControlKind::TextBox || it->second.kind == ControlKind::WrappedTextBox) {
    SendMessageA(handle, EM_SETSEL, 0, 0);  // shown from its first line
    SendMessageA(handle, EM_SCROLLCARET, 0, 0);
  }
}

void WinToolkit::SetFocus(int control) {
  if (const HWND handle = ControlWindow(control)) ::SetFocus(handle);
}

int WinToolkit::FocusedControl() { return ControlNumberOf(GetFocus()); }

bool WinToolkit::IsChecked(int control) {
  const auto it = m_controls.find(control);
  return it != m_controls.end() && it->second.kind == ControlKind::CheckBox &&
         SendMessageA(it->second.handle, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void WinToolkit::DrawImageControl(const DRAWITEMSTRUCT& item) const {
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  const auto it = m_controls.find(ControlNumberOf(item.hwndItem));
  if (it == m_controls.end() || !it->second.picture) return;
  const ControlRecord& control = it->second;
  UniqueMemoryDc memory(CreateCompatibleDC(item.hDC));
  if (!memory) return;
  const SelectedObject selected(memory.Get(), control.picture.Get());
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(item.hDC, item.rcItem.left, item.rcItem.top, control.pictureWidth,
             control.pictureHeight, memory.Get(), 0, 0, control.pictureWidth,
             control.pictureHeight, blend);
}

}  // namespace win_toolkit
