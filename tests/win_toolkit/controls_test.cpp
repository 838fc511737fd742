// Controls, fonts and pictures of the Win32 toolkit, and its error box.
#include <richedit.h>

#include <atomic>
#include <string>
#include <thread>

#include "images/embedded_assets.h"
#include "toolkit_fixture.h"
#include "win_toolkit/wic_picture.h"
#include "win_toolkit/win_fonts.h"

namespace {

using namespace encoding::literals;

using namespace win_toolkit_test;
using win_toolkit::Picture;

TEST(Fonts, PointsBecomeCharacterHeightsInPixels) {
  EXPECT_EQ(win_toolkit::CharacterHeight(9, 96), 12);
  EXPECT_EQ(win_toolkit::CharacterHeight(10, 96), 13);  // 13.33
  EXPECT_EQ(win_toolkit::CharacterHeight(9, 120), 15);
  EXPECT_EQ(win_toolkit::CharacterHeight(10, 144), 20);
  EXPECT_EQ(win_toolkit::CharacterHeight(7, 96), 9);  // 9.33
  EXPECT_EQ(win_toolkit::CharacterHeight(11, 96), 15);  // 14.67
}

struct ControlsTest : ToolkitTest {};

TEST_F(ControlsTest, ProgramFontsAtTheirSizeAndWeight) {
  ASSERT_EQ(win_toolkit::ScreenPixelsPerInch(), 96) << "the heights below are for 96 dpi";
  toolkit->LoadFont(4, "Arial", 9, false);
  toolkit->LoadFont(5, "Arial", 10, true);
  const struct {
    int font;
    int height;
    int weight;
  } rows[] = {{4, 12, FW_NORMAL}, {5, 13, FW_BOLD}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.font);
    const HFONT font = toolkit->Font(row.font);
    ASSERT_NE(font, nullptr);
    LOGFONTA described{};
    ASSERT_TRUE(GetObjectA(font, sizeof described, &described));
    EXPECT_EQ(described.lfHeight, -row.height);
    EXPECT_EQ(described.lfWeight, row.weight);
    EXPECT_EQ(described.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(described.lfQuality, DEFAULT_QUALITY);
    EXPECT_STREQ(described.lfFaceName, "Arial");
    // What GDI made of it: Arial or its metric-compatible stand-in, at that weight.
    win_toolkit::ScreenDc screen;
    const win_toolkit::SelectedObject selected(screen.Get(), font);
    TEXTMETRICA metrics{};
    ASSERT_TRUE(GetTextMetricsA(screen.Get(), &metrics));
    EXPECT_EQ(metrics.tmWeight, row.weight);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(screen.Get(), sizeof face, face);
    EXPECT_TRUE(std::string(face) == "Arial" || std::string(face) == "Liberation Sans") << face;
  }
}

TEST_F(ControlsTest, ControlsTakeTheDefaultFontUntilGivenAnother) {
  toolkit->LoadFont(4, "Arial", 9, false);
  toolkit->LoadFont(5, "Arial", 10, true);
  toolkit->SetDefaultFont(4);
  Open(0, 400, 170);
  const int heading =
      toolkit->AddText(90, 20, 290, 25, "Ergebnisse"_cp1252, seams::TextAlign::Left);
  const int button = toolkit->AddButton(100, 130, 95, 24, "Beenden"_cp1252, true);
  const int box = toolkit->AddTextBox(90, 45, 290, 70);
  const auto fontOf = [this](int control) {
    return reinterpret_cast<HFONT>(SendMessageA(toolkit->ControlWindow(control), WM_GETFONT, 0, 0));
  };
  EXPECT_EQ(fontOf(heading), toolkit->Font(4));
  EXPECT_EQ(fontOf(button), toolkit->Font(4));
  // The rich-text box tells its font as a character format: 9 pt is 180 twips.
  CHARFORMAT2A format{};
  format.cbSize = sizeof format;
  SendMessageA(toolkit->ControlWindow(box), EM_GETCHARFORMAT, SCF_DEFAULT,
               reinterpret_cast<LPARAM>(&format));
  EXPECT_EQ(format.yHeight, 180);
  EXPECT_STREQ(format.szFaceName, "Arial");
  toolkit->SetControlFont(heading, 5);
  EXPECT_EQ(fontOf(heading), toolkit->Font(5));
}

TEST(Pictures, DecodeToStraightAlphaWithTheirSizes) {
  const win_toolkit::ComApartment com;
  const win_toolkit::PictureDecoder decoder;
  const struct {
    const char* asset;
    int width;
    int height;
    bool opaque;
  } rows[] = {{"splash", 400, 225, true},
              {"hint_icon", 48, 48, false},
              {"results_icon", 48, 48, false},
              {"app_16", 16, 16, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.asset);
    const std::optional<Picture> picture = decoder.Decode(images::EmbeddedAsset(row.asset));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, row.width);
    EXPECT_EQ(picture->height, row.height);
    ASSERT_EQ(picture->bgra.size(), static_cast<std::size_t>(row.width) * row.height * 4);
    int opaque = 0;
    int clear = 0;
    for (std::size_t i = 3; i < picture->bgra.size(); i += 4) {
      opaque += picture->bgra[i] == 255;
      clear += picture->bgra[i] == 0;
    }
    if (row.opaque) {
      EXPECT_EQ(opaque, row.width * row.height);
    } else {
      EXPECT_EQ(picture->bgra[3], 0) << "transparent top-left corner";
      EXPECT_GT(opaque, 0);
      EXPECT_GT(clear, 0);
    }
  }
  const unsigned char notPng[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
  EXPECT_FALSE(decoder.Decode(notPng));
  EXPECT_FALSE(decoder.Decode({}));
  const std::span<const unsigned char> splash = images::EmbeddedAsset("splash");
  EXPECT_FALSE(decoder.Decode(splash.first(splash.size() / 3))) << "a cut-off file";
}

TEST(Pictures, PremultipliedForAlphaBlend) {
  Picture picture{4, 1, {200, 100, 50, 255,  200, 100, 50, 128,  200, 100, 50, 0,
                         255, 255, 255, 1}};
  EXPECT_EQ(win_toolkit::PremultipliedBgra(picture),
            (std::vector<std::uint8_t>{200, 100, 50, 255, 100, 50, 25, 128, 0, 0, 0, 0,
                                       1, 1, 1, 1}));
}

TEST_F(ControlsTest, DecodedImagesByNumber) {
  EXPECT_EQ(toolkit->DecodeImage(2, "splash"), 2);
  EXPECT_EQ(toolkit->ImageSize(2).width, 400);
  EXPECT_EQ(toolkit->ImageSize(2).height, 225);
  const int chosen = toolkit->DecodeImage(seams::kToolkitChooses, "hint_icon");
  EXPECT_NE(chosen, 2);
  EXPECT_EQ(toolkit->ImageSize(chosen).width, 48);
  EXPECT_EQ(toolkit->DecodeImage(seams::kToolkitChooses, "no such picture"), -1);
  toolkit->ReleaseImage(2);
  EXPECT_EQ(toolkit->ImageSize(2).width, 0);
}

COLORREF PixelAt(HWND window, int x, int y) {
  const HDC dc = GetDC(window);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return colour;
}

TEST_F(ControlsTest, ImageControlTakesThePictureSizeAndBlendsOverTheButtonFace) {
  const int window = Open(0, 200, 120);
  const int icon = toolkit->DecodeImage(seams::kToolkitChooses, "results_icon");
  const int control = toolkit->AddImage(20, 50, 32, 32, icon);
  toolkit->ReleaseImage(icon);  // the control keeps its own copy
  const HWND handle = toolkit->ControlWindow(control);
  const RECT client = ClientRectOf(handle);
  EXPECT_EQ(client.right, 48);
  EXPECT_EQ(client.bottom, 48);
  POINT origin{0, 0};
  MapWindowPoints(handle, toolkit->NativeWindow(window), &origin, 1);
  EXPECT_EQ(origin.x, 20);
  EXPECT_EQ(origin.y, 50);

  RedrawWindow(toolkit->NativeWindow(window), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(PixelAt(handle, 0, 0), GetSysColor(COLOR_BTNFACE)) << "transparent corner";
  // The picture's opaque middle, as decoded.
  const win_toolkit::PictureDecoder decoder;
  const std::optional<Picture> picture = decoder.Decode(images::EmbeddedAsset("results_icon"));
  ASSERT_TRUE(picture);
  const std::uint8_t* middle = &picture->bgra[(24 * 48 + 24) * 4];
  ASSERT_EQ(middle[3], 255);
  EXPECT_EQ(PixelAt(handle, 24, 24), RGB(middle[2], middle[1], middle[0]));
}

TEST_F(ControlsTest, TextBoxShowsTheBytesLineByLineFromTheTop) {
  Open(0, 400, 170);
  const int box = toolkit->AddTextBox(90, 45, 290, 70);
  const HWND handle = toolkit->ControlWindow(box);
  const LONG_PTR style = GetWindowLongPtrA(handle, GWL_STYLE);
  const LONG_PTR wanted = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                         ES_SAVESEL | WS_TABSTOP;
  EXPECT_EQ(style & wanted, wanted) << std::hex << style;
  EXPECT_NE(GetWindowLongPtrA(handle, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);

  std::string text;
  for (int run = 12; run >= 1; --run) {
    if (!text.empty()) text += '\n';
    text += " Lauf " + std::to_string(run) + " : 243,90 ( \xB1 4,21 )";
  }
  text += " and a line much wider than the box, which scrolls sideways and never wraps";
  toolkit->SetControlText(box, encoding::Cp1252View::FromBytes(text));
  EXPECT_EQ(SendMessageA(handle, EM_GETLINECOUNT, 0, 0), 12) << "one line per LF, no wrapping";
  EXPECT_EQ(SendMessageA(handle, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the newest run on top";
  char line[128] = {};
  *reinterpret_cast<WORD*>(line) = sizeof line - 1;
  const auto length = SendMessageA(handle, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line));
  EXPECT_EQ(std::string(line, static_cast<std::size_t>(length)),
            " Lauf 12 : 243,90 ( \xB1 4,21 )\r");

  PumpUntil(*toolkit, [] { return false; }, 200);
  SCROLLBARINFO vertical{};
  vertical.cbSize = sizeof vertical;
  ASSERT_TRUE(GetScrollBarInfo(handle, OBJID_VSCROLL, &vertical));
  EXPECT_EQ(vertical.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u) << "12 lines need the scroll bar";

  // Typing changes nothing.
  const LRESULT shownLength = SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0);
  toolkit->SetFocus(box);
  Press('X');
  PumpUntil(*toolkit, [] { return false; }, 200);
  EXPECT_EQ(SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0), shownLength);

  toolkit->SetControlText(box, " Lauf 1 : 9,78 ( ± 0,41 )"_cp1252);
  PumpUntil(*toolkit, [] { return false; }, 200);
  ASSERT_TRUE(GetScrollBarInfo(handle, OBJID_VSCROLL, &vertical));
  EXPECT_NE(vertical.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u) << "one line needs none";
}

SCROLLBARINFO ScrollBarOf(HWND box, LONG which) {
  SCROLLBARINFO bar{};
  bar.cbSize = sizeof bar;
  EXPECT_TRUE(GetScrollBarInfo(box, which, &bar));
  return bar;
}

bool Shows(const SCROLLBARINFO& bar) { return (bar.rgstate[0] & STATE_SYSTEM_INVISIBLE) == 0; }

// The notes under the results, as long as they come: wrapped at spaces, no word cut.
constexpr const char* kWorkNote =
    "In Lauf 1 hat der Treiber nur 1,00 % der Arbeit eines Bildes ausgef\xFChrt (ein nach dem "
    "Lauf gez\xE4hltes Bild ergab 262144 statt 26214400 geschriebene Pixel). Der Messwert gilt "
    "damit f\xFCr weniger Arbeit, als die Testszene verlangt.";

TEST_F(ControlsTest, WrappedTextBoxWrapsAtSpacesAndIsAsHighAsMeasured) {
  toolkit->LoadFont(4, "Arial", 9, false);
  toolkit->SetDefaultFont(4);
  const std::string twoNotes = std::string(kWorkNote) + "\nIn Lauf 2 lief eine zweite Kopie.";
  const struct {
    const char* name;
    std::string text;
    int width;
    int lines;  // at least
  } rows[] = {{"one short line", "In Lauf 1 war das Fenster verdeckt.", 290, 1},
              {"a long sentence", kWorkNote, 290, 3},
              {"two notes, narrow", twoNotes, 160, 8}};
  Open(0, 400, 600);
  int y = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const int height =
        toolkit->WrappedTextBoxHeight(encoding::Cp1252View::FromBytes(row.text), row.width);
    // As high as measured: every line shown, no scroll bar either way. One pixel lower: the
    // last line is cut, and the vertical scroll bar comes.
    for (const int shorter : {0, 1}) {
      SCOPED_TRACE(shorter);
      const int box = toolkit->AddWrappedTextBox(10, y, row.width, height - shorter);
      y += height + 5;
      const HWND handle = toolkit->ControlWindow(box);
      toolkit->SetControlText(box, encoding::Cp1252View::FromBytes(row.text));
      PumpUntil(*toolkit, [] { return false; }, 100);
      EXPECT_FALSE(Shows(ScrollBarOf(handle, OBJID_HSCROLL)));
      EXPECT_EQ(Shows(ScrollBarOf(handle, OBJID_VSCROLL)), shorter == 1) << height;
      EXPECT_EQ(SendMessageA(handle, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "shown from the top";
      if (shorter == 1) continue;

      const auto lines = SendMessageA(handle, EM_GETLINECOUNT, 0, 0);
      EXPECT_GE(lines, row.lines);
      // Each line after the first starts after a space or a line feed.
      for (LRESULT line = 1; line < lines; ++line) {
        const auto start = SendMessageA(handle, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
        ASSERT_GT(start, 0);
        const char before = row.text[static_cast<std::size_t>(start) - 1];
        EXPECT_TRUE(before == ' ' || before == '\n') << "line " << line << " after " << before;
      }
      // The last character lies inside the box's client area, right of the left edge.
      RECT client = ClientRectOf(handle);
      POINTL last{};
      SendMessageA(handle, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&last),
                   static_cast<LPARAM>(row.text.size() - 1));
      EXPECT_LT(last.y, client.bottom);
      EXPECT_LT(last.x, client.right);
    }
  }

  const int box = toolkit->AddWrappedTextBox(10, y, 290, 40);
  const HWND handle = toolkit->ControlWindow(box);
  const LONG_PTR style = GetWindowLongPtrA(handle, GWL_STYLE);
  const LONG_PTR wanted = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_SAVESEL | WS_TABSTOP;
  EXPECT_EQ(style & wanted, wanted) << std::hex << style;
  EXPECT_EQ(style & (ES_AUTOHSCROLL | WS_HSCROLL), 0) << std::hex << style;
  EXPECT_NE(GetWindowLongPtrA(handle, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  CHARFORMAT2A format{};
  format.cbSize = sizeof format;
  SendMessageA(handle, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  EXPECT_EQ(format.yHeight, 180) << "the default font, 9 pt";
  // Typing changes nothing.
  toolkit->SetControlText(box, "In Lauf 1 war das Fenster verdeckt."_cp1252);
  toolkit->SetFocus(box);
  Press('X');
  PumpUntil(*toolkit, [] { return false; }, 200);
  EXPECT_EQ(SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0), 35);
}

// Finds the error box from another thread, reads it and presses its OK button.
struct ErrorBoxReader {
  std::string title;
  std::string text;
  bool hasIcon = false;
  std::atomic<bool> found{false};

  void Run() {
    for (int tries = 0; tries < 500 && !found; ++tries) {
      EnumWindows(&ErrorBoxReader::Visit, reinterpret_cast<LPARAM>(this));
      Sleep(20);
    }
  }
  static BOOL CALLBACK Visit(HWND window, LPARAM self) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (std::string(className) != "#32770" || process != GetCurrentProcessId() ||
        !IsWindowVisible(window)) {
      return TRUE;
    }
    auto* reader = reinterpret_cast<ErrorBoxReader*>(self);
    char buffer[512] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    reader->title = buffer;
    GetDlgItemTextA(window, 0xFFFF, buffer, sizeof buffer);  // the message's static
    reader->text = buffer;
    EnumChildWindows(window, &ErrorBoxReader::VisitChild, self);
    reader->found = true;
    PostMessageA(window, WM_COMMAND, IDOK, 0);
    return FALSE;
  }
  static BOOL CALLBACK VisitChild(HWND child, LPARAM self) {
    if ((GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
        SendMessageA(child, STM_GETICON, 0, 0) != 0) {
      reinterpret_cast<ErrorBoxReader*>(self)->hasIcon = true;
    }
    return TRUE;
  }
};

TEST_F(ControlsTest, ErrorBoxShowsTheTextUntilTheUserClosesIt) {
  const int window = Open(0, 300, 100);
  ErrorBoxReader reader;
  std::thread user([&reader] { reader.Run(); });
  const encoding::Cp1252View message =
      "Der Benchmark kann nicht starten, weil keine Zeichenfläche angelegt werden konnte."_cp1252;
  toolkit->ShowError("Grafikkarten-Benchmark | Tessolar"_cp1252, message);
  user.join();
  ASSERT_TRUE(reader.found) << "no message box came";
  EXPECT_EQ(reader.title, "Grafikkarten-Benchmark | Tessolar");
  EXPECT_EQ(reader.text, message.Bytes());
  EXPECT_TRUE(reader.hasIcon);
  EXPECT_TRUE(IsWindowEnabled(toolkit->NativeWindow(window))) << "enabled again afterwards";
}

}  // namespace
