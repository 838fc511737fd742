"""The Windows program's results dialogs read back from outside with read_dialog_text.exe
(WM_GETTEXT on each control, under Wine). Shared by the tests of the notes in the results
dialog.

The paths of the helpers come from the command line: --reader, --dropper and --basic-render
(take_options, before wine_util.run_tests reads the rest).
"""

import json
import subprocess
import time

import wine_util  # before e2e_util: it makes tests/e2e importable
from wine_util import e2e_util

READER = None        # read_dialog_text.exe
DROPPER = None       # the d3d9.dll that carries out 1 draw in 100
BASIC_RENDER = None  # the d3d9.dll that names the adapter "Microsoft Basic Render Driver"

RICH_EDIT = "RichEdit20A"
RESULTS_BOX = [90, 45, 290, 70]  # where the results box has always been
NOTES_TOP = 125


def take_options():
    global READER, DROPPER, BASIC_RENDER
    READER = e2e_util.take_path_option("reader")
    DROPPER = e2e_util.take_path_option("dropper")
    BASIC_RENDER = e2e_util.take_path_option("basic-render")


def read_dialogs():
    """Every results or hint dialog on the screen now, as read_dialog_text.exe tells them."""
    done = subprocess.run([wine_util.wine(), READER], stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60)
    if done.returncode != 0:
        raise e2e_util.E2EError(f"read_dialog_text failed: {done.stderr.decode(errors='replace')}")
    return json.loads(done.stdout.decode("utf-8"))["dialogs"]


def button(dialog, text):
    found = [c for c in dialog["controls"] if c["class"] == "Button" and c["text"] == text]
    return found[0] if found else None


def results_dialogs(test, apps, count=1, timeout=wine_util.RUN_TIMEOUT):
    """Waits until `count` results dialogs (those with "Wiederholen") are on the screen and
    returns them as read back; fails `test` when one of `apps` ends first."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = [d for d in read_dialogs() if button(d, "Wiederholen")]
        if len(found) == count:
            return found
        test.assertLessEqual(len(found), count, f"too many dialogs: {found}")
        for app in apps:
            test.assertTrue(app.running(), app.describe())
        time.sleep(0.3)
    test.fail(f"not {count} results dialogs within {timeout} s")


def text_boxes(dialog):
    """The dialog's rich-text boxes from the top down: the results, then the notes."""
    return sorted((c for c in dialog["controls"] if c["class"] == RICH_EDIT),
                  key=lambda c: c["rect"][1])


def notes_text(dialog):
    """The notes box's text, its paragraphs split by LF (the box gives CR LF or CR)."""
    boxes = text_boxes(dialog)
    if len(boxes) < 2:
        return None
    return boxes[1]["text"].replace("\r\n", "\n").replace("\r", "\n")


def note_lines(app, fragment):
    """The program's stderr lines that hold `fragment`, without the program's name."""
    return [ln.rstrip("\r")[len(e2e_util.PREFIX):] for ln in app.stderr().splitlines()
            if fragment in ln and ln.startswith(e2e_util.PREFIX)]
