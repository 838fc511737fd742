#!/usr/bin/env python3
"""The Windows program under Wine, as a user meets it: splash, reminder and its keys, the
settings file's bytes, runs whose picture is on the screen, the results dialog with
"Wiederholen" and "Beenden", Escape and closing during a run, the exit codes and the result
lines in a redirected standard output.

    scripts/with-display scripts/with-wine python3 tests/e2e_windows/test_program.py \\
        --binary build-windows/grafikkarten-benchmark.exe \\
        --fast-card build-windows/tests/windows/e2e_windows/fast_card/d3d9.dll

The plain results dialog, without notes, comes after an undisturbed run on a graphics card:
those runs are made on the stand-in card that d3d9.dll of --fast-card makes of Wine's
Direct3D on llvmpipe, which draws fewer than 20 frames a second here."""

import os
import re
import subprocess
import unittest

import wine_util  # before e2e_util: it makes tests/e2e importable
from wine_util import TITLE, e2e_util

# A run too short for one block of 20 frames (a loaded machine) gives NaN.
RESULT_LINE = re.compile(r"^ Lauf (\d+) : (?:\d+,\d\d \( \u00b1 \d+,\d\d \)|NaN \( \u00b1 NaN \))\r?$",
                         re.M)

FAST_CARD = None  # the d3d9.dll of a graphics card fast enough for blocks of frames


class StartUp(unittest.TestCase):
    def test_first_start_tick_and_accept_stores_the_setting(self):
        app = wine_util.launch(self, [2], settings=None)
        splash = wine_util.wait_for_splash(self, app)
        g = e2e_util.window_geometry(splash)
        self.assertEqual((g.width, g.height), (400, 225))
        self.assertEqual((g.x, g.y), e2e_util.centred_on_screen((400, 225)))

        hint = wine_util.wait_for_framed(self, app)
        g = e2e_util.window_geometry(hint)
        self.assertEqual((g.width, g.height), (400, 150))
        # The focus starts on "Akzeptieren"; the box comes before it in the Tab order.
        wine_util.key(hint, "shift+Tab", "space", "Tab", "Return")

        bench = wine_util.wait_for_framed(self, app, exclude=(hint,))
        g = e2e_util.window_geometry(bench)
        self.assertEqual((g.width, g.height), (512, 512))
        self.assertEqual(wine_util.read_settings(), b"HideTip = 1\r\n")

        dialog = wine_util.wait_for_framed(self, app, timeout=wine_util.RUN_TIMEOUT,
                                           exclude=(hint, bench))
        wine_util.key(dialog, "Return")  # the focus is on "Beenden"
        self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())
        self.assertEqual(len(RESULT_LINE.findall(app.stdout())), 1, app.describe())

    def test_cancel_ends_without_a_run_and_keeps_the_tick(self):
        app = wine_util.launch(self, [2], settings=b"; Kommentar\r\nHideTip=0\r\n")
        hint = wine_util.wait_for_framed(self, app)
        wine_util.key(hint, "shift+Tab", "space", "Escape")
        self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())
        self.assertEqual(wine_util.read_settings(), b"; Kommentar\r\nHideTip = 1\r\n")
        self.assertNotIn("Lauf", app.stdout())

    def test_a_file_notepad_saved_as_unicode_is_read_and_rewritten_in_utf16(self):
        notepad = "\ufeff; Kommentar \u00e4\r\nHideTip=0\r\n".encode("utf-16-le")
        self.assertTrue(notepad.startswith(b"\xff\xfe"))
        app = wine_util.launch(self, [2], settings=notepad)
        hint = wine_util.wait_for_framed(self, app)  # HideTip=0 was read: the reminder comes
        wine_util.key(hint, "shift+Tab", "space", "Escape")
        self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())
        self.assertEqual(wine_util.read_settings(),
                         "\ufeff; Kommentar \u00e4\r\nHideTip = 1\r\n".encode("utf-16-le"))

        # Read again: the tick holds, and the reminder stays away.
        app = wine_util.launch(self, [1], keep_settings=True)
        bench = wine_util.wait_for_framed(self, app)
        self.assertEqual(e2e_util.window_geometry(bench).width, 512, "the benchmark window first")
        wine_util.key(bench, "Escape")
        self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())

    def test_a_set_tip_skips_the_reminder_and_an_untouched_file_keeps_its_bytes(self):
        odd = b"\xef\xbb\xbf  hidetip=7 \n\n[Gruppe]\r\n"
        app = wine_util.launch(self, [1], settings=odd)
        bench = wine_util.wait_for_framed(self, app)
        self.assertEqual(e2e_util.window_geometry(bench).width, 512)
        dialog = wine_util.wait_for_framed(self, app, timeout=wine_util.RUN_TIMEOUT,
                                           exclude=(bench,))
        wine_util.key(dialog, "Escape")
        self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())
        self.assertEqual(wine_util.read_settings(), odd)


class Runs(unittest.TestCase):
    def test_picture_on_screen_repeat_and_results_newest_first(self):
        app = wine_util.WineApp(wine_util.with_stand_in(self, FAST_CARD), [4])
        self.addCleanup(app.close)
        bench = wine_util.wait_for_framed(self, app)
        self.assertEqual(e2e_util.window_geometry(bench).width, 512)
        wine_util.wait_for_title_prefix(self, app, bench, TITLE + " - ")
        e2e_util.wait_for_frames(bench, 1)  # one more frame: a loaded run of 4 s has few
        client = e2e_util.window_geometry(bench)
        shot = e2e_util.screenshot(f"{e2e_util.ARTIFACTS}/windows-run.png")
        mean, spread, black = wine_util.picture_statistics(shot.crop(client))
        # Random colours averaged over 2 x 2 texels: mean near 127, spread near 37.
        self.assertTrue(100 < mean < 155 and spread > 20 and black < 0.01,
                        f"not the noise picture: mean {mean:.1f}, spread {spread:.1f}, "
                        f"black {black:.3f}; see windows-run.png")

        dialog = wine_util.wait_for_framed(self, app, timeout=wine_util.RUN_TIMEOUT,
                                           exclude=(bench,))
        self.assertEqual(e2e_util.window_title(bench), TITLE + " - 100 %")
        # The picture stays after the run, under the dialog.
        shot = e2e_util.screenshot(f"{e2e_util.ARTIFACTS}/windows-results.png")
        g = e2e_util.window_geometry(dialog)
        self.assertEqual((g.width, g.height), (400, 170))
        corner = shot.crop(e2e_util.Geometry(client.x, client.y, 40, 40))
        self.assertGreater(wine_util.picture_statistics(corner)[1], 20)

        wine_util.key(dialog, "shift+Tab", "Return")  # "Wiederholen"
        dialog2 = wine_util.wait_for_framed(self, app, timeout=wine_util.RUN_TIMEOUT,
                                            exclude=(bench, dialog))
        wine_util.key(dialog2, "Escape")
        self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())
        out = app.stdout()
        self.assertRegex(out, r"^Direct3D 9: [^;]+; [^;]+; 512x512; [^;]+; win32/d3d9; swap 0\r?$"
                         .replace("^", "(?m)^", 1))
        self.assertEqual([int(n) for n in RESULT_LINE.findall(out)], [1, 2], app.describe())

    def test_escape_and_close_during_a_run_end_with_zero_and_no_result(self):
        for stop in (["Escape"], ["alt+F4"]):
            with self.subTest(stop=stop[0]):
                app = wine_util.launch(self, [60])
                bench = wine_util.wait_for_framed(self, app)
                wine_util.wait_for_title_prefix(self, app, bench, TITLE + " - ")
                wine_util.key(bench, *stop)
                self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())
                self.assertNotIn("Lauf", app.stdout())


class Requests(unittest.TestCase):
    def test_help_and_version_answer_on_a_redirected_output(self):
        for request, begins in (("--version", "Grafikkarten-Benchmark "),
                                ("--help", "Aufruf: grafikkarten-benchmark.exe [SEKUNDEN]\n"),
                                ("/?", "Aufruf: grafikkarten-benchmark.exe [SEKUNDEN]\n"),
                                ("-?", "Aufruf: grafikkarten-benchmark.exe [SEKUNDEN]\n")):
            with self.subTest(request=request):
                app = wine_util.launch(self, [request])
                self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())
                self.assertTrue(app.stdout().startswith(begins), app.describe())

    def test_text_to_a_file_ends_its_lines_with_cr_lf(self):
        app = wine_util.launch(self, ["--help"])
        self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())
        with open(app.stdout_path, "rb") as f:
            out = f.read()
        self.assertGreater(out.count(b"\r\n"), 10, out)
        self.assertEqual(out.count(b"\n"), out.count(b"\r\n"), "a line ended by LF alone")

    def test_output_that_cannot_be_written_is_said_and_ends_with_one(self):
        # `grafikkarten-benchmark.exe --version > Z:\dev\full`, and a pipe whose reader has
        # gone: one German line on stderr and exit code 1, as on Linux.
        for name in ("full disk", "pipe without reader"):
            with self.subTest(name):
                if name == "full disk":
                    stdout = open("/dev/full", "wb")  # noqa: SIM115 (closed below)
                else:
                    reader, writer = os.pipe()
                    os.close(reader)
                    stdout = os.fdopen(writer, "wb")
                with stdout:
                    done = subprocess.run([wine_util.wine(), e2e_util.BINARY, "--help"],
                                          stdin=subprocess.DEVNULL, stdout=stdout,
                                          stderr=subprocess.PIPE, timeout=120)
                err = done.stderr.decode("utf-8", "replace")
                self.assertEqual(done.returncode, 1, err)
                self.assertIn("grafikkarten-benchmark: Die Standardausgabe nimmt nichts mehr an "
                              "(ein voller Datentr\u00e4ger oder eine Pipe ohne Leser). Was dort "
                              "stehen sollte, geht verloren; der R\u00fcckgabewert ist 1.", err)

    def test_a_run_length_that_is_no_plain_number_is_said_on_stderr(self):
        app = wine_util.launch(self, ["-platform"], settings=b"HideTip=0\r\n")
        hint = wine_util.wait_for_framed(self, app)
        wine_util.key(hint, "Escape")  # no run needed: the line comes before the windows
        self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())
        self.assertIn("grafikkarten-benchmark: Das erste Argument \u201e-platform\u201c "
                      "enth\u00e4lt keine Zahl und ergibt L\u00e4ufe von genau einem Bild. Das "
                      "Programm kennt au\u00dfer --help, /? und --version keine Optionen; die "
                      "Laufzeit in Sekunden steht als erstes Argument (etwa "
                      "grafikkarten-benchmark.exe 10).",
                      app.stderr())


if __name__ == "__main__":
    FAST_CARD = e2e_util.take_path_option("fast-card")
    wine_util.run_tests()
