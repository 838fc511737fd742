#!/usr/bin/env python3
"""The proof of work after each run, for the Windows program under Wine: with a d3d9.dll
beside the program that carries out only 1 of every 100 draws, as a driver that skips work
would, the picture is the scene's and the figure is many times higher, yet each run gets a
note with the share of the work done; an undisturbed run gets none.

    scripts/with-display scripts/with-wine python3 tests/e2e_windows/test_dropped_draws.py \\
        --binary build-windows/grafikkarten-benchmark.exe \\
        --dropper build-windows/tests/windows/e2e_windows/d3d9.dll [unittest options]
"""

import os
import unittest

import wine_util  # before e2e_util: it makes tests/e2e importable
from wine_util import e2e_util

DROPPER = None  # the d3d9.dll that drops draws, from --dropper

# Direct3D 9 counts samples, not triangles.
WORK_NOTE = ("grafikkarten-benchmark: In Lauf {run} hat der Treiber nur 1,00 % der Arbeit eines "
             "Bildes ausgeführt (ein nach dem Lauf gezähltes Bild ergab 262144 statt 26214400 "
             "geschriebene Pixel). Der Messwert gilt damit für weniger Arbeit, als die Testszene "
             "verlangt, und ist mit anderen Grafikkarten nicht vergleichbar.")


def notes(app):
    """The stderr lines about runs (each names one), but the notes of a run with one block of
    frames or less than one, which depend on how fast the machine draws, not on the driver."""
    return [ln.rstrip("\r") for ln in app.stderr().splitlines()
            if " Lauf " in ln and "nur ein Block von" not in ln
            and "weniger als ein Block von" not in ln]


class DroppedDraws(unittest.TestCase):

    def two_runs(self, exe):
        """Two runs of 2 s ("Wiederholen" once, then "Beenden"); the program, ended."""
        app = wine_util.WineApp(exe, [2])
        self.addCleanup(app.close)
        bench = wine_util.wait_for_framed(self, app)
        dialog = wine_util.wait_for_framed(self, app, timeout=wine_util.RUN_TIMEOUT,
                                           exclude=(bench,))
        wine_util.key(dialog, "shift+Tab", "Return")  # "Wiederholen"
        dialog2 = wine_util.wait_for_framed(self, app, timeout=wine_util.RUN_TIMEOUT,
                                            exclude=(bench, dialog))
        wine_util.key(dialog2, "Return")  # "Beenden"
        self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())
        self.assertEqual(app.stdout().count(" Lauf "), 2, app.describe())
        return app

    def test_a_driver_that_drops_draws_gets_a_note_after_each_run(self):
        self.assertTrue(os.path.isfile(DROPPER), f"no d3d9.dll that drops draws: {DROPPER}")
        app = self.two_runs(wine_util.with_stand_in(self, DROPPER))
        # The picture is the scene's, so no other note.
        self.assertEqual(notes(app), [WORK_NOTE.format(run=1), WORK_NOTE.format(run=2)],
                         app.describe())

    def test_an_undisturbed_run_gets_no_note(self):
        app = self.two_runs(e2e_util.BINARY)
        self.assertEqual(notes(app), [], app.describe())


if __name__ == "__main__":
    DROPPER = e2e_util.take_path_option("dropper")
    wine_util.run_tests()
