#!/usr/bin/env python3
"""The installed package, used as a user would: the program started from its menu
entry on a first start, the hint accepted, one whole run, the results dialog closed.
Run by scripts/test-package after it has installed the package:

    scripts/with-display python3 tests/e2e/test_installed.py \\
        --binary /usr/bin/grafikkarten-benchmark
"""

import os
import re
import shlex
import shutil
import sys
import unittest

sys.dont_write_bytecode = True
import e2e_util as u  # noqa: E402

APP_ID = "de.tessolar.GrafikkartenBenchmark"
MENU_ENTRY = os.path.join("/usr/share/applications", APP_ID + ".desktop")
LINE_RE = re.compile(r" Lauf 1 : (?:NaN|\d+,\d\d) \( ± (?:NaN|\d+,\d\d) \)")
RUN_TIMEOUT = 90.0  # the menu entry gives no run length: 10 s


def menu_entry_key(key):
    """One key of the installed menu entry's [Desktop Entry] group."""
    with open(MENU_ENTRY, encoding="utf-8") as f:
        for line in f:
            if line.startswith(key + "="):
                return line[len(key) + 1:].strip()
    raise AssertionError(f"{MENU_ENTRY} has no {key} line")


def window_class(wid):
    """The class part of WM_CLASS, which docks match against StartupWMClass."""
    out = u.run_tool("xprop", "-id", str(wid), "WM_CLASS", check=False)
    values = re.findall(r'"([^"]*)"', out)
    return values[-1] if values else None


def menu_command():
    """The Exec line of the installed menu entry, split, without field codes."""
    with open(MENU_ENTRY, encoding="utf-8") as f:
        for line in f:
            if line.startswith("Exec="):
                return [a for a in shlex.split(line[5:].strip()) if not a.startswith("%")]
    raise AssertionError(f"{MENU_ENTRY} has no Exec line")


class InstalledTest(unittest.TestCase):

    def test_menu_entry_starts_the_program_for_one_run(self):
        command = menu_command()
        program = shutil.which(command[0])
        self.assertEqual(program, u.BINARY, f"the menu entry runs {command[0]!r}")

        app = u.launch(self, command[1:], binary=program, settings=None)  # a first start
        hint = u.wait_for_framed_window(u.TITLE, timeout=30.0, app=app)
        u.send_key(hint, "Return")  # "Akzeptieren"
        bench = u.wait_for_framed_window(u.TITLE, prefix=True, timeout=30.0, app=app)
        # A dock ties the window to its menu entry by the window's class.
        self.assertEqual(window_class(bench), menu_entry_key("StartupWMClass"))

        dialog = u.wait_for_results_dialog(self, app, bench, timeout=RUN_TIMEOUT)
        u.send_key(dialog, "Return")  # "Beenden"
        self.assertEqual(app.wait_exit(10.0), 0, app.describe())
        self.assertRegex(app.stdout(), LINE_RE)
        self.assertIsNone(u.read_settings(app.config), "the hint was not ticked")


if __name__ == "__main__":
    u.run_tests()
