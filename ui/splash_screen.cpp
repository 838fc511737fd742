#include "ui/splash_screen.h"

#include "ui/object_numbers.h"
#include "ui/window_titles.h"

namespace ui {

void ShowSplash(seams::Toolkit& toolkit) {
  // The picture fixes the window's size; a picture that cannot be decoded reads as 0 x 0.
  toolkit.DecodeImage(kSplashImage, "splash");
  const seams::Size picture = toolkit.ImageSize(kSplashImage);
  const int window =
      toolkit.OpenWindow(ui::kMainWindow, picture.width, picture.height, ui::kWindowTitle,
                         seams::WindowStyle::Popup, seams::kNoOwner);
  toolkit.AddImage(0, 0, picture.width, picture.height, kSplashImage);
  toolkit.AddTimer(window, kSplashTimer, kSplashPeriodMs);

  for (;;) {
    const seams::Event event = toolkit.WaitEvent();
    if (event.kind == seams::EventKind::Timer && event.window == window &&
        event.number == kSplashTimer) {
      return;
    }
  }
}

}  // namespace ui
