#!/usr/bin/env python3
"""The Windows program as a user starts it: installed by its installer, started from the
Start-menu shortcut the installer made, with no terminal, a d3d9.dll that drops draws beside
the installed program; the results dialog shows the work note, read back from its notes box
(read_dialog_text.exe). Uninstalled again at the end.

    scripts/with-display scripts/with-wine python3 tests/e2e_windows/test_start_menu.py \\
        --binary build-windows/grafikkarten-benchmark.exe \\
        --reader build-windows/tests/windows/e2e_windows/read_dialog_text.exe \\
        --dropper build-windows/tests/windows/e2e_windows/d3d9.dll \\
        --basic-render build-windows/tests/windows/e2e_windows/basic_render/d3d9.dll
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import dialog_reader
import wine_util  # before e2e_util: it makes tests/e2e importable
from dialog_reader import notes_text, results_dialogs
from wine_util import e2e_util

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                "install_windows"))
import test_installer as installer  # noqa: E402

SHORTCUT = ("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\"
            + installer.PRODUCT + ".lnk")
WORK_NOTE = "In Lauf 1 hat der Treiber nur 1,00 % der Arbeit eines Bildes ausgeführt"


class StartMenu(unittest.TestCase):
    def install(self):
        """The installer made from the program under test, run silently; uninstalled
        silently when the test ends."""
        folder = tempfile.mkdtemp(prefix="e2e-wine-setup-")
        self.addCleanup(shutil.rmtree, folder, True)
        subprocess.run([os.path.join(installer.ROOT, "scripts", "make-windows-packages"),
                        e2e_util.BINARY, folder], check=True, stdout=subprocess.DEVNULL)
        (setup,) = [os.path.join(folder, n) for n in os.listdir(folder)
                    if n.endswith("-setup.exe")]
        self.assertEqual(installer.install(setup), 0)
        self.addCleanup(self.uninstall)
        self.assertTrue(os.path.isfile(installer.unix_path(SHORTCUT)), "no Start-menu entry")

    def uninstall(self):
        for entry in installer.product_entries():
            installer.run_windows(entry["QuietUninstallString"])
        installer.wait_until(lambda: not installer.product_entries(),
                             installer.UNINSTALL_TIMEOUT)

    def test_the_shortcut_starts_a_run_whose_dialog_shows_the_note(self):
        self.install()
        # Cleaned up before the uninstaller runs, which leaves a folder with other files.
        wine_util.with_stand_in(self, dialog_reader.DROPPER,
                                    installer.unix_path(installer.INSTALL_DIR))
        wine_util.write_settings(wine_util.HINT_OFF)
        # As Explorer opens the entry: no console, no standard streams, a session of its own.
        program = subprocess.Popen([wine_util.wine(), "start", "/wait", SHORTCUT],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(lambda: program.poll() is None and program.kill())
        # The shortcut gives no run length: runs of 10 s.
        (dialog,) = results_dialogs(self, [], timeout=wine_util.START_TIMEOUT
                                    + wine_util.RUN_TIMEOUT)
        self.assertEqual(dialog["owner"]["title"], wine_util.TITLE + " - 100 %")
        self.assertTrue(any(p.startswith(WORK_NOTE) for p in notes_text(dialog).split("\n\n")),
                        notes_text(dialog))
        (window,) = [w for w in e2e_util.find_windows(wine_util.TITLE) if e2e_util.is_framed(w)]
        wine_util.key(window, "Escape")
        self.assertEqual(program.wait(wine_util.EXIT_TIMEOUT), 0)


if __name__ == "__main__":
    dialog_reader.take_options()
    wine_util.run_tests()
