#!/usr/bin/env python3
"""The notes about the figures in the Windows program's results dialog, under Wine, read
back from the dialog's controls (read_dialog_text.exe): the work note under a driver that
drops draws, in a wrapped box under the unchanged results, the dialog grown by it and still
centred on the benchmark window; the software renderer's warning when the adapter is
Windows' software renderer; and the note of two copies running at once, in both.

    scripts/with-display scripts/with-wine python3 tests/e2e_windows/test_dialog_notes.py \\
        --binary build-windows/grafikkarten-benchmark.exe \\
        --reader build-windows/tests/windows/e2e_windows/read_dialog_text.exe \\
        --dropper build-windows/tests/windows/e2e_windows/d3d9.dll \\
        --basic-render build-windows/tests/windows/e2e_windows/basic_render/d3d9.dll
"""

import re
import unittest

import dialog_reader
import wine_util  # before e2e_util: it makes tests/e2e importable
from dialog_reader import button, notes_text, note_lines, results_dialogs, text_boxes
from wine_util import TITLE, e2e_util

WS_VSCROLL = 0x00200000
WS_HSCROLL = 0x00100000
BARE_HEIGHT = 170  # the dialog's client height without notes
NOTES_GAP = 10

# Direct3D 9 counts samples, not triangles.
WORK_NOTE = ("In Lauf 1 hat der Treiber nur 1,00 % der Arbeit eines Bildes ausgeführt (ein "
             "nach dem Lauf gezähltes Bild ergab 262144 statt 26214400 geschriebene Pixel). Der "
             "Messwert gilt damit für weniger Arbeit, als die Testszene verlangt, und ist mit "
             "anderen Grafikkarten nicht vergleichbar.")
OTHER_COPY = "In Lauf 1 lief der Grafikkarten-Benchmark zugleich noch ein weiteres Mal"
SOFTWARE = ("Gezeichnet wird mit dem Software-Renderer Microsoft Basic Render Driver, jeder "
            "Messwert gibt also die Leistung des Prozessors an, nicht die der Grafikkarte.")
RESULT_LINE = re.compile(r"^ Lauf 1 : .*?(?=\r?$)", re.M)


def framed_dialogs(exclude):
    """The framed windows with the bare title: the dialogs, once the benchmark windows carry
    their progress."""
    return [w for w in e2e_util.find_windows(TITLE) if w not in exclude and e2e_util.is_framed(w)]


class WorkNote(unittest.TestCase):
    def test_the_note_under_the_unchanged_results_in_a_dialog_grown_by_it(self):
        exe = wine_util.with_stand_in(self, dialog_reader.DROPPER)
        app = wine_util.WineApp(exe, [2])
        self.addCleanup(app.close)
        bench = wine_util.wait_for_framed(self, app)
        dialog_window = wine_util.wait_for_framed(self, app, timeout=wine_util.RUN_TIMEOUT,
                                                  exclude=(bench,))
        (dialog,) = results_dialogs(self, [app])
        e2e_util.screenshot(f"{e2e_util.ARTIFACTS}/windows-dialog-notes.png")

        results, notes = text_boxes(dialog)
        self.assertEqual(results["rect"], dialog_reader.RESULTS_BOX)
        self.assertEqual(results["text"].rstrip("\r\n"), RESULT_LINE.search(app.stdout())[0])
        # A run on a loaded machine may also get the note of one block of frames.
        self.assertIn(WORK_NOTE, notes_text(dialog).split("\n\n"), app.describe())
        self.assertEqual(note_lines(app, "der Arbeit eines Bildes"), [WORK_NOTE])

        x, y, width, height = notes["rect"]
        self.assertEqual((x, y, width), (90, dialog_reader.NOTES_TOP, 290))
        self.assertTrue(48 <= height <= 200, height)
        self.assertGreater(notes["lines"], 2, "wrapped into several lines")
        self.assertEqual(notes["style"] & WS_HSCROLL, 0)
        if height < 200:
            self.assertEqual(notes["style"] & WS_VSCROLL, 0, "as high as its text, no scroll bar")
        # The warning triangle beside the notes, the buttons moved down under them.
        grown = height + NOTES_GAP
        pictures = sorted(c["rect"] for c in dialog["controls"] if c["class"] == "Static"
                          and c["rect"][2:] == [48, 48])
        self.assertEqual(pictures, [[20, 50, 48, 48], [20, dialog_reader.NOTES_TOP, 48, 48]])
        self.assertEqual(button(dialog, "Wiederholen")["rect"], [100, 130 + grown, 95, 24])
        self.assertEqual(button(dialog, "Beenden")["rect"], [205, 130 + grown, 95, 24])

        # Grown by the notes, centred on the benchmark window, as the window system has it.
        self.assertEqual(dialog["client"][2:], [400, BARE_HEIGHT + grown])
        client = e2e_util.window_geometry(dialog_window)
        self.assertEqual((client.width, client.height), (400, BARE_HEIGHT + grown))
        owner = e2e_util.window_geometry(bench)
        self.assertEqual((client.x, client.y),
                         e2e_util.centred_on((owner.x, owner.y, owner.width, owner.height),
                                             (client.width, client.height)))

        # Tab order: the results, the notes, "Wiederholen", "Beenden" (the focus starts there).
        self.assertEqual(dialog["focus"], button(dialog, "Beenden")["window"])
        for presses, control in ((1, button(dialog, "Wiederholen")), (2, notes),
                                 (3, results), (4, button(dialog, "Beenden"))):
            wine_util.key(dialog_window, "shift+Tab")
            e2e_util.wait_until(lambda: results_dialogs(self, [app])[0]["focus"]
                                == control["window"], 10, f"the focus after {presses} shift+Tab")
        wine_util.key(dialog_window, "Escape")
        self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())


class SoftwareRenderer(unittest.TestCase):
    def test_windows_software_renderer_is_warned_of_above_the_notes(self):
        exe = wine_util.with_stand_in(self, dialog_reader.BASIC_RENDER)
        app = wine_util.WineApp(exe, [1])
        self.addCleanup(app.close)
        bench = wine_util.wait_for_framed(self, app)
        dialog_window = wine_util.wait_for_framed(self, app, timeout=wine_util.RUN_TIMEOUT,
                                                  exclude=(bench,))
        (dialog,) = results_dialogs(self, [app])
        self.assertRegex(app.stdout(), r"(?m)^Direct3D 9: Microsoft Basic Render Driver; ")
        (warning,) = note_lines(app, "Software-Renderer")
        self.assertTrue(warning.startswith(SOFTWARE), warning)
        self.assertEqual(notes_text(dialog).split("\n\n")[0], warning, "the warning first")
        wine_util.key(dialog_window, "Escape")
        self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())


class TwoCopies(unittest.TestCase):
    def test_both_copies_note_the_other_in_their_dialogs(self):
        first = wine_util.launch(self, [4])
        bench = wine_util.wait_for_framed(self, first)
        second = wine_util.launch(self, [4], keep_settings=True)
        dialogs = results_dialogs(self, [first, second], count=2)
        self.assertEqual(len({d["process"] for d in dialogs}), 2, "one dialog each")
        paragraphs = [notes_text(d).split("\n\n") for d in dialogs]
        for app in (first, second):
            (note,) = note_lines(app, OTHER_COPY)
            self.assertTrue(any(note in shown for shown in paragraphs), app.describe())
        for shown in paragraphs:
            self.assertTrue(any(p.startswith(OTHER_COPY) for p in shown), shown)
        for window in framed_dialogs(exclude=(bench,)):
            wine_util.key(window, "Escape")
        for app in (first, second):
            self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())


if __name__ == "__main__":
    dialog_reader.take_options()
    wine_util.run_tests()
