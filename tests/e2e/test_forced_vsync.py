#!/usr/bin/env python3
"""End-to-end test of the note on a figure at the display's refresh rate, on X servers with
a real rate (Xorg with the dummy video driver, opened here with openbox): with a preloaded
library that returns from each swap only at a refresh of the display, as a driver that
forces vertical synchronisation does, the figure is the display's rate and the run gets a
note naming it; presenting at every second refresh, the note names half the rate; without
the library, on the same kind of server, the run gets none.

    python3 tests/e2e/test_forced_vsync.py --binary build/grafikkarten-benchmark \\
        --pacer build/tests/libpace_swaps.so [unittest options]

The rate is chosen from how long this machine takes for a frame, measured first on Xvfb: a
present then waits for at least twice the mean frame time, so a frame that takes longer
under load still fits (1 to 6 Hz; presenting at every second refresh, a display of twice
that rate). A run lasts for 5 blocks of 20 frames: the first block of a run holds the part
of a period between the run's start and its first present, a share of up to 1/20 that a
shorter run does not average out.
"""

import math
import os
import shutil
import statistics
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
import e2e_util as u  # noqa: E402

PACER = None  # the preloaded library, from --pacer

BLOCKS = 5  # blocks of 20 frames a run measures
MARGIN = 2.0  # the time between presents, in mean frame times at least
LOWEST_HZ, HIGHEST_HZ = 1, 6
# With a mean frame slower than this, no display of LOWEST_HZ leaves the margin: the machine
# is too busy for the test, which is skipped.
SLOWEST_FRAME_MS = 1000.0 / (MARGIN * LOWEST_HZ)
# A paced run in which a frame took longer than the time between presents (the library's
# log tells) has a figure off the rate: it is run again, this many times at most.
RETRIES = 2

RATE_NOTE = (u.PREFIX + "In Lauf 1 lag der Messwert bei {which} ({hz},00 Hz) des "
             "Bildschirms, auf dem das Benchmark-Fenster steht. Die Darstellung wartet offenbar "
             "auf den Bildschirm, obwohl das Programm das nicht verlangt, und der Messwert ist "
             "dessen Rate, nicht die der Grafikkarte. Schalten Sie die vertikale Synchronisation in den "
             "Treibereinstellungen ab (bei Mesa mit vblank_mode=0, bei NVIDIA mit "
             "__GL_SYNC_TO_VBLANK=0).")
FULL_RATE = "der Bildwiederholrate"
HALF_RATE = "der Hälfte der Bildwiederholrate"


def rate_notes(app):
    """The stderr lines about a figure at the display's rate."""
    return [ln for ln in app.stderr().splitlines() if "Bildwiederholrate" in ln]


def renderer_line(app):
    return next((ln for ln in app.stdout().splitlines() if ln.startswith("OpenGL: ")), None)


def presents(log):
    """The library's log: (swap returned, boundary waited for) in ms, one per present."""
    try:
        with open(log, encoding="ascii") as f:
            return [tuple(map(float, ln.split())) for ln in f if ln.strip()]
    except FileNotFoundError:
        return []


def frame_times(rows):
    """ms from one present's return to the next swap's: the work of each frame but the first."""
    return [rows[i][0] - rows[i - 1][1] for i in range(1, len(rows))]


class ForcedVsyncTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(PACER):
            raise AssertionError(f"no library to preload: {PACER}")
        if os.geteuid() != 0:
            # Xorg takes a configuration from a temporary folder, and runs without a
            # console, only for root.
            raise unittest.SkipTest("Xorg with the dummy driver is started here only as root")
        cls.dir = tempfile.mkdtemp(prefix="e2e-vsync-")
        cls.addClassCleanup(shutil.rmtree, cls.dir, True)
        with u.Display():
            cls.frame_ms, cls.xvfb_renderer = cls.measure_frames()
        if cls.frame_ms > SLOWEST_FRAME_MS:
            raise unittest.SkipTest(f"a frame takes {cls.frame_ms:.0f} ms on this machine now, "
                                    f"too busy for a display of {LOWEST_HZ} Hz")
        cls.hz = max(LOWEST_HZ, min(HIGHEST_HZ, int(1000.0 / (MARGIN * cls.frame_ms))))
        print(f"\n  mean frame {cls.frame_ms:.0f} ms: presents at {cls.hz} Hz",
              file=sys.stderr, end="")

    @classmethod
    def measure_frames(cls):
        """The mean time of a frame (ms) without waiting, from the library's log of a run
        ended with Escape after a few frames; and the program's renderer line."""
        log = os.path.join(cls.dir, "measure.log")
        app = u.App(u.BINARY, ["60"], extra_env={"LD_PRELOAD": PACER, "PACE_SWAP_INTERVAL": "0",
                                                  "PACE_SWAPS_LOG": log})
        try:
            wid = u.wait_for_framed_window(u.TITLE, prefix=True, timeout=u.START_TIMEOUT,
                                           app=app)
            deadline = time.monotonic() + 30.0
            while len(presents(log)) < 12 and time.monotonic() < deadline:
                if not app.running():
                    raise AssertionError(app.describe())
                time.sleep(0.2)
            u.send_key(wid, "Escape")
            if app.wait_exit(u.EXIT_TIMEOUT) != 0:
                raise AssertionError(app.describe())
            # The first frames compile the shaders.
            times = frame_times(presents(log)[2:])
            if len(times) < 5:
                raise AssertionError(f"only {len(times) + 3} frames in 30 s\n{app.describe()}")
            return statistics.mean(times), renderer_line(app)
        finally:
            app.close()

    def paced_run_on(self, hz, interval):
        """run_on with the library, again while a frame was slower than the time between
        presents (a busy moment of the machine)."""
        for attempt in range(RETRIES + 1):
            app, times = self.run_on(hz, interval)
            slow = [t for t in times if t > 1000.0 / self.hz]
            if not slow or attempt == RETRIES:
                return app, times
            print(f"\n  {len(slow)} frames slower than {1000.0 / self.hz:.0f} ms "
                  f"(the slowest {max(slow):.0f} ms): once more", file=sys.stderr, end="")
            app.close()

    def run_on(self, hz, interval=None):
        """One run on a display of `hz` with openbox, ended with Return in the results dialog;
        with `interval`, the library presents every `interval` periods, and the run lasts
        for BLOCKS blocks and half a block more, else for about two blocks. Returns the
        program and the library's times (ms) of the frames the figure counts."""
        log = os.path.join(self.dir, f"{self.id()}.log")
        if os.path.exists(log):
            os.remove(log)
        if interval is not None:
            env = {"LD_PRELOAD": PACER, "PACE_SWAP_INTERVAL": str(interval),
                   "PACE_SWAPS_LOG": log}
            seconds = math.ceil((20 * BLOCKS + 10) / self.hz)
        else:
            env = {}
            seconds = math.ceil(45 * self.frame_ms / 1000.0)
        with u.Display(refresh=hz):
            app, wid = u.start_benchmark(self, seconds, extra_env=env)
            u.wait_until_placed(wid)
            dialog = u.wait_for_results_dialog(self, app, wid, timeout=seconds + u.RUN_TIMEOUT)
            u.wait_active(dialog)
            u.press("Return")
            self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())
        # The presents after these are the run's rest and the frame counted after it.
        return app, frame_times(presents(log)[:20 * BLOCKS])

    def check_note(self, app, times, hz, which):
        # Were a frame slower than its period, the figure would lie off the rate: the
        # library's log tells, so that a failure names the machine's load as the cause.
        slowest = max(times, default=0.0)
        load = (f"frames of {statistics.median(times):.0f} ms, the slowest {slowest:.0f} ms, "
                f"presents every {1000.0 / self.hz:.0f} ms" if times else "no log")
        self.assertEqual(rate_notes(app), [RATE_NOTE.format(which=which, hz=hz)],
                         f"{load}\n{app.describe()}")
        # The renderer line, swap interval included, reads as on Xvfb.
        self.assertEqual(renderer_line(app), self.xvfb_renderer, app.describe())

    def test_presents_at_each_refresh_give_the_note_at_the_rate(self):
        app, times = self.paced_run_on(self.hz, 1)
        self.check_note(app, times, self.hz, FULL_RATE)

    def test_presents_at_every_second_refresh_give_the_note_at_half_the_rate(self):
        app, times = self.paced_run_on(2 * self.hz, 2)
        self.check_note(app, times, 2 * self.hz, HALF_RATE)

    def test_without_the_driver_there_is_no_note(self):
        app, _ = self.run_on(self.hz)
        self.assertEqual(rate_notes(app), [], app.describe())
        self.assertEqual(renderer_line(app), self.xvfb_renderer, app.describe())


if __name__ == "__main__":
    PACER = u.take_path_option("pacer")
    u.run_tests(own_displays=True)
