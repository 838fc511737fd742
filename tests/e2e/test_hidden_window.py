#!/usr/bin/env python3
"""End-to-end tests of runs whose window is minimised for a while, on a real X server.

    scripts/with-display python3 tests/e2e/test_hidden_window.py \\
        --binary build/grafikkarten-benchmark [unittest options]

A hidden frame must cost what a shown one costs: the figure of a run with a hidden
stretch stays in the band of undisturbed runs of the same test, the run ends on
time, the program answers at once after the restore, and one line on stderr says
how long the window was hidden.
"""

import math
import re
import sys
import time
import unittest

sys.dont_write_bytecode = True
import e2e_util as u  # noqa: E402

FIGURE_RE = re.compile(r" Lauf 1 : (?P<fps>NaN|\d+,\d\d) \( ± (?:NaN|\d+,\d\d) \)")
HIDDEN_RE = re.compile(r"grafikkarten-benchmark: In Lauf 1 war das Benchmark-Fenster "
                       r"(?P<s>\d+,\d\d) s lang nicht zu sehen .*weniger gut vergleichbar\.")

# Long enough for several blocks of 20 frames at llvmpipe's 3-10 frames a second.
BAND_RUN_SECONDS = 15
HIDE_AFTER = 3.0
HIDE_FOR = 2.0


def figure(app):
    """The run's figure from stdout (frames per second); NaN when the run was too
    short for a block of 20 frames."""
    deadline = time.monotonic() + 10.0
    while time.monotonic() < deadline:
        m = FIGURE_RE.search(app.stdout())
        if m:
            return float(m["fps"].replace(",", "."))
        time.sleep(0.1)
    raise AssertionError(f"no result line\n{app.describe()}")


class HiddenWindowTest(unittest.TestCase):

    def start(self, seconds):
        app, wid = u.start_benchmark(self, seconds)
        watcher = u.TitleWatcher(wid)
        self.addCleanup(watcher.stop)
        seen = watcher.wait_for(lambda ts: any(" - " in t for _, t in ts), u.RUN_TIMEOUT)
        self.assertIsNotNone(seen, f"no run started\n{app.describe()}")
        return app, wid, watcher

    def minimise(self, app, wid, seconds):
        """Minimises the window for `seconds`, restores it and returns the time of
        the restore."""
        u.run_tool("xdotool", "windowminimize", "--sync", str(wid))
        self.assertFalse(u.is_viewable(wid), "the window manager did not minimise it")
        time.sleep(seconds)  # a span, not a wait: the time the window is hidden
        self.assertTrue(app.running(), app.describe())
        restored = time.monotonic()
        u.run_tool("xdotool", "windowactivate", "--sync", str(wid))
        return restored

    def run_once(self, hide):
        """One run of BAND_RUN_SECONDS, hidden for HIDE_FOR seconds when `hide`;
        returns (figure, seconds from the first progress title to 100 %, app)."""
        app, wid, watcher = self.start(BAND_RUN_SECONDS)
        first = watcher.titles()[-1][0]
        if hide:
            time.sleep(HIDE_AFTER)  # a span, not a wait: the shown stretch before hiding
            self.minimise(app, wid, HIDE_FOR)
        done = watcher.wait_for(lambda ts: any(t.endswith(" 100 %") for _, t in ts),
                                u.RUN_TIMEOUT)
        self.assertIsNotNone(done, f"run did not end\n{app.describe()}")
        end = next(ts for ts, t in done if t.endswith(" 100 %"))
        fps = figure(app)
        # The notes follow the result line once the run's picture has been checked; the
        # results dialog comes after them.
        u.wait_for_results_dialog(self, app, wid)
        app.kill()  # its results dialog would be taken for the next run's window
        return fps, end - first, app

    def test_figure_of_a_run_with_a_hidden_stretch_stays_in_band(self):
        # Undisturbed, hidden, undisturbed: the host's drift over the three runs shows in
        # the two undisturbed figures, and the band is taken around both of them.
        plain1, took1, _ = self.run_once(hide=False)
        hidden, took, app = self.run_once(hide=True)
        plain2, took2, _ = self.run_once(hide=False)
        figures = f"undisturbed {plain1}, {plain2}; hidden {hidden}"
        print(f"\n  {figures} (frames per second); runs took {took1:.2f}, {took:.2f}, "
              f"{took2:.2f} s", file=sys.stderr)
        for value in (plain1, hidden, plain2):
            self.assertFalse(math.isnan(value), f"too few frames for a figure: {figures}")
        # Hidden frames that did no work ran at hundreds a second (a figure 100 times too
        # high) and left a backlog that held the program for more than 26 s. While other
        # programs build on this shared two-core host, single 15 s runs have been seen to
        # differ by up to 60 % (hidden/undisturbed pairs of 0.74 to 1.62, median 1.08);
        # the band takes that much room around the two undisturbed runs and still
        # catches both faults by far.
        low, high = 0.6 * min(plain1, plain2), 1.67 * max(plain1, plain2)
        self.assertTrue(low <= hidden <= high, f"{figures}: out of [{low:.2f}, {high:.2f}]")
        # The run ends on time: no backlog is worked off after the restore (it took
        # more than 26 s when there was one).
        self.assertLess(took, BAND_RUN_SECONDS + 2.0, f"run took {took:.2f} s")

        # One line on stderr names the hidden time; stdout only has its two lines.
        notes = [ln for ln in app.stderr().splitlines() if HIDDEN_RE.fullmatch(ln)]
        self.assertEqual(len(notes), 1, app.describe())
        said = float(HIDDEN_RE.fullmatch(notes[0])["s"].replace(",", "."))
        # Counted in whole frames: a frame of up to a second (a loaded host) either way.
        self.assertTrue(HIDE_FOR - 1.0 <= said <= HIDE_FOR + 2.0, notes[0])
        self.assertEqual(len(app.stdout().splitlines()), 2, app.describe())

    def test_escape_right_after_the_restore_ends_the_program(self):
        app, wid, watcher = self.start(30)
        time.sleep(1.0)  # a span, not a wait: a second of the run before hiding
        restored = self.minimise(app, wid, 1.5)
        u.run_tool("xdotool", "key", "--clearmodifiers", "Escape")
        pressed = time.monotonic()
        self.assertEqual(app.wait_exit(10.0), 0, app.describe())
        gone = time.monotonic()
        after = [ts for ts, _ in watcher.titles() if ts > restored]
        first_frame = (after[0] - restored) * 1000 if after else float("nan")
        print(f"\n  restore to next title {first_frame:.0f} ms; Escape to exit "
              f"{(gone - pressed) * 1000:.0f} ms", file=sys.stderr)
        self.assertNotIn("Lauf", app.stdout(), "an interrupted run has no result")
        self.assertNotIn("nicht zu sehen", app.stderr(), "no note after an interrupted run")


if __name__ == "__main__":
    u.run_tests()
