#pragma once

#include "win_toolkit/win_handles.h"
#include "win_toolkit/wic_picture.h"

namespace win_toolkit {

// The application icon in the two sizes a window shows: the title bar's and the task
// switcher's. Either may be null when neither source has it.
struct ApplicationIcons {
  UniqueIcon bigIcon;    // SM_CXICON x SM_CYICON
  UniqueIcon smallIcon;  // SM_CXSMICON x SM_CYSMICON
};

// The icon resource with ID 1 of the program's .exe; where it is missing (a test program),
// icons made from the embedded PNG pictures of the application icon.
ApplicationIcons LoadApplicationIcons(const PictureDecoder& decoder);

}  // namespace win_toolkit
