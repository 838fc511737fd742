#!/usr/bin/env python3
"""The note on a coarse millisecond clock, for the Windows program under Wine: with a
winmm.dll beside the program whose timeGetTime runs 10 times slower than the system's clock
and steps by 15.625 ms, as on a default Windows machine, the frames read shorter than a
step; the run then gets a note on stderr naming the step and the spread of the fine clock
(QueryPerformanceCounter), and the result line keeps its form. The same run on Wine's own
timeGetTime, whose step the test measures and prints, gets no such note. Both runs draw 1 of
every 100 quads (the d3d9.dll of drop_d3d9_draws.cpp), so that the frames are short enough.

    scripts/with-display scripts/with-wine python3 tests/e2e_windows/test_coarse_clock.py \\
        --binary build-windows/grafikkarten-benchmark.exe \\
        --coarse-clock build-windows/tests/windows/e2e_windows/coarse_clock/winmm.dll \\
        --dropper build-windows/tests/windows/e2e_windows/d3d9.dll \\
        --probe build-windows/tests/windows/e2e_windows/clock_step_probe.exe [unittest options]
"""

import os
import re
import shutil
import subprocess
import sys
import unittest

import wine_util  # before e2e_util: it makes tests/e2e importable
from wine_util import e2e_util
import clock_note as c  # noqa: E402

COARSE_CLOCK = None  # the winmm.dll with the stepped clock, from --coarse-clock
DROPPER = None  # the d3d9.dll that drops draws, from --dropper
PROBE = None  # clock_step_probe.exe, from --probe
OBJDUMP = "x86_64-w64-mingw32-objdump"


def winmm_imports(exe):
    """The names the program imports from winmm.dll, as its import table lists them."""
    dump = subprocess.run([OBJDUMP, "-p", exe], capture_output=True, text=True, check=True)
    found = re.search(r"DLL Name: winmm\.dll\n[^\n]*\n((?:\t[^\n]+\n)*)", dump.stdout,
                      re.IGNORECASE)
    return {line.split()[-1] for line in found[1].splitlines()} if found else set()


def exports(dll):
    dump = subprocess.run([OBJDUMP, "-p", dll], capture_output=True, text=True, check=True)
    return set(re.findall(r"^\s*\[\s*\d+\] (\w+)$", dump.stdout, re.M))


class CoarseClock(unittest.TestCase):

    def one_run(self, exe, seconds):
        """One run of `seconds`, ended with "Beenden"; the program and its result line (the
        only line after the renderer's on stdout)."""
        app = wine_util.WineApp(exe, [seconds])
        self.addCleanup(app.close)
        bench = wine_util.wait_for_framed(self, app)
        dialog = wine_util.wait_for_framed(self, app, timeout=wine_util.RUN_TIMEOUT,
                                           exclude=(bench,))
        wine_util.key(dialog, "Return")  # "Beenden"
        self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())
        lines = [ln.rstrip("\r") for ln in app.stdout().splitlines()]
        self.assertEqual(len(lines), 2, app.describe())
        result = c.RESULT.fullmatch(lines[1])
        self.assertIsNotNone(result, app.describe())
        return app, result

    def test_a_clock_coarser_than_a_frame_is_noted_and_wines_is_not(self):
        for path in (COARSE_CLOCK, DROPPER, PROBE):
            self.assertTrue(os.path.isfile(path), f"not built: {path}")
        # The stand-in must give all the program takes from winmm.dll, or it does not start.
        imported = winmm_imports(e2e_util.BINARY)
        self.assertTrue(imported, "the program imports nothing from winmm.dll")
        self.assertLessEqual(imported, exports(COARSE_CLOCK))

        probe = subprocess.run([wine_util.wine(), PROBE], capture_output=True, text=True,
                               timeout=60)
        self.assertEqual(probe.returncode, 0, f"timeGetTime did not move: {probe.stdout}")
        smallest, largest = map(int, probe.stdout.split())
        print(f"\n  Wine's timeGetTime: smallest step {smallest} ms, largest seen {largest} ms",
              file=sys.stderr)
        exe = wine_util.with_stand_in(self, DROPPER)
        app, result = self.one_run(exe, 2)
        print(f"  Wine's clock, a run of 2 s:{result[0]}", file=sys.stderr)
        self.assertEqual(c.clock_notes(app.stderr(), e2e_util.PREFIX), [], app.describe())

        # The stepped clock beside it, preferred to Wine's as the d3d9.dll is. 1 s of the
        # slowed clock: 10 s of real time.
        shutil.copy(COARSE_CLOCK, os.path.join(os.path.dirname(exe), "winmm.dll"))
        overrides = os.environ["WINEDLLOVERRIDES"]
        os.environ["WINEDLLOVERRIDES"] = overrides + ";winmm=n,b"
        self.addCleanup(os.environ.__setitem__, "WINEDLLOVERRIDES", overrides)
        app, result = self.one_run(exe, 1)
        print(f"  slowed clock, a run of 1 s:{result[0]}", file=sys.stderr)
        notes = c.clock_notes(app.stderr(), e2e_util.PREFIX)
        print("  " + c.check_note(self, notes, result, app.describe()), file=sys.stderr)


if __name__ == "__main__":
    COARSE_CLOCK = e2e_util.take_path_option("coarse-clock")
    DROPPER = e2e_util.take_path_option("dropper")
    PROBE = e2e_util.take_path_option("probe")
    wine_util.run_tests()
