#!/usr/bin/env python3
"""The Windows program on a system without Direct3D 9 (Wine with d3d9.dll switched off): it
starts all the same, says in a message box and on stderr that it cannot draw, and ends with 2.

    scripts/with-display scripts/with-wine python3 tests/e2e_windows/test_no_direct3d.py \\
        --binary build-windows/grafikkarten-benchmark.exe \\
        --message-box build-windows/tests/windows/e2e_windows/read_message_box.exe
"""

import json
import os
import subprocess
import unittest

import wine_util  # before e2e_util: it makes tests/e2e importable
from wine_util import TITLE, e2e_util

MESSAGE_BOX = None  # read_message_box.exe

NO_SURFACE = ("Der Benchmark kann nicht starten, weil keine Direct3D-9-Zeichenfl\u00e4che "
              "angelegt und auf dem Bildschirm gezeigt werden konnte. Pr\u00fcfen Sie, ob ein "
              "Treiber f\u00fcr die Grafikkarte installiert ist (dxdiag nennt ihn).")


class NoDirect3D(unittest.TestCase):
    def test_the_program_says_it_cannot_draw_and_ends_with_2(self):
        overrides = os.environ.get("WINEDLLOVERRIDES", "")
        os.environ["WINEDLLOVERRIDES"] = ";".join(filter(None, [overrides, "d3d9="]))
        try:
            app = wine_util.launch(self, [2])
        finally:
            os.environ["WINEDLLOVERRIDES"] = overrides
        done = subprocess.run([wine_util.wine(), MESSAGE_BOX], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, f"no message box came\n{app.describe()}")
        box = json.loads(done.stdout.decode("utf-8"))
        self.assertEqual((box["title"], box["text"]), (TITLE, NO_SURFACE))
        self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 2, app.describe())
        self.assertIn(e2e_util.PREFIX + NO_SURFACE,
                      [ln.rstrip("\r") for ln in app.stderr().splitlines()])


if __name__ == "__main__":
    MESSAGE_BOX = e2e_util.take_path_option("message-box")
    wine_util.run_tests()
