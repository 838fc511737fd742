#!/usr/bin/env python3
"""End-to-end test of the proof of work after each run, on a real X server with openbox:
with a preloaded library that carries out only 1 of every 100 draws, as a driver that
skips work would, the picture is the scene's and the figure is many times higher, yet
each run gets a note with the share of the work done; an undisturbed run gets none.

    scripts/with-display python3 tests/e2e/test_dropped_draws.py \\
        --binary build/grafikkarten-benchmark --dropper build/tests/libdrop_draws.so \\
        [unittest options]
"""

import os
import sys
import time
import unittest

sys.dont_write_bytecode = True
import e2e_util as u  # noqa: E402

DROPPER = None  # the preloaded library, from --dropper

WORK_NOTE = (u.PREFIX + "In Lauf {run} hat der Treiber nur 1,00 % der Arbeit eines Bildes "
             "ausgeführt (ein nach dem Lauf gezähltes Bild ergab 262144 statt 26214400 "
             "geschriebene Pixel und 2 statt 200 Dreiecke). Der Messwert gilt damit für weniger "
             "Arbeit, als die Testszene verlangt, und ist mit anderen Grafikkarten nicht "
             "vergleichbar.")


def notes(app):
    """The stderr lines about runs (each names one), but the notes of a run with one block of
    frames or less than one, which depend on how fast the machine draws, not on the driver."""
    return [ln for ln in app.stderr().splitlines()
            if " Lauf " in ln and "nur ein Block von" not in ln
            and "weniger als ein Block von" not in ln]


class DroppedDrawsTest(unittest.TestCase):

    def two_runs(self, extra_env=None):
        """Two runs of 2 s (Return in the results dialog is "Beenden", so the second run is
        asked for with Shift+Tab and Return); the program's stdout and stderr."""
        app, wid = u.start_benchmark(self, 2, extra_env=extra_env)
        u.wait_until_placed(wid)
        dialog = u.wait_for_results_dialog(self, app, wid)
        u.wait_active(dialog)
        u.press("shift+Tab", "Return")
        u.wait_for_output(self, app, "Lauf 2 :")
        dialog = u.wait_for_results_dialog(self, app, wid)
        u.wait_active(dialog)
        u.press("Return")
        self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())
        return app

    def test_a_driver_that_drops_draws_gets_a_note_after_each_run(self):
        self.assertTrue(os.path.isfile(DROPPER), f"no library to preload: {DROPPER}")
        app = self.two_runs({"LD_PRELOAD": DROPPER})
        results = [ln for ln in app.stdout().splitlines() if " Lauf " in ln]
        self.assertEqual(len(results), 2, app.describe())
        # The picture is the scene's, so no other note; the work note comes after the
        # run's result line.
        self.assertEqual(notes(app), [WORK_NOTE.format(run=1), WORK_NOTE.format(run=2)],
                         app.describe())

    def test_an_undisturbed_run_gets_no_note(self):
        app = self.two_runs()
        self.assertEqual(notes(app), [], app.describe())


if __name__ == "__main__":
    DROPPER = u.take_path_option("dropper")
    u.run_tests()
