#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "seams/toolkit.h"
#include "win_toolkit/app_icon.h"
#include "win_toolkit/win_handles.h"
#include "win_toolkit/wic_picture.h"

namespace win_toolkit {

// The toolkit on Win32 USER and GDI. Window procedures only queue events; the program's own
// loops take them one at a time through WaitEvent and PollEvent, which also route the keys
// the toolkit acts on itself (shortcuts, Tab and Shift+Tab) before any control sees them.
// Texts are code page 1252 and go through the A functions byte for byte.
//
// One thread: construct, call and destroy it on the thread that runs the program's loops.
class WinToolkit final : public seams::Toolkit {
 public:
  // Registers the window class, initialises the common controls and COM (for WIC), loads
  // the rich-text library and the application icon.
  WinToolkit();
  ~WinToolkit() override;
  WinToolkit(const WinToolkit&) = delete;
  WinToolkit& operator=(const WinToolkit&) = delete;

  void LoadFont(int font, std::string_view face, int points, bool bold) override;
  void SetDefaultFont(int font) override;
  int OpenWindow(int window, int width, int height, encoding::Cp1252View title,
                 seams::WindowStyle style, int owner) override;
  void CloseWindow(int window) override;
  seams::Size ClientSize(int window) override;
  seams::Size WorkArea(int window) override;
  void SetWindowTitle(int window, encoding::Cp1252View title) override;
  void AddShortcut(int window, seams::Key key, int number) override;
  void AddTimer(int window, int timer, int periodMs) override;
  int DecodeImage(int image, std::string_view asset) override;
  seams::Size ImageSize(int image) override;
  void ReleaseImage(int image) override;
  int AddImage(int x, int y, int width, int height, int image) override;
  int AddText(int x, int y, int width, int height, encoding::Cp1252View text,
              seams::TextAlign align) override;
  int AddCheckBox(int x, int y, int width, int height, encoding::Cp1252View text) override;
  int AddButton(int x, int y, int width, int height, encoding::Cp1252View text,
                bool isDefault) override;
  int AddTextBox(int x, int y, int width, int height) override;
  int AddWrappedTextBox(int x, int y, int width, int height) override;
  int WrappedTextBoxHeight(encoding::Cp1252View text, int width) override;
  void SetControlFont(int control, int font) override;
  void SetControlText(int control, encoding::Cp1252View text) override;
  void SetFocus(int control) override;
  int FocusedControl() override;
  bool IsChecked(int control) override;
  seams::Event WaitEvent() override;
  seams::Event PollEvent() override;
  void ShowError(encoding::Cp1252View title, encoding::Cp1252View text) override;

  // The native window of a window number, nullptr when there is none (the graphics device
  // attaches its surface to window 0). Its GWLP_USERDATA belongs to the toolkit; code that
  // watches its messages subclasses it (SetWindowSubclass).
  HWND NativeWindow(int window) const;
  // The native window of a control, nullptr when there is none (for tests).
  HWND ControlWindow(int control) const;
  // A loaded font, nullptr when there is none (for tests).
  HFONT Font(int font) const;

 private:
  enum class ControlKind { Image, Text, CheckBox, Button, TextBox, WrappedTextBox };

  struct ControlRecord {
    HWND handle = nullptr;  // a child of its window, destroyed with it
    int window = seams::kNoOwner;
    ControlKind kind = ControlKind::Text;
    UniqueBitmap picture;  // an image control's own premultiplied copy of its picture
    int pictureWidth = 0;
    int pictureHeight = 0;
  };

  struct Shortcut {
    UINT virtualKey = 0;
    int number = 0;
  };

  // Lives at a fixed address while its window exists: the window procedure finds it
  // through GWLP_USERDATA.
  struct WindowRecord {
    WinToolkit* toolkit = nullptr;
    int number = 0;
    int owner = seams::kNoOwner;
    UniqueWindow handle;
    std::vector<Shortcut> shortcuts;
    HWND lastFocus = nullptr;  // the control that had the focus when the window went inactive
  };

  enum class KeyRoute { Pass, Taken };

  // Every window of the program is of this class; its procedure finds the toolkit through
  // the window, so a second toolkit on the thread would share the class.
  static constexpr const char* kWindowClassName = "GrafikkartenBenchmarkWindow";

  static LRESULT CALLBACK WindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleWindowMessage(WindowRecord& record, HWND handle, UINT message, WPARAM wParam,
                              LPARAM lParam);
  void HandleControlCommand(const WindowRecord& record, HWND control, UINT code);
  void DrawImageControl(const DRAWITEMSTRUCT& item) const;

  // One message from the thread's queue: a key the toolkit acts on, or else dispatched.
  void HandleQueuedMessage(const MSG& message);
  KeyRoute RouteKey(const MSG& message);
  KeyRoute MoveFocusByTab(WindowRecord& record, bool backwards);
  seams::Event TakeQueuedEvent();
  void Queue(const seams::Event& event) { m_events.push_back(event); }

  int AddControl(const char* className, DWORD style, DWORD exStyle, int x, int y, int width,
                 int height, encoding::Cp1252View text, ControlKind kind);
  WindowRecord* RecordOf(int window) const;
  WindowRecord* RecordOfHandle(HWND handle) const;
  // The number of one of our controls, kNoControl for any other window.
  int ControlNumberOf(HWND handle) const;

  ComApartment m_com;  // first: COM outlives the decoder and everything else
  PictureDecoder m_decoder;
  UniqueModule m_richEditLibrary;
  const char* m_richEditClass = nullptr;
  ApplicationIcons m_icons;
  ATOM m_windowClass = 0;

  std::map<int, UniqueFont> m_fonts;
  std::vector<UniqueFont> m_replacedFonts;  // kept while controls may still use them
  HFONT m_defaultFont = nullptr;
  std::map<int, Picture> m_images;
  std::map<int, ControlRecord> m_controls;  // numbers grow with creation: tab order
  std::map<int, std::unique_ptr<WindowRecord>> m_windows;
  std::deque<seams::Event> m_events;
  std::string m_titleBuffer;  // reused: titles are set once per frame during a run
  int m_currentWindow = seams::kNoOwner;  // the window controls go into
  int m_nextWindow = 1000;
  int m_nextControl = 100;
  int m_nextImage = 1000;
};

}  // namespace win_toolkit
