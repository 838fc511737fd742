#include "ui/hint_dialog.h"

#include "ui/dialog_answer.h"
#include "ui/object_numbers.h"
#include "ui/window_titles.h"

namespace ui {

using namespace encoding::literals;

HintAnswer ShowHintDialog(seams::Toolkit& toolkit, int owner, settings::Settings& userSettings) {
  const int dialog = toolkit.OpenWindow(seams::kToolkitChooses, 400, 150,
                                        ui::kWindowTitle, seams::WindowStyle::Titled, owner);

  // Asked for at 32 x 32; the control takes the picture's 48 x 48.
  const int icon = toolkit.DecodeImage(seams::kToolkitChooses, "hint_icon");
  toolkit.AddImage(20, 20, 32, 32, icon);
  toolkit.AddText(90, 20, 290, 50,
                  "Um ein einwandfreies Benchmark-Ergebnis zu erreichen, ist es vorteilhaft, "
                  "wenn alle anderen Anwendungen geschlossen sind."_cp1252,
                  seams::TextAlign::Left);
  const int checkBox =
      toolkit.AddCheckBox(90, 75, 290, 20, "Diese Meldung nicht mehr anzeigen."_cp1252);
  const int accept = toolkit.AddButton(100, 110, 95, 24, "Akzeptieren"_cp1252, true);
  const int cancel = toolkit.AddButton(205, 110, 95, 24, "Abbrechen"_cp1252, false);
  toolkit.SetFocus(accept);
  toolkit.AddShortcut(dialog, seams::Key::Return, kDialogReturn);
  toolkit.AddShortcut(dialog, seams::Key::Escape, kDialogEscape);
  // The image control keeps its own copy of the picture.
  if (icon >= 0) toolkit.ReleaseImage(icon);

  for (;;) {
    const seams::Event event = toolkit.WaitEvent();
    if (event.kind == seams::EventKind::ControlActivated && event.window == dialog &&
        event.number == checkBox) {
      // The box has already toggled; its new state is the setting, whatever comes next.
      userSettings.WriteSettingInt(settings::kHideTipKey, toolkit.IsChecked(checkBox) ? 1 : 0);
      continue;
    }
    const ButtonAnswer answer = ButtonDialogAnswer(event, toolkit, {dialog, owner}, accept, cancel);
    if (answer != ButtonAnswer::Pending) {
      return answer == ButtonAnswer::Yes ? HintAnswer::Accepted : HintAnswer::Cancelled;
    }
  }
}

}  // namespace ui
