#!/usr/bin/env python3
"""End-to-end tests of the notes in the results dialog, on a real X server with openbox: the
notes a run gets on stderr stand in a box of their own under the results, newest run first,
with the warning about a software renderer over them; the dialog grows to hold them, up to a
height from which the box scrolls. The texts are read back from the controls themselves over
the accessibility interface (AT-SPI, in a D-Bus session of the test's own).

    scripts/with-display python3 tests/e2e/test_dialog_notes.py \\
        --binary build/grafikkarten-benchmark --dropper build/tests/libdrop_draws.so \\
        --renamer build/tests/librename_renderer.so [unittest options]

Pictures of the dialog go to $E2E_ARTIFACTS (default: a new temporary folder).
"""

import os
import re
import shlex
import shutil
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
import e2e_util as u  # noqa: E402

DROPPER = None  # tests/support/drop_draws.cpp, from --dropper
RENAMER = None  # tests/support/rename_renderer.cpp, from --renamer

DESKTOP_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets",
                             "de.tessolar.GrafikkartenBenchmark.desktop")

WORK_NOTE = ("In Lauf {run} hat der Treiber nur 1,00 % der Arbeit eines Bildes ausgeführt (ein "
             "nach dem Lauf gezähltes Bild ergab 262144 statt 26214400 geschriebene Pixel und 2 "
             "statt 200 Dreiecke). Der Messwert gilt damit für weniger Arbeit, als die Testszene "
             "verlangt, und ist mit anderen Grafikkarten nicht vergleichbar.")
ONE_FRAME_NOTE = ("In Lauf 1 wurde nur 1 Bild gezeichnet, weniger als ein Block von 20 Bildern, "
                  "daher hat der Lauf keinen Messwert (NaN). Ein längerer Lauf ergibt einen "
                  "Messwert.")
OTHER_COPY_NOTE = ("In Lauf {run} lief der Grafikkarten-Benchmark zugleich noch ein weiteres "
                   "Mal und beide können sich die Grafikkarte geteilt haben. Der Messwert ist "
                   "mit ungestörten Läufen nicht vergleichbar. Beenden Sie den anderen Benchmark "
                   "und wiederholen Sie die Messung.")
# Between two notes in the box: an empty line.
BETWEEN = "\n\n"

# The plain dialog's client size, and where the notes box goes when there are notes.
PLAIN = (400, 170)
NOTES_BOX = (90, 125, 290)  # x, y, width in the client area; the height is the box's own
GAP = 10  # between the notes box and the buttons
LARGEST_NOTES_HEIGHT = 200  # from this height on the box scrolls


def stderr_notes(app):
    """The lines on stderr about runs (each names one), without the program's name."""
    return [ln[len(u.PREFIX):] for ln in app.stderr().splitlines()
            if ln.startswith(u.PREFIX) and " Lauf " in ln]


def by_run(notes):
    """The notes grouped by the run they name, newest run first, each run's in their order:
    as the dialog shows them."""
    runs = {}
    for note in notes:
        runs.setdefault(int(re.search(r"Lauf (\d+)", note)[1]), []).append(note)
    return [note for run in sorted(runs, reverse=True) for note in runs[run]]


def result_lines(app):
    return [ln for ln in app.stdout().splitlines() if ln.startswith(" Lauf ")]


def save_dialog(name, client, frame):
    """A picture of the dialog with its frame, as $E2E_ARTIFACTS/name; returns the path."""
    path = os.path.join(u.ARTIFACTS, name)
    shot = u.screenshot(path)
    x, y, width, height = u.outer(client, frame)
    u.write_png(shot.crop(u.Geometry(x, y, width, height)), path)
    print(f"\n  picture: {path}", file=sys.stderr, end="")
    return path


class DialogNotesTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.bus = u.SessionBus()
        cls.bus.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.bus.__exit__(None, None, None)

    def run_to_dialog(self, seconds, extra_env=None, **options):
        app, bench = u.start_benchmark(self, seconds, extra_env=extra_env, **options)
        dialog = u.wait_for_results_dialog(self, app, bench)
        u.wait_active(dialog)
        return app, bench, dialog

    def repeat(self, app, bench, run):
        """"Wiederholen" in the active dialog (the focus is on "Beenden"); the next dialog."""
        u.press("shift+Tab", "Return")
        u.wait_for_output(self, app, f" Lauf {run} :")
        dialog = u.wait_for_results_dialog(self, app, bench)
        u.wait_active(dialog)
        return dialog

    def wait_for_focus(self, app, dialog, name):
        u.read_results_dialog(self, app, dialog, until=lambda d: d.focused() == name)

    def test_dropped_draws_grow_the_dialog_newest_run_first(self):
        app, bench, dialog = self.run_to_dialog(1, u.preload(RENAMER, DROPPER))
        client, frame = u.wait_until_placed(dialog)
        self.assertEqual(client.width, PLAIN[0])
        self.assertGreater(client.height, PLAIN[1])
        b_outer = u.outer(*u.wait_until_placed(bench))
        d_outer = u.outer(client, frame)
        self.assertEqual(d_outer[:2], u.centred_on(b_outer, d_outer[2:]),
                         f"dialog outer {d_outer}, benchmark window outer {b_outer}")

        shown = u.read_results_dialog(self, app, dialog)
        self.assertEqual(result_lines(app), [shown.results["text"]], app.describe())
        self.assertEqual(stderr_notes(app), [WORK_NOTE.format(run=1)], app.describe())
        self.assertEqual(shown.notes["text"], WORK_NOTE.format(run=1))

        # The layout: the notes box between the results and the buttons, the dialog grown
        # by its height and the gap, the warning triangle beside it.
        height = client.height - PLAIN[1] - GAP
        self.assertEqual(shown.at(shown.notes), (*NOTES_BOX, height))
        self.assertEqual(shown.at(shown.results), (90, 45, 290, 70))
        self.assertEqual(shown.at(shown.buttons["Wiederholen"]), (100, 130 + height + GAP, 95, 24))
        self.assertEqual(shown.at(shown.buttons["Beenden"]), (205, 130 + height + GAP, 95, 24))
        self.assertIn(20, [shown.at(image)[0] for image in shown.images
                           if shown.at(image)[1] == NOTES_BOX[1]], shown.images)
        save_dialog("linux-dialog-notes.png", client, frame)

        # Run 2: its notes come first, run 1's stay under them.
        dialog = self.repeat(app, bench, 2)
        shown = u.read_results_dialog(self, app, dialog,
                                      until=lambda d: d.results["text"].count("Lauf") == 2)
        self.assertEqual(shown.notes["text"], WORK_NOTE.format(run=2) + BETWEEN
                         + WORK_NOTE.format(run=1))
        lines = result_lines(app)
        self.assertEqual(shown.results["text"], lines[1] + "\n" + lines[0])

        # Tab from "Beenden" reaches the results box, then the notes box; Return there does
        # nothing, Escape ends the program.
        self.wait_for_focus(app, dialog, "Beenden")
        u.press("Tab")
        self.wait_for_focus(app, dialog, "results")
        u.press("Tab")
        self.wait_for_focus(app, dialog, "notes")
        u.press("Return")
        time.sleep(0.5)  # a span, not a wait: the program must not end within it
        self.assertTrue(app.running(), "Return in the notes box ended the program")
        self.assertTrue(u.window_exists(dialog))
        u.press("Escape")
        self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())

    def test_a_software_renderer_is_named_in_every_dialog(self):
        app, bench, dialog = self.run_to_dialog(1)
        renderer = u.renderer_fields(app.stdout().splitlines()[0])["renderer"]
        self.assertIn("llvmpipe", renderer)
        warnings = [ln[len(u.PREFIX):] for ln in app.stderr().splitlines()
                    if "Software-Renderer" in ln]
        self.assertEqual(len(warnings), 1, app.describe())
        self.assertIn(renderer, warnings[0])
        # Over the notes of the runs, in the first dialog and the next.
        for run in (1, 2):
            with self.subTest(run=run):
                if run == 2:
                    dialog = self.repeat(app, bench, 2)
                shown = u.read_results_dialog(self, app, dialog,
                                    until=lambda d: d.results["text"].count("Lauf") == run)
                self.assertEqual(shown.notes["text"],
                                 BETWEEN.join([warnings[0], *by_run(stderr_notes(app))]))
        u.press("Escape")
        self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())

    def test_a_run_too_short_for_a_block_says_how_many_frames_it_drew(self):
        # "0" makes runs of exactly one frame.
        app, bench, dialog = self.run_to_dialog(0, u.preload(RENAMER))
        shown = u.read_results_dialog(self, app, dialog)
        self.assertEqual(shown.results["text"], " Lauf 1 : NaN ( ± NaN )")
        self.assertEqual(stderr_notes(app), [ONE_FRAME_NOTE], app.describe())
        self.assertEqual(shown.notes["text"], ONE_FRAME_NOTE)
        u.press("Return")
        self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())

    def test_copies_sharing_a_runtime_folder_note_each_other(self):
        shared = tempfile.mkdtemp(prefix="e2e-runtime-")
        self.addCleanup(shutil.rmtree, shared, True)
        os.chmod(shared, 0o700)
        env = u.preload(RENAMER, DROPPER)
        # The first copy's run is going on when the second starts; a third, with a runtime
        # folder of its own, runs beside them both.
        first = u.launch(self, [8], extra_env={**env, "XDG_RUNTIME_DIR": shared})
        first_bench = u.wait_for_framed_window(u.TITLE, prefix=True, pid=first.pid,
                                               timeout=u.START_TIMEOUT, app=first)
        u.wait_for_frames(first_bench, 5)
        second = u.launch(self, [2], extra_env={**env, "XDG_RUNTIME_DIR": shared})
        alone = u.launch(self, [2], extra_env=env)

        def bench_of(app):
            return u.wait_for_framed_window(u.TITLE, prefix=True, pid=app.pid,
                                            timeout=u.START_TIMEOUT, app=app)

        second_bench, alone_bench = bench_of(second), bench_of(alone)
        second_dialog = u.wait_for_results_dialog(self, second, second_bench)
        alone_dialog = u.wait_for_results_dialog(self, alone, alone_bench)
        for name, app, dialog in (("second", second, second_dialog),
                                  ("alone", alone, alone_dialog)):
            with self.subTest(name):
                expected = [OTHER_COPY_NOTE.format(run=1)] if app is second else []
                copy_notes = [n for n in stderr_notes(app) if "weiteres Mal" in n]
                self.assertEqual(copy_notes, expected, app.describe())
                shown = u.read_results_dialog(self, app, dialog)
                self.assertEqual([n for n in shown.notes["text"].split(BETWEEN)
                                  if "weiteres Mal" in n], expected)

        # The first copy's run had the second start in it. Its dialog takes the focus when it
        # comes, so keys go to the copies only once it is there.
        first_dialog = u.wait_for_results_dialog(self, first, first_bench)
        shown = u.read_results_dialog(self, first, first_dialog)
        self.assertIn(OTHER_COPY_NOTE.format(run=1), shown.notes["text"].split(BETWEEN))
        self.assertIn(OTHER_COPY_NOTE.format(run=1), stderr_notes(first), first.describe())
        for app, dialog in ((alone, alone_dialog), (first, first_dialog)):
            u.send_key(dialog, "Return")
            self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())

        # With the first copy gone, the second one's next run has no other copy beside it.
        u.run_tool("xdotool", "windowactivate", "--sync", str(second_dialog))
        u.wait_active(second_dialog)
        second_dialog = self.repeat(second, second_bench, 2)
        shown = u.read_results_dialog(self, second, second_dialog,
                            until=lambda d: d.results["text"].count("Lauf") == 2)
        self.assertEqual([n for n in stderr_notes(second) if "weiteres Mal" in n],
                         [OTHER_COPY_NOTE.format(run=1)], second.describe())
        self.assertEqual([n for n in shown.notes["text"].split(BETWEEN) if "weiteres Mal" in n],
                         [OTHER_COPY_NOTE.format(run=1)])
        u.press("Return")
        self.assertEqual(second.wait_exit(u.EXIT_TIMEOUT), 0, second.describe())

    def test_started_from_the_menu_the_notes_are_in_the_dialog(self):
        # The menu entry's command, with stdin and stdout not a terminal and not read by
        # anyone: the dialog is the one place the notes reach the user.
        with open(DESKTOP_ENTRY, encoding="utf-8") as f:
            exec_line = [ln for ln in f.read().splitlines() if ln.startswith("Exec=")]
        self.assertEqual(len(exec_line), 1, exec_line)
        command = [word for word in shlex.split(exec_line[0][len("Exec="):])
                   if not word.startswith("%")]
        program = shutil.which(command[0], path=os.path.dirname(u.BINARY))
        self.assertIsNotNone(program, f"{command[0]} is not the built program {u.BINARY}")
        app = u.launch(self, command[1:], binary=program, stdout_to_null=True,
                       extra_env=u.preload(DROPPER))
        bench = u.wait_for_framed_window(u.TITLE, prefix=True, pid=app.pid,
                                         timeout=u.START_TIMEOUT, app=app)
        # Runs of 10 s, the length without an argument.
        dialog = u.wait_for_results_dialog(self, app, bench, timeout=10 + u.RUN_TIMEOUT)
        shown = u.read_results_dialog(self, app, dialog)
        self.assertIn(WORK_NOTE.format(run=1), shown.notes["text"].split(BETWEEN))
        self.assertTrue(shown.notes["text"].startswith("Gezeichnet wird mit dem "
                                                       "Software-Renderer llvmpipe"),
                        shown.notes["text"])
        u.send_key(dialog, "Return")
        self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())

    def test_many_notes_stop_the_growth_and_the_box_scrolls(self):
        app, bench, dialog = self.run_to_dialog(1, u.preload(DROPPER))
        for run in range(2, 6):
            dialog = self.repeat(app, bench, run)
        client, frame = u.wait_until_placed(dialog)
        self.assertEqual((client.width, client.height),
                         (PLAIN[0], PLAIN[1] + LARGEST_NOTES_HEIGHT + GAP))
        shown = u.read_results_dialog(self, app, dialog,
                                      until=lambda d: d.results["text"].count("Lauf") == 5)
        self.assertEqual(shown.at(shown.notes), (*NOTES_BOX, LARGEST_NOTES_HEIGHT))
        notes = shown.notes["text"].split(BETWEEN)
        self.assertEqual(notes[1:], [WORK_NOTE.format(run=run) for run in range(5, 0, -1)])
        # The notes box shows its scroll bar.
        scroll_bars = [shown.at(c) for c in shown.controls
                       if c["role"] == "scroll bar" and c["showing"]]
        self.assertTrue(any(y >= NOTES_BOX[1] and x >= NOTES_BOX[0] for x, y, _, _ in scroll_bars),
                        scroll_bars)
        save_dialog("linux-dialog-notes-scrolled.png", client, frame)
        u.press("Return")
        self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())


if __name__ == "__main__":
    DROPPER = u.take_path_option("dropper")
    RENAMER = u.take_path_option("renamer")
    u.run_tests()
