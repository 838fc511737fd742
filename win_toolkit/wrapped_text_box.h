#pragma once

#include <windows.h>
#include <richedit.h>

#include "encoding/cp1252_text.h"

namespace win_toolkit {

// The read-only rich-text box whose lines wrap at word boundaries to its width: a vertical
// scroll bar that shows only when the text needs it, no horizontal scrolling, the selection
// kept while it has no focus, a sunken edge.
inline constexpr DWORD kWrappedTextBoxStyle =
    ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_SAVESEL | WS_VSCROLL | WS_TABSTOP;
inline constexpr DWORD kWrappedTextBoxExStyle = WS_EX_CLIENTEDGE;

// Makes a rich-text window of those styles take text without limit and wrap its lines to
// the width of its window.
void WrapToWindow(HWND box);

// The outer height in pixels of a box of those styles, `width` pixels wide outside, in
// `font` (null: the class's own), that shows `text` (code page 1252, LF starts a line) whole
// without a scroll bar: its frame, the margins of its formatting rectangle and the height of
// the wrapped lines, as laid out by a hidden box of the class `richEditClass`. 0 when no such
// box can be made.
int MeasureWrappedTextBox(const char* richEditClass, HFONT font, encoding::Cp1252View text,
                          int width);

}  // namespace win_toolkit
