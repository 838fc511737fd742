#!/usr/bin/env python3
"""The Windows program for users whose names the ANSI code page cannot spell: with %APPDATA%
under C:\\users\\<name>, the tick in the reminder is stored in exactly that folder and found
there at the next start; a settings folder the user may not write is named as such; an
argument outside ASCII is quoted, not turned into a number.

    scripts/with-display scripts/with-wine python3 tests/e2e_windows/test_user_names.py \\
        --binary build-windows/grafikkarten-benchmark.exe [unittest options]

Wine spells file names and arguments in the Unix locale's encoding: the program is started
under C.UTF-8, where every name has a spelling.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import unittest

import wine_util  # before e2e_util: it makes tests/e2e importable
from wine_util import TITLE, e2e_util

USERS = {
    "Polish": "\u0141ukasz",
    "Cyrillic": "\u042e\u0440\u0438\u0439",
    "Greek": "\u03a3\u03bf\u03c6\u03af\u03b1",
    "Japanese": "\u592a\u90ce",
    "beyond the BMP": "Emoji\U0001f600",
}


def users_folder():
    """C:\\users as a Unix path."""
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", "users")


class Program(e2e_util.App):
    """The .exe started by cmd, with %APPDATA% set for it alone (Wine gives each program the
    prefix's own APPDATA, whatever the Unix environment holds), its output to files."""

    def __init__(self, appdata, args=()):
        self.dir = tempfile.mkdtemp(prefix="e2e-wine-")
        self.stdout_path = os.path.join(self.dir, "stdout.txt")
        self.stderr_path = os.path.join(self.dir, "stderr.txt")
        exe = "Z:" + e2e_util.BINARY.replace("/", "\\")
        command = " ".join([exe, *args])
        if appdata is not None:
            command = f"set APPDATA={appdata}&& {command}"
        self.argv = [wine_util.wine(), "cmd", "/c", command]
        env = dict(os.environ, LC_ALL="C.UTF-8")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen(self.argv, stdin=subprocess.DEVNULL, stdout=out,
                                         stderr=err, env=env, cwd=self.dir)

    def close(self):
        # Ending cmd leaves the program running: it is ended by its windows' process.
        if self.running():
            for wid in e2e_util.find_windows(TITLE, prefix=True):
                pid = e2e_util.window_pid(wid)
                if pid:
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
        super().close()


def start(test, appdata, args=("60",)):
    app = Program(appdata, args)
    test.addCleanup(app.close)
    return app


def roaming_of(test, name):
    """C:\\users\\<name>\\AppData\\Roaming, made from the Unix side as Windows has it for each
    user and removed at the end of `test`; its Windows path and its Unix path."""
    home = os.path.join(users_folder(), name)
    test.assertFalse(os.path.exists(home), home)
    unix = os.path.join(home, "AppData", "Roaming")
    os.makedirs(unix)
    test.addCleanup(shutil.rmtree, home, True)
    return f"C:\\users\\{name}\\AppData\\Roaming", unix


def tick_and_cancel(test, app):
    """Ticks "Nicht mehr anzeigen" in the reminder and cancels: the program ends with 0
    after closing the settings."""
    hint = wine_util.wait_for_framed(test, app)
    test.assertEqual(e2e_util.window_geometry(hint).width, 400, "not the reminder")
    wine_util.key(hint, "shift+Tab", "space", "Escape")
    test.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())


def message_lines(app):
    return [ln.rstrip("\r") for ln in app.stderr().splitlines()]


class UserNames(unittest.TestCase):
    def test_the_tick_is_kept_under_the_users_own_name(self):
        for language, name in USERS.items():
            with self.subTest(language):
                appdata, roaming = roaming_of(self, name)
                users = sorted(os.listdir(users_folder()))
                tick_and_cancel(self, start(self, appdata))
                with open(os.path.join(roaming, "Zendravo", "Kerbo.ini"), "rb") as f:
                    self.assertEqual(f.read(), b"HideTip = 1\r\n")
                self.assertEqual(sorted(os.listdir(users_folder())), users,
                                 "a folder under another spelling of the name")

                # The next start finds the tick: no reminder, the run begins at once.
                app = start(self, appdata)
                bench = wine_util.wait_for_framed(self, app)
                self.assertEqual(e2e_util.window_geometry(bench).width, 512, app.describe())
                wine_util.wait_for_title_prefix(self, app, bench, TITLE + " - ")
                wine_util.key(bench, "Escape")
                self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())
                self.assertEqual([ln for ln in message_lines(app) if "Einstellung" in ln], [])


def make_read_only(test, folder):
    """Keeps everyone from making anything in `folder`, until the end of `test`: for a user
    its mode, for root (whom modes do not bind) the immutable flag. False where neither
    holds here."""
    if os.geteuid() != 0:
        os.chmod(folder, 0o555)
        test.addCleanup(os.chmod, folder, 0o755)
    elif shutil.which("chattr") and subprocess.run(
            ["chattr", "+i", folder], capture_output=True).returncode == 0:
        test.addCleanup(subprocess.run, ["chattr", "-i", folder], capture_output=True)
    try:
        os.mkdir(os.path.join(folder, "probe"))
    except PermissionError:
        return True
    os.rmdir(os.path.join(folder, "probe"))
    return False


class ReadOnlySettings(unittest.TestCase):
    def test_a_folder_that_may_not_be_written_is_said_to_be_so(self):
        name = USERS["Cyrillic"]
        appdata, roaming = roaming_of(self, name)
        if not make_read_only(self, roaming):
            self.skipTest("no folder can be made read-only for this user here")
        app = start(self, appdata)
        tick_and_cancel(self, app)
        self.assertIn(f"{e2e_util.PREFIX}Die Einstellung wurde nicht gespeichert. Die Datei "
                      f"{appdata}\\Zendravo\\Kerbo.ini konnte nicht angelegt werden (keine "
                      f"Berechtigung).", message_lines(app), app.describe())
        self.assertEqual(os.listdir(roaming), [])


class Arguments(unittest.TestCase):
    def test_an_argument_outside_ascii_is_no_number(self):
        # A fullwidth five: the ANSI arguments made it "5" (the code page's nearest
        # character), a run of 5 s without a word.
        appdata, _ = roaming_of(self, USERS["Polish"])
        app = start(self, appdata, ["\uff15"])
        hint = wine_util.wait_for_framed(self, app)
        wine_util.key(hint, "Escape")
        self.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())
        self.assertIn(f"{e2e_util.PREFIX}Das erste Argument \u201e???\u201c enth\u00e4lt keine "
                      "Zahl und ergibt L\u00e4ufe von genau einem Bild.", message_lines(app))


if __name__ == "__main__":
    wine_util.run_tests()
