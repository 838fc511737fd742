#!/usr/bin/env python3
"""End-to-end test of the note on a coarse millisecond clock, on a real X server with openbox:
with a preloaded library that makes the program's millisecond clock run 10 times slower and
step by 15.625 ms, as a default Windows machine's timer does, the frames read shorter than a
step; the run then gets a note on stderr and in the results dialog naming the step and the
spread the fine clock gives, and the result line keeps its form. The same run on the real
clock (1 ms steps) gets no such note. Both runs draw 1 of every 100 quads
(tests/support/drop_draws.cpp), so that llvmpipe's frames are short enough.

    scripts/with-display python3 tests/e2e/test_coarse_clock.py \\
        --binary build/grafikkarten-benchmark --coarse-clock build/tests/libcoarse_clock.so \\
        --dropper build/tests/libdrop_draws.so [unittest options]
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True
import clock_note as c  # noqa: E402
import e2e_util as u  # noqa: E402

COARSE_CLOCK = None  # tests/support/coarse_clock.cpp, from --coarse-clock
DROPPER = None  # tests/support/drop_draws.cpp, from --dropper


class CoarseClockTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.bus = u.SessionBus()
        cls.bus.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.bus.__exit__(None, None, None)

    def one_run(self, seconds, *libraries):
        """One run with `libraries` preloaded, to its results dialog; the program, its
        dialog and its result line (the only line after the renderer's on stdout)."""
        app, bench = u.start_benchmark(self, seconds, extra_env=u.preload(*libraries))
        dialog = u.wait_for_results_dialog(self, app, bench)
        lines = app.stdout().splitlines()
        self.assertEqual(len(lines), 2, app.describe())
        result = c.RESULT.fullmatch(lines[1])
        self.assertIsNotNone(result, app.describe())
        return app, dialog, result

    def test_a_clock_coarser_than_a_frame_is_noted_and_a_fine_one_is_not(self):
        for path in (COARSE_CLOCK, DROPPER):
            self.assertTrue(os.path.isfile(path), f"no library to preload: {path}")
        app, _, result = self.one_run(2, DROPPER)
        print(f"\n  real clock, a run of 2 s:{result[0]}", file=sys.stderr)
        self.assertEqual(c.clock_notes(app.stderr(), u.PREFIX), [], app.describe())
        app.close()

        # 1 s of the slowed clock: 10 s of real time.
        app, dialog, result = self.one_run(1, COARSE_CLOCK, DROPPER)
        print(f"  slowed clock, a run of 1 s:{result[0]}", file=sys.stderr)
        notes = c.clock_notes(app.stderr(), u.PREFIX)
        print("  " + c.check_note(self, notes, result, app.describe()), file=sys.stderr)

        shown = u.read_results_dialog(self, app, dialog)
        self.assertEqual(shown.results["text"], result[0])
        self.assertIsNotNone(shown.notes, "no notes box in the results dialog")
        self.assertIn(notes[0], shown.notes["text"].split("\n\n"))
        u.send_key(dialog, "Escape")
        self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())


if __name__ == "__main__":
    COARSE_CLOCK = u.take_path_option("coarse-clock")
    DROPPER = u.take_path_option("dropper")
    u.run_tests()
