#!/usr/bin/env python3
"""A lost Direct3D device, for the Windows program under Wine: with a d3d9.dll beside the
program whose device is lost a few frames into the run, a device that can be reset goes on
and the run ends with its result as usual; one that cannot ends the program at once, with
no result, one line on stderr, the message box and exit code 3.

    scripts/with-display scripts/with-wine python3 tests/e2e_windows/test_device_lost.py \\
        --binary build-windows/grafikkarten-benchmark.exe \\
        --loser build-windows/tests/windows/e2e_windows/lose_device/d3d9.dll \\
        --message-box build-windows/tests/windows/e2e_windows/read_message_box.exe
"""

import json
import os
import re
import subprocess
import unittest

import wine_util  # before e2e_util: it makes tests/e2e importable
from wine_util import TITLE, e2e_util

LOSER = None  # the d3d9.dll that loses its device, from --loser
MESSAGE_BOX = None  # read_message_box.exe

LOST = ("Das Direct3D-Ger\u00e4t ging verloren und lie\u00df sich nicht wiederherstellen; der "
        "Benchmark endet. Starten Sie ihn neu, wenn der Bildschirm wieder bereit ist.")
RESULT_LINE = re.compile(r"^ Lauf 1 : ", re.M)


class DeviceLost(unittest.TestCase):

    def start(self, seconds, script):
        """The program beside the stand-in, its device lost after 5 presents as `script`
        goes on (DEVICE_LOSS, see lose_d3d9_device.cpp)."""
        self.assertTrue(os.path.isfile(LOSER), f"no d3d9.dll that loses its device: {LOSER}")
        exe = wine_util.with_stand_in(self, LOSER)
        os.environ["DEVICE_LOSS"] = "5:" + script
        self.addCleanup(os.environ.pop, "DEVICE_LOSS", None)
        app = wine_util.WineApp(exe, [seconds])
        self.addCleanup(app.close)
        return app

    def test_a_device_that_can_be_reset_goes_on_and_the_run_has_its_result(self):
        app = self.start(2, "lost,lost,notreset")
        bench = wine_util.wait_for_framed(self, app)
        dialog = wine_util.wait_for_framed(self, app, timeout=wine_util.RUN_TIMEOUT,
                                           exclude=(bench,))
        wine_util.key(dialog, "Return")  # "Beenden"
        self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())
        self.assertEqual(len(RESULT_LINE.findall(app.stdout())), 1, app.describe())
        self.assertNotIn("verloren", app.stderr(), app.describe())

    def test_a_device_lost_for_good_ends_with_the_message_box_and_3(self):
        app = self.start(30, "lost")
        done = subprocess.run([wine_util.wine(), MESSAGE_BOX], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=180)
        self.assertEqual(done.returncode, 0, f"no message box came\n{app.describe()}")
        box = json.loads(done.stdout.decode("utf-8"))
        self.assertEqual((box["title"], box["text"]), (TITLE, LOST))
        self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 3, app.describe())
        self.assertEqual([ln.rstrip("\r") for ln in app.stderr().splitlines()
                          if "verloren" in ln], [e2e_util.PREFIX + LOST], app.describe())
        self.assertNotIn(" Lauf ", app.stdout(), "a run cut short has no result")


if __name__ == "__main__":
    LOSER = e2e_util.take_path_option("loser")
    MESSAGE_BOX = e2e_util.take_path_option("message-box")
    wine_util.run_tests()
