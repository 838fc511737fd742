"""Helpers for the Windows program's end-to-end tests: the .exe started under Wine on the
test's X display, its settings file inside the Wine prefix, its windows found and driven
through the X tools of tests/e2e/e2e_util.py.

The tests run under scripts/with-wine (one prefix, one warm Wine server; it exports WINE and
WINEPREFIX) and scripts/with-display (a private Xvfb with openbox). They share the prefix's
settings folder, so CTest runs them one at a time. Every wait is bounded.
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e_util  # noqa: E402
from e2e_util import E2EError, TITLE  # noqa: E402,F401

HINT_OFF = b"HideTip = 1\r\n"
START_TIMEOUT = 60.0  # until the first window: Wine starts slowly on a loaded machine
RUN_TIMEOUT = 90.0
EXIT_TIMEOUT = 20.0


def wine():
    path = os.environ.get("WINE")
    if not path or not os.environ.get("WINEPREFIX"):
        raise SystemExit("WINE and WINEPREFIX are not set: run the tests under scripts/with-wine")
    return path


def appdata():
    """The prefix's %APPDATA% folder as a Unix path."""
    found = [p for p in glob.glob(os.path.join(os.environ["WINEPREFIX"], "drive_c", "users", "*",
                                               "AppData", "Roaming"))
             if os.sep + "Public" + os.sep not in p]
    if len(found) != 1:
        raise E2EError(f"no single AppData folder in the prefix: {found}")
    return found[0]


def settings_path():
    return os.path.join(appdata(), "Zendravo", "Kerbo.ini")


def write_settings(data):
    """Makes `data` the settings file; None removes the file and its folder."""
    folder = os.path.dirname(settings_path())
    if data is None:
        shutil.rmtree(folder, ignore_errors=True)
        return
    os.makedirs(folder, exist_ok=True)
    with open(settings_path(), "wb") as f:
        f.write(data)


def read_settings():
    try:
        with open(settings_path(), "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


class WineApp(e2e_util.App):
    """The .exe under Wine, its standard output and error going to files (redirected, as
    `prog.exe > ergebnis.txt` does), the settings file set before the start (None: a first
    start, no file)."""

    def __init__(self, exe, args=(), settings=HINT_OFF, keep_settings=False):
        if not keep_settings:
            write_settings(settings)
        self.dir = tempfile.mkdtemp(prefix="e2e-wine-")
        self.stdout_path = os.path.join(self.dir, "stdout.txt")
        self.stderr_path = os.path.join(self.dir, "stderr.txt")
        self.argv = [wine(), exe, *[str(a) for a in args]]
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen(self.argv, stdin=subprocess.DEVNULL, stdout=out,
                                         stderr=err, cwd=self.dir)


def launch(test, args=(), **options):
    app = WineApp(e2e_util.BINARY, args, **options)
    test.addCleanup(app.close)
    return app


def wait_for_framed(test, app, timeout=START_TIMEOUT, exclude=()):
    """The one window titled like the program (or with its progress title) that has a
    frame and is not in `exclude`, once the window manager has placed it."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = [w for w in e2e_util.find_windows(TITLE, prefix=True)
                 if w not in exclude and e2e_util.is_framed(w)]
        if len(found) == 1:
            e2e_util.wait_until_placed(found[0])
            return found[0]
        test.assertLessEqual(len(found), 1, f"several windows: {found}")
        test.assertTrue(app.running(), app.describe())
        time.sleep(0.1)
    test.fail(f"no framed window within {timeout} s\n{app.describe()}")


def wait_for_splash(test, app, timeout=START_TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = [w for w in e2e_util.find_windows(TITLE) if not e2e_util.is_framed(w)]
        if found:
            return found[0]
        test.assertTrue(app.running(), app.describe())
        time.sleep(0.05)
    test.fail(f"no splash window within {timeout} s\n{app.describe()}")


def wait_for_title_prefix(test, app, wid, prefix, timeout=RUN_TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        title = e2e_util.window_title(wid)
        if title is not None and title.startswith(prefix):
            return title
        test.assertTrue(app.running(), app.describe())
        time.sleep(0.05)
    test.fail(f"title never began with {prefix!r}\n{app.describe()}")


def key(wid, *keys):
    """Activates the window and presses the keys there."""
    e2e_util.run_tool("xdotool", "windowactivate", "--sync", str(wid), check=False)
    e2e_util.run_tool("xdotool", "key", "--clearmodifiers", *keys)


def with_stand_in(test, dll, folder=None):
    """Puts `dll` as d3d9.dll into `folder` (by default a new one, which gets a copy of the
    program too) and makes Wine prefer it to its own for the rest of `test`: Wine loads a
    d3d9.dll from the program's folder only when told to. Returns the program's path in the
    new folder (None with a `folder` given)."""
    exe = None
    if folder is None:
        folder = tempfile.mkdtemp(prefix="e2e-wine-stand-in-")
        test.addCleanup(shutil.rmtree, folder, True)
        exe = shutil.copy(e2e_util.BINARY, folder)
    target = os.path.join(folder, "d3d9.dll")
    shutil.copy(dll, target)
    test.addCleanup(lambda: os.path.exists(target) and os.remove(target))
    overrides = os.environ.get("WINEDLLOVERRIDES", "")
    os.environ["WINEDLLOVERRIDES"] = ";".join(filter(None, [overrides, "d3d9=n,b"]))
    test.addCleanup(os.environ.__setitem__, "WINEDLLOVERRIDES", overrides)
    return exe


def picture_statistics(image):
    """Mean and standard deviation of all channels, and the share of black pixels."""
    values = image.rgb
    n = len(values)
    mean = sum(values) / n
    var = sum((v - mean) ** 2 for v in values[::7]) / len(values[::7])
    pixels = image.width * image.height
    black = sum(1 for i in range(0, n, 3) if values[i] + values[i + 1] + values[i + 2] < 6)
    return mean, var ** 0.5, black / pixels


def run_tests():
    wine()
    e2e_util.run_tests()
