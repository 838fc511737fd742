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

FIGURE_RE = r" Lauf {run} : (?P<fps>NaN|\d+,\d\d) \( ± (?:NaN|\d+,\d\d) \)"
HIDDEN_RE = re.compile(r"grafikkarten-benchmark: In Lauf (?P<run>\d+) war das Benchmark-Fenster "
                       r"(?P<s>\d+,\d\d) s lang nicht zu sehen .*weniger gut vergleichbar\.")

# Long enough for several blocks of 20 frames at llvmpipe's 3-10 frames a second.
BAND_RUN_SECONDS = 15
HIDE_AFTER = 3.0
HIDE_FOR = 2.0


def figure(app, run):
    """The figure of run `run` from stdout (frames per second); NaN when the run was too
    short for a block of 20 frames."""
    pattern = re.compile(FIGURE_RE.format(run=run))
    deadline = time.monotonic() + 10.0
    while time.monotonic() < deadline:
        m = pattern.search(app.stdout())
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

    def run_once(self, app, wid, watcher, run, hide):
        """Run `run` of BAND_RUN_SECONDS in the program's window, started by "Wiederholen"
        after the first; hidden for HIDE_FOR seconds when `hide`. Returns (figure, seconds
        from the run's first progress title to 100 %) with its results dialog active."""
        since = 0.0
        if run > 1:
            since = time.monotonic()
            u.press("shift+Tab", "Return")  # "Wiederholen" (the focus is on "Beenden")

        def progress(ts):
            return [(t_s, t) for t_s, t in ts if t_s > since and " - " in t]

        def started(ts):
            return any(not t.endswith(" 100 %") for _, t in progress(ts))

        seen = watcher.wait_for(started, u.RUN_TIMEOUT)
        self.assertIsNotNone(seen, f"run {run} did not start\n{app.describe()}")
        first = next(t_s for t_s, t in progress(seen) if not t.endswith(" 100 %"))
        if hide:
            time.sleep(HIDE_AFTER)  # a span, not a wait: the shown stretch before hiding
            self.minimise(app, wid, HIDE_FOR)
        done = watcher.wait_for(
            lambda ts: any(t_s > first and t.endswith(" 100 %") for t_s, t in progress(ts)),
            u.RUN_TIMEOUT)
        self.assertIsNotNone(done, f"run {run} did not end\n{app.describe()}")
        end = next(t_s for t_s, t in progress(done) if t_s > first and t.endswith(" 100 %"))
        fps = figure(app, run)
        # The notes follow the result line once the run's picture has been checked; the
        # results dialog comes after them.
        u.wait_active(u.wait_for_results_dialog(self, app, wid))
        return fps, end - first

    def test_figure_of_a_run_with_a_hidden_stretch_stays_in_band(self):
        # Undisturbed, hidden, undisturbed, in one window: the host's drift over the three
        # runs shows in the two undisturbed figures, and the band is taken around both of
        # them.
        app, wid, watcher = self.start(BAND_RUN_SECONDS)
        plain1, took1 = self.run_once(app, wid, watcher, 1, hide=False)
        hidden, took = self.run_once(app, wid, watcher, 2, hide=True)
        plain2, took2 = self.run_once(app, wid, watcher, 3, hide=False)
        app.kill()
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

        # One line on stderr names the hidden time, for run 2 alone; stdout has the
        # renderer line and one line a run.
        notes = [m for m in map(HIDDEN_RE.fullmatch, app.stderr().splitlines()) if m]
        self.assertEqual([m["run"] for m in notes], ["2"], app.describe())
        said = float(notes[0]["s"].replace(",", "."))
        # Counted in whole frames: a frame of up to a second (a loaded host) either way.
        self.assertTrue(HIDE_FOR - 1.0 <= said <= HIDE_FOR + 2.0, notes[0][0])
        self.assertEqual(len(app.stdout().splitlines()), 4, app.describe())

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
