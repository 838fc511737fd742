#include "win_toolkit/win_toolkit.h"

#include <commctrl.h>

#include "images/embedded_assets.h"
#include "win_toolkit/error_box.h"
#include "win_toolkit/win_fonts.h"

namespace win_toolkit {
namespace {

struct RichEditLibrary {
  const char* dll;
  const char* windowClass;
};
// RichEdit 2.0 and later, else the first RichEdit of older systems.
constexpr RichEditLibrary kRichEditLibraries[] = {{"riched20.dll", "RichEdit20A"},
                                                  {"riched32.dll", "RichEdit"}};

}  // namespace

WinToolkit::WinToolkit() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);

  for (const RichEditLibrary& library : kRichEditLibraries) {
    // From the system folder only: a DLL of that name beside the .exe is never loaded.
    m_richEditLibrary.Reset(LoadLibraryExA(library.dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (m_richEditLibrary) {
      m_richEditClass = library.windowClass;
      break;
    }
  }

  m_icons = LoadApplicationIcons(m_decoder);
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &WinToolkit::WindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hIcon = m_icons.bigIcon.Get();
  windowClass.hIconSm = m_icons.smallIcon.Get();
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kWindowClassName;
  // Without its class no window opens, and the program's checks of the window and its
  // surface report that.
  m_windowClass = RegisterClassExA(&windowClass);
}

WinToolkit::~WinToolkit() {
  while (!m_windows.empty()) CloseWindow(m_windows.begin()->first);
  if (m_windowClass != 0) {
    UnregisterClassA(MAKEINTATOM(m_windowClass), GetModuleHandleA(nullptr));
  }
}

void WinToolkit::LoadFont(int font, std::string_view face, int points, bool bold) {
  UniqueFont created = CreateProgramFont(face, points, bold);
  if (!created) return;
  UniqueFont& slot = m_fonts[font];
  if (slot) m_replacedFonts.push_back(std::move(slot));
  slot = std::move(created);
}

void WinToolkit::SetDefaultFont(int font) {
  if (HFONT handle = Font(font)) m_defaultFont = handle;
}

HFONT WinToolkit::Font(int font) const {
  const auto it = m_fonts.find(font);
  return it != m_fonts.end() ? it->second.Get() : nullptr;
}

int WinToolkit::DecodeImage(int image, std::string_view asset) {
  std::optional<Picture> picture = m_decoder.Decode(images::EmbeddedAsset(asset));
  if (!picture) return -1;
  if (image == seams::kToolkitChooses) image = m_nextImage++;
  m_images[image] = std::move(*picture);
  return image;
}

seams::Size WinToolkit::ImageSize(int image) {
  const auto it = m_images.find(image);
  if (it == m_images.end()) return {};
  return {it->second.width, it->second.height};
}

void WinToolkit::ReleaseImage(int image) { m_images.erase(image); }

void WinToolkit::ShowError(encoding::Cp1252View title, encoding::Cp1252View text) {
  ShowErrorBox(title, text);
}

HWND WinToolkit::NativeWindow(int window) const {
  const WindowRecord* record = RecordOf(window);
  return record != nullptr ? record->handle.Get() : nullptr;
}

HWND WinToolkit::ControlWindow(int control) const {
  const auto it = m_controls.find(control);
  return it != m_controls.end() ? it->second.handle : nullptr;
}

WinToolkit::WindowRecord* WinToolkit::RecordOf(int window) const {
  const auto it = m_windows.find(window);
  return it != m_windows.end() ? it->second.get() : nullptr;
}

WinToolkit::WindowRecord* WinToolkit::RecordOfHandle(HWND handle) const {
  if (handle == nullptr) return nullptr;
  for (const auto& [number, record] : m_windows) {
    if (record->handle.Get() == handle) return record.get();
  }
  return nullptr;
}

int WinToolkit::ControlNumberOf(HWND handle) const {
  if (handle == nullptr) return seams::kNoControl;
  for (const auto& [number, control] : m_controls) {
    if (control.handle == handle) return number;
  }
  return seams::kNoControl;
}

}  // namespace win_toolkit
