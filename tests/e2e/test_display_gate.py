#!/usr/bin/env python3
"""End-to-end tests of the displays the program refuses and of a display lost while it runs.

    scripts/with-display python3 tests/e2e/test_display_gate.py \\
        --binary build/grafikkarten-benchmark [unittest options]

The program runs only where its window is shown on a screen: a Qt platform that draws for
nobody, a scale factor it cannot draw with, a screen number the X server lacks, an X server
that does not answer and a screen without enough colours each end it before any window
with exit code 2 and one German line. A no-graphics failure whose message box the window
system never shows ends with 2 too, and a display lost during a run ends it with 3.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
import e2e_util as u  # noqa: E402

# Bounds for a loaded machine; a refusal takes milliseconds, a hang runs into them.
REFUSAL_TIMEOUT = 20.0
START_TIMEOUT = 60.0


class PrivateX:
    """An Xvfb of the test's own (display picked by Xvfb, a private cookie), optionally
    with openbox on it; `env` points a program there."""

    def __init__(self, screen="1024x768x24", wm=False):
        self.dir = tempfile.mkdtemp(prefix="e2e-x-")
        cookie = os.urandom(16).hex()
        server_auth = os.path.join(self.dir, "server.auth")
        subprocess.run(["xauth", "-q", "-f", server_auth, "add", ":0", ".", cookie], check=True,
                       capture_output=True,
                       timeout=u.TOOL_TIMEOUT)
        displayfd = os.path.join(self.dir, "displayfd")
        with open(displayfd, "wb") as fd_file:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(fd_file.fileno()), "-screen", "0", screen,
                 "-nolisten", "tcp", "-auth", server_auth],
                pass_fds=(fd_file.fileno(),), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wm = None
        deadline = time.monotonic() + 20.0
        number = ""
        while not number.endswith("\n"):
            if self.xvfb.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise u.E2EError("private Xvfb did not come up")
            time.sleep(0.05)
            with open(displayfd) as f:
                number = f.read()
        self.display = ":" + number.strip()
        xauthority = os.path.join(self.dir, "Xauthority")
        subprocess.run(["xauth", "-q", "-f", xauthority, "add", self.display, ".", cookie],
                       check=True, capture_output=True, timeout=u.TOOL_TIMEOUT)
        self.env = {"DISPLAY": self.display, "XAUTHORITY": xauthority,
                    "QT_QPA_PLATFORM": None, "WAYLAND_DISPLAY": None}
        if wm:
            self._start_openbox()

    def _start_openbox(self):
        config = os.path.join(self.dir, "config")
        os.makedirs(config)
        env = dict(os.environ, XDG_CONFIG_HOME=config, XDG_CACHE_HOME=config,
                   XDG_DATA_HOME=config, **{k: v for k, v in self.env.items() if v})
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20.0
        while "window id" not in self.tool("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"):
            if self.wm.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise u.E2EError("openbox did not come up on the private display")
            time.sleep(0.1)

    def tool(self, *args):
        env = dict(os.environ, **{k: v for k, v in self.env.items() if v})
        res = subprocess.run(args, capture_output=True, env=env, timeout=u.TOOL_TIMEOUT)
        return res.stdout.decode(errors="replace")

    def stop(self):
        for proc in (self.wm, self.xvfb):
            if proc is None or proc.poll() is not None:
                continue
            proc.send_signal(signal.SIGCONT)
            proc.kill()
            proc.wait(timeout=u.TOOL_TIMEOUT)
        shutil.rmtree(self.dir, ignore_errors=True)


class DisplayGateTest(unittest.TestCase):

    def assert_refused(self, app, *said):
        """The program ended with 2 within the bound, before any run, with exactly one
        German line on stderr that contains each of `said`; returns the line."""
        self.assertEqual(app.wait_exit(REFUSAL_TIMEOUT), 2, app.describe())
        err = app.stderr()
        lines = err.splitlines()
        self.assertEqual(len(lines), 1, app.describe())
        self.assertTrue(lines[0].startswith(u.PREFIX + "Der Benchmark kann nicht starten"), err)
        for text in said:
            self.assertIn(text, lines[0])
        self.assertEqual(app.stdout(), "", "no run, no renderer line")
        return lines[0]

    def test_platforms_and_settings_that_show_nothing_are_refused_before_any_window(self):
        # (name, Qt options, environment, what the line names)
        rows = [
            ("offscreen", ["-platform", "offscreen"], {}, "„offscreen“ (-platform offscreen)"),
            ("minimal", ["-platform", "minimal"], {}, "„minimal“ (-platform minimal)"),
            ("vnc, without a listener", ["-platform", "vnc"], {}, "„vnc“ (-platform vnc)"),
            ("eglfs", ["-platform", "eglfs"], {}, "„eglfs“"),
            ("linuxfb", ["--platform", "linuxfb"], {}, "„linuxfb“"),
            ("unknown name", [], {"QT_QPA_PLATFORM": "bogus"}, "„bogus“ (QT_QPA_PLATFORM=bogus)"),
            ("name with options", [], {"QT_QPA_PLATFORM": "vnc:size=800x600"}, "„vnc“"),
            ("list entry before xcb", [], {"QT_QPA_PLATFORM": "offscreen;xcb"}, "„offscreen“"),
            ("option over the environment", ["-platform", "minimal"],
             {"QT_QPA_PLATFORM": "xcb"}, "„minimal“"),
            ("a list of nothing", [], {"QT_QPA_PLATFORM": ";"}, "keine Qt-Plattform"),
            ("no such screen", [], {"DISPLAY": os.environ["DISPLAY"] + ".7"},
             "nennt Bildschirm 7"),
            ("scale factor 0", [], {"QT_SCALE_FACTOR": "0"}, "QT_SCALE_FACTOR=0 "),
            ("negative scale factor", [], {"QT_SCALE_FACTOR": "-2"}, "QT_SCALE_FACTOR=-2 "),
            ("scale factor no number", [], {"QT_SCALE_FACTOR": "1,5"}, "QT_SCALE_FACTOR=1,5 "),
        ]
        watcher = u.ClientListWatcher()
        self.addCleanup(watcher.stop)
        before = set(watcher._first_seen)
        for name, qt_args, env, said in rows:
            with self.subTest(name):
                app = u.launch(self, ["1", *qt_args], extra_env=env)
                self.assert_refused(app, said)
        # A span, not a wait: xprop -spy reports a window that came just before the end
        # of the last program a moment later.
        time.sleep(0.5)
        self.assertEqual(set(watcher._first_seen), before, "a window appeared")

    def test_an_x_server_that_does_not_answer_is_given_up_after_a_few_seconds(self):
        x = PrivateX()
        self.addCleanup(x.stop)
        x.xvfb.send_signal(signal.SIGSTOP)
        started = time.monotonic()
        app = u.launch(self, ["1"], extra_env=x.env)
        self.assert_refused(app, f"DISPLAY={x.display} antwortet nicht innerhalb von 3 Sekunden")
        took = time.monotonic() - started
        print(f"\n  stopped X server: refused after {took:.1f} s", file=sys.stderr)

    def test_a_screen_of_8_bits_is_refused_without_a_window(self):
        x = PrivateX(screen="1024x768x8", wm=True)
        self.addCleanup(x.stop)
        app = u.launch(self, ["1"], extra_env=x.env)
        self.assert_refused(app, f"DISPLAY={x.display}", "8 Bit Farbtiefe")
        clients = x.tool("xprop", "-root", "_NET_CLIENT_LIST")
        self.assertNotIn("0x", clients, "a window was left on the screen")

    def test_an_error_box_the_window_system_never_shows_does_not_hold_the_program(self):
        # Without OpenGL the program fails on its surface and says so in a message box. A
        # window manager that has stopped never maps that box: nobody could answer it.
        x = PrivateX(wm=True)
        self.addCleanup(x.stop)
        x.wm.send_signal(signal.SIGSTOP)
        app = u.launch(self, ["1"], extra_env=dict(x.env, QT_XCB_GL_INTEGRATION="none"))
        self.assertEqual(app.wait_exit(START_TIMEOUT), 2, app.describe())
        ours = [ln for ln in app.stderr().splitlines() if ln.startswith(u.PREFIX)]
        self.assertEqual(len(ours), 1, app.describe())
        self.assertIn("Zeichenfläche", ours[0])
        self.assertNotIn("OpenGL:", app.stdout())

    def test_a_display_lost_during_a_run_or_a_dialog_ends_with_3(self):
        for when in ("run", "results dialog"):
            with self.subTest(when):
                x = PrivateX(wm=True)
                self.addCleanup(x.stop)
                app = u.launch(self, ["2" if when == "results dialog" else "30"],
                               extra_env=x.env)
                wanted = " Lauf 1 : " if when == "results dialog" else "OpenGL:"
                u.wait_for_output(self, app, wanted, timeout=START_TIMEOUT)
                with u.on_display(x.env):
                    if when == "run":  # frames are drawn: the window has a progress title
                        u.wait_until(lambda: u.find_windows(u.TITLE + " - ", prefix=True),
                                     START_TIMEOUT, "a run on the private display")
                    else:  # the splash has the dialog's title too, but no frame
                        u.wait_until(lambda: [w for w in u.find_windows(u.TITLE)
                                              if u.is_framed(w)],
                                     START_TIMEOUT, "the results dialog on the private display")
                self.assertTrue(app.running(), app.describe())
                x.xvfb.kill()
                x.xvfb.wait(timeout=u.TOOL_TIMEOUT)
                self.assertEqual(app.wait_exit(REFUSAL_TIMEOUT), 3, app.describe())
                err = app.stderr()
                lost = [ln for ln in err.splitlines() if "abgebrochen" in ln]
                self.assertEqual(len(lost), 1, err)
                self.assertEqual(lost[0], err.splitlines()[-1], "the last word")
                self.assertTrue(lost[0].startswith(u.PREFIX + "Die Verbindung zur Anzeige "
                                                   f"DISPLAY={x.display} ist abgebrochen"), err)
                self.assertNotIn("X11 connection broke", err)


if __name__ == "__main__":
    u.run_tests()
