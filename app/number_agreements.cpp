// Where the numbers that ui and bench choose for themselves meet. Every window delivers its
// events into the toolkit's one stream and no loop asks which window an event came from, so
// a shortcut number that one room registers is read by the other room's loop whenever that
// loop waits while the first room's window is still open. The facts below hold for the
// numbers as they are; a change to either room that breaks one stops the build here.

#include "bench/object_numbers.h"
#include "ui/object_numbers.h"

namespace app {

// The benchmark window keeps its Escape shortcut while the results dialog waits over it.
// Pressed while the benchmark window is the active window, Escape reaches the dialog's loop
// as the dialog's Return, which acts only for a focused button of the dialog; no button of
// the dialog has the focus then, so the key does nothing. Were it the dialog's Escape, it
// would end the program from the results dialog.
static_assert(bench::kEscapeShortcut == ui::kDialogReturn,
              "Escape in the benchmark window must count as Return in the results dialog");

}  // namespace app
