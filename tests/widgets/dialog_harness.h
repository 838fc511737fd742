// Shared by the widget tests of the program's dialogs: the fonts the program loads, and
// showing a dialog so that its widgets can be checked from inside its wait.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "qt_toolkit/qt_toolkit.h"
#include "ui/object_numbers.h"

namespace widget_tests {

// The fonts the program loads before its first window.
inline void LoadProgramFonts(qt_toolkit::QtToolkit& toolkit) {
  toolkit.LoadFont(ui::kDefaultFont, "Arial", 9, false);
  toolkit.LoadFont(ui::kHeadingFont, "Arial", 10, true);
  toolkit.SetDefaultFont(ui::kDefaultFont);
}

// Shows a dialog through `show` and runs `inspect` on its widgets from inside the dialog's
// wait. The dialog is the visible top-level window that is not window `ownerNumber`; it must
// be active and complete (`Widgets(QWidget*)` finds the controls, `Complete()` says all are
// there). Whatever `inspect` leaves open is ended by a close request to `ownerNumber`, so a
// failed check never hangs the test. Returns what `show` returned.
template <class Widgets, class Show>
auto ShowAndInspect(qt_toolkit::QtToolkit& toolkit, int ownerNumber, const Show& show,
                    const std::function<void(Widgets&)>& inspect) {
  QTimer::singleShot(0, [&] {
    QWidget* dialog = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top != toolkit.WindowWidget(ownerNumber) && top->isVisible()) dialog = top;
    }
    if (dialog == nullptr) {
      ADD_FAILURE() << "no dialog window";
      toolkit.Queue({seams::EventKind::CloseRequest, ownerNumber, 0});
      return;
    }
    Widgets widgets(dialog);
    // An owned window counts as active with its owner: wait for the dialog itself.
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; })) {
      ADD_FAILURE() << "the dialog was not activated";
    } else if (!widgets.Complete()) {
      ADD_FAILURE() << "a control is missing";
    } else {
      inspect(widgets);
    }
    toolkit.Queue({seams::EventKind::CloseRequest, ownerNumber, 0});
  });
  return show();
}

}  // namespace widget_tests
