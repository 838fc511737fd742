#!/usr/bin/env python3
"""End-to-end test of a context reset, on a real X server with openbox: with a preloaded
library that makes the driver report a reset of the OpenGL context a few frames into the
run, a reset that completes is recovered from and the run ends with its result as usual; a
reset that never completes ends the program at once, with no result, one line on stderr, the
message box and exit code 3.

    scripts/with-display python3 tests/e2e/test_context_reset.py \\
        --binary build/grafikkarten-benchmark --resetter build/tests/libcontext_reset.so \\
        [unittest options]
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True
import e2e_util as u  # noqa: E402

RESETTER = None  # the preloaded library, from --resetter

LOST = (u.PREFIX + "Der OpenGL-Kontext ging verloren und ließ sich nicht wiederherstellen; der "
        "Benchmark endet. Starten Sie ihn neu; geschieht das wieder, prüfen Sie den "
        "OpenGL-Treiber der Grafikkarte.")


class ContextResetTest(unittest.TestCase):

    def start(self, seconds, for_good):
        """The program with the reset armed for after the 5th question (about the 5th frame);
        (app, benchmark window id, the file the library notes the reset in)."""
        self.assertTrue(os.path.isfile(RESETTER), f"no library to preload: {RESETTER}")
        log = os.path.join(u.ARTIFACTS, f"context-reset-{os.getpid()}-{int(for_good)}.log")
        if os.path.exists(log):
            os.remove(log)
        env = dict(u.preload(RESETTER), CONTEXT_RESET_AFTER="5", CONTEXT_RESET_LOG=log,
                   CONTEXT_RESET_FOR_GOOD="1" if for_good else None)
        app, wid = u.start_benchmark(self, seconds, extra_env=env)
        return app, wid, log

    def reported(self, log):
        with open(log, encoding="ascii") as f:
            return f.read()

    def test_a_reset_that_completes_is_recovered_and_the_run_has_its_result(self):
        app, wid, log = self.start(2, for_good=False)
        dialog = u.wait_for_results_dialog(self, app, wid)
        self.assertEqual(self.reported(log), "reset 6\n", app.describe())
        u.wait_active(dialog)
        u.press("Return")  # "Beenden"
        self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())
        self.assertEqual(len([ln for ln in app.stdout().splitlines() if " Lauf 1 :" in ln]), 1,
                         app.describe())
        self.assertNotIn("verloren", app.stderr(), app.describe())

    def test_a_reset_that_never_completes_ends_with_the_message_box_and_3(self):
        app, wid, log = self.start(30, for_good=True)
        # The box carries the program's title, as the benchmark window does: it is the one of
        # the two whose client area is not the surface's size.
        def box_window():
            boxes = [w for w in u.find_windows(u.TITLE, pid=app.pid) if w != wid]
            return boxes[0] if boxes else None
        box = u.wait_until(box_window, u.START_TIMEOUT, "the message box")
        u.wait_until(lambda: LOST in app.stderr(), u.START_TIMEOUT, "the line on stderr")
        self.assertEqual(self.reported(log), "reset 6\n", app.describe())
        self.assertEqual(app.stderr().splitlines()[-1], LOST, app.describe())
        self.assertTrue(app.running(), "the box waits for the user")
        u.send_key(box, "Return")
        self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 3, app.describe())
        self.assertNotIn(" Lauf ", app.stdout(), "a run cut short has no result")
        self.assertEqual(app.stderr().count(LOST), 1, app.describe())


if __name__ == "__main__":
    RESETTER = u.take_path_option("resetter")
    u.run_tests()
