#!/usr/bin/env python3
"""End-to-end test of the standard streams: a start with closed ones (`>&-`, `2>&-`,
`<&-`), whose numbers the X connection must not take, or the printed lines would go
into it; the note on a run length that is not a plain number of seconds; the text in
the encoding of a Latin-1 locale; a standard output that takes nothing (a full disk, a pipe
without reader), which ends with one line and exit code 1. Each other start runs to the
results dialog and ends with Return and exit code 0.

    scripts/with-display python3 tests/e2e/test_standard_streams.py \\
        --binary build/grafikkarten-benchmark [unittest options]
"""

import os
import re
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True
import e2e_util as u  # noqa: E402


class StandardStreamsTest(unittest.TestCase):

    def test_closed_descriptor_table(self):
        rows = [
            ("stdout closed", (1,)),
            ("stderr closed", (2,)),
            ("stdin closed", (0,)),
            ("all three closed", (0, 1, 2)),
        ]
        for name, closed in rows:
            with self.subTest(name):
                app = u.App(u.BINARY, ["1"], closed_fds=closed)
                try:
                    bench = u.wait_for_framed_window(u.TITLE, prefix=True, pid=app.pid,
                                                     timeout=u.START_TIMEOUT, app=app)
                    dialog = u.wait_for_results_dialog(self, app, bench)
                    u.send_key(dialog, "Return")  # "Beenden" has the focus
                    self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())
                    if 1 not in closed:
                        self.assertIn(" Lauf 1 : ", app.stdout())
                    if 2 not in closed:
                        self.assertIn("Software-Renderer", app.stderr())
                        self.assertNotIn("Das erste Argument", app.stderr())  # plain
                finally:
                    app.close()  # a hung start must not leave its windows to the next row


class RunLengthAndEncodingTest(unittest.TestCase):

    def run_to_results(self, args, **options):
        """Starts the program, ends it at its first results dialog; returns the App."""
        app = u.launch(self, args, **options)
        bench = u.wait_for_framed_window(u.TITLE, prefix=True, pid=app.pid,
                                         timeout=u.START_TIMEOUT, app=app)
        dialog = u.wait_for_results_dialog(self, app, bench)
        u.send_key(dialog, "Return")  # "Beenden" has the focus
        self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())
        return app

    def test_a_full_disk_for_stdout_is_said_once_and_ends_with_one(self):
        # `grafikkarten-benchmark 1 > /dev/full`: the renderer line and the result line are
        # lost; the run and its dialog go on, one line says so, the exit code is 1.
        app = u.launch(self, ["1"], stdout_file="/dev/full")
        bench = u.wait_for_framed_window(u.TITLE, prefix=True, pid=app.pid,
                                         timeout=u.START_TIMEOUT, app=app)
        dialog = u.wait_for_results_dialog(self, app, bench)
        u.send_key(dialog, "Return")  # "Beenden" has the focus
        self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 1, app.describe())
        self.assertEqual(app.stderr().count(
            u.PREFIX + "Die Standardausgabe nimmt nichts mehr an (ein voller Datentr\u00e4ger "
            "oder eine Pipe ohne Leser). Was dort stehen sollte, geht verloren; der "
            "R\u00fcckgabewert ist 1.\n"), 1, app.describe())

    def test_help_on_a_full_disk_or_a_pipe_without_reader_ends_with_one(self):
        for name, stdout in (("/dev/full", open("/dev/full", "wb")), ("pipe", None)):
            with self.subTest(name):
                if stdout is None:
                    reader, writer = os.pipe()
                    os.close(reader)
                    stdout = os.fdopen(writer, "wb")
                with stdout:
                    done = subprocess.run([u.BINARY, "--help"], stdout=stdout,
                                          stderr=subprocess.PIPE, text=True, timeout=30)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn("Die Standardausgabe nimmt nichts mehr an", done.stderr)

    def test_qt_options_before_the_run_length_are_said(self):
        # Qt takes "-platform xcb"; the run length is "-platform": runs of one frame.
        app = self.run_to_results(["-platform", "xcb", "5"])
        self.assertIn(u.PREFIX + "Das erste Argument \u201e-platform\u201c enth\u00e4lt keine "
                      "Zahl und ergibt L\u00e4ufe von genau einem Bild. Die Laufzeit in Sekunden "
                      "steht als erstes Argument vor den Qt-Optionen (etwa grafikkarten-benchmark "
                      "10 -platform xcb).\n", app.stderr())

    def test_latin1_locale_gets_latin1_octets(self):
        locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout
        self.assertIn("de_DE.iso88591", locales.split(),
                      "the locale de_DE.ISO-8859-1 is missing: run scripts/setup test")
        app = self.run_to_results(["0x1"], extra_env={"LC_ALL": "de_DE.ISO-8859-1"})
        with open(app.stdout_path, "rb") as f:
            out = f.read()
        with open(app.stderr_path, "rb") as f:
            err = f.read()
        # The result line's plus-minus sign is the one octet 0xB1, as Latin-1 writes it.
        self.assertRegex(out, re.compile(rb"^ Lauf 1 : \S+ \( \xb1 \S+ \)$", re.M))
        self.assertNotIn(b"\xc2", out)
        # German quotes, which Latin-1 lacks, become the locale's guillemets.
        self.assertIn((u.PREFIX + "Das erste Argument \u00bb0x1\u00ab wird nur bis \u00bb0\u00ab "
                       "gelesen (ohne \u00bbx1\u00ab) und ergibt L\u00e4ufe von genau einem "
                       "Bild.\n").encode("latin-1"), err)


if __name__ == "__main__":
    u.run_tests()
