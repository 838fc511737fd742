#!/usr/bin/env python3
"""End-to-end tests of the window system the program runs on.

    scripts/with-display python3 tests/e2e/test_window_system.py \\
        --binary build/grafikkarten-benchmark [unittest options]

Inside a Wayland session (a headless weston beside the X server) the program runs
on X11 unless the user chooses a Qt platform; chosen, Wayland runs on the compositor,
and a compositor that stops answering ends the program within a few seconds (exit code
2 before the start, 3 during a run); without a display the program ends with exit code
2 and one German line instead of Qt's abort.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
import e2e_util as u  # noqa: E402

FIGURE_RE = re.compile(r" Lauf 1 : (?P<fps>NaN|\d+,\d\d) \( ± (?:NaN|\d+,\d\d) \)")
RUN_SECONDS = 3


class Weston:
    """A headless weston on a socket in a runtime folder of its own, drawing with pixman
    or, with `use_gl`, with OpenGL (llvmpipe here)."""

    def __init__(self, use_gl=False):
        self.runtime = tempfile.mkdtemp(prefix="e2e-wayland-")
        os.chmod(self.runtime, 0o700)
        self.socket = "bench-wayland"
        self.log = open(os.path.join(self.runtime, "weston.log"), "wb")
        self.proc = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", f"--socket={self.socket}",
             "--no-config", "--idle-time=0", *(["--use-gl"] if use_gl else [])],
            env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime), stdin=subprocess.DEVNULL,
            stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20.0
        while not os.path.exists(os.path.join(self.runtime, self.socket)):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise u.E2EError("weston did not come up")
            time.sleep(0.1)

    def session_env(self):
        """What a Wayland desktop puts into a program's environment."""
        return {"WAYLAND_DISPLAY": self.socket, "XDG_SESSION_TYPE": "wayland",
                "XDG_RUNTIME_DIR": self.runtime}

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGCONT)  # a test may have stopped it
            self.proc.terminate()
            try:
                self.proc.wait(timeout=u.TOOL_TIMEOUT)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


class WindowSystemTest(unittest.TestCase):

    def run_on_x11(self, extra_env):
        """A run of RUN_SECONDS that must happen on the X server; returns (figure,
        frames per second counted from the title writes, OpenGL line fields)."""
        app, wid = u.start_benchmark(self, RUN_SECONDS, extra_env=extra_env)
        watcher = u.TitleWatcher(wid)
        self.addCleanup(watcher.stop)
        done = watcher.wait_for(lambda ts: any(t.endswith(" 100 %") for _, t in ts),
                                u.RUN_TIMEOUT)
        self.assertIsNotNone(done, f"run did not end on the X server\n{app.describe()}")
        # Every frame writes its title: the writes seen over the run are its frames.
        progress = [ts for ts, t in done if " - " in t]
        rate = (len(progress) - 1) / (progress[-1] - progress[0]) if len(progress) > 2 else 0
        deadline = time.monotonic() + 10.0
        while not FIGURE_RE.search(app.stdout()) and time.monotonic() < deadline:
            time.sleep(0.1)
        m = FIGURE_RE.search(app.stdout())
        self.assertIsNotNone(m, app.describe())
        line = [ln for ln in app.stdout().splitlines() if ln.startswith("OpenGL:")]
        fields = u.renderer_fields(line[0])
        app.kill()  # the results dialog would be taken for the next run's window
        return float(m["fps"].replace(",", ".")), rate, fields

    def test_inside_a_wayland_session_it_runs_on_x11_with_a_sane_figure(self):
        weston = Weston()
        self.addCleanup(weston.stop)
        plain_figure, plain_rate, _ = self.run_on_x11({"QT_QPA_PLATFORM": None})
        env = dict(weston.session_env(), QT_QPA_PLATFORM=None)
        figure, rate, fields = self.run_on_x11(env)
        print(f"\n  X11 session: figure {plain_figure}, {plain_rate:.2f} title writes/s; "
              f"Wayland session: figure {figure}, {rate:.2f} title writes/s", file=sys.stderr)
        self.assertEqual(fields["system"], "xcb/glx")
        # Sane: the frames are those of a run on the X server. Counted on Wayland without
        # anything shown, the figure came out 5 to 30 times too high; two short runs on a
        # loaded, shared host have been seen to differ by a factor of 2.
        self.assertTrue(plain_rate / 3.0 <= rate <= 3.0 * plain_rate,
                        f"{rate:.2f} frames/s in the Wayland session, {plain_rate:.2f} without")
        if figure == figure:  # a number: at least one block of 20 frames
            self.assertTrue(0.5 * rate <= figure <= 2.0 * rate,
                            f"figure {figure} against {rate:.2f} frames/s seen")

    def test_a_forced_wayland_platform_runs_on_the_compositor(self):
        # The surface used to sit in a child that never had a buffer of its own, so weston
        # showed nothing of it and the program said there was no OpenGL surface.
        for use_gl in (False, True):
            with self.subTest("weston --use-gl" if use_gl else "weston with pixman"):
                weston = Weston(use_gl)
                self.addCleanup(weston.stop)
                env = dict(weston.session_env(), QT_QPA_PLATFORM="wayland")
                app = u.launch(self, [str(RUN_SECONDS)], extra_env=env)
                u.wait_for_output(self, app, " Lauf 1 : ")
                app.kill()  # the results dialog waits for a user weston does not have
                fields = u.renderer_fields(app.stdout().splitlines()[0])
                self.assertEqual(fields["system"], "wayland/egl", app.describe())
                self.assertEqual(fields["size"], "512x512")
                self.assertRegex(app.stdout(), FIGURE_RE)
                self.assertNotIn("kann nicht starten", app.stderr())

    def test_a_stopped_compositor_is_given_up_after_a_few_seconds(self):
        weston = Weston()
        self.addCleanup(weston.stop)
        env = dict(weston.session_env(), QT_QPA_PLATFORM="wayland")
        weston.proc.send_signal(signal.SIGSTOP)
        started = time.monotonic()
        app = u.launch(self, ["1"], extra_env=env)
        self.assertEqual(app.wait_exit(20.0), 2, app.describe())
        took = time.monotonic() - started
        err = app.stderr()
        self.assertEqual(err.count("\n"), 1, err)
        self.assertIn("keine Anzeige erreichbar ist (WAYLAND_DISPLAY=bench-wayland antwortet nicht "
                      "innerhalb von 3 Sekunden)", err)
        self.assertEqual(app.stdout(), "")
        print(f"\n  stopped compositor: refused after {took:.1f} s", file=sys.stderr)

    def test_a_compositor_stopped_during_a_run_or_a_dialog_ends_it_with_3(self):
        for when in ("run", "results dialog"):
            with self.subTest(when):
                weston = Weston()
                self.addCleanup(weston.stop)
                env = dict(weston.session_env(), QT_QPA_PLATFORM="wayland")
                app = u.launch(self, ["2" if when == "results dialog" else "30"],
                               extra_env=env)
                u.wait_for_output(self, app, " Lauf 1 : " if when == "results dialog"
                                  else "OpenGL:")
                # A span, not a wait: a Wayland window cannot be looked at from here, so
                # the run (or the dialog after the result line) is given a second.
                time.sleep(1.0)
                self.assertTrue(app.running(), app.describe())
                weston.proc.send_signal(signal.SIGSTOP)
                stopped = time.monotonic()
                self.assertEqual(app.wait_exit(20.0), 3, app.describe())
                took = time.monotonic() - stopped
                lines = app.stderr().splitlines()
                self.assertEqual(lines[-1], u.PREFIX + "Die Verbindung zum Wayland-Compositor "
                                 "(WAYLAND_DISPLAY=bench-wayland) ist abgebrochen, der Benchmark "
                                 "endet. Ein Lauf, der gerade lief, gibt keinen Messwert.",
                                 app.describe())
                self.assertEqual(sum("abgebrochen" in ln for ln in lines), 1, app.describe())
                if when == "run":
                    self.assertNotIn("Lauf 1 :", app.stdout(), "no figure from a lost run")
                self.assertLess(took, 10.0)
                print(f"\n  compositor stopped in the {when}: ended after {took:.1f} s",
                      file=sys.stderr)

    def test_no_reachable_display_ends_with_2_and_one_german_line(self):
        nowhere = {"WAYLAND_DISPLAY": "bench-nowhere"}
        rows = [
            ("DISPLAY unset", [], {"DISPLAY": None, "QT_QPA_PLATFORM": None},
             "DISPLAY ist nicht gesetzt"),
            ("DISPLAY of no server", [], {"DISPLAY": ":4711", "QT_QPA_PLATFORM": None},
             "DISPLAY=:4711 antwortet nicht"),
            ("Qt's -display option", ["-display", ":4712"], {"QT_QPA_PLATFORM": None},
             "DISPLAY=:4712 antwortet nicht"),
            ("xcb chosen, DISPLAY unset", [], {"DISPLAY": None, "QT_QPA_PLATFORM": "xcb"},
             "DISPLAY ist nicht gesetzt"),
            ("wayland chosen, no compositor", [], dict(nowhere, QT_QPA_PLATFORM="wayland"),
             "WAYLAND_DISPLAY=bench-nowhere antwortet nicht"),
            ("wayland by Qt's -platform option", ["-platform", "wayland"],
             dict(nowhere, QT_QPA_PLATFORM=None), "WAYLAND_DISPLAY=bench-nowhere"),
            ("a list of platforms, none there", [],
             dict(nowhere, DISPLAY=":4711", QT_QPA_PLATFORM="wayland;xcb"),
             "WAYLAND_DISPLAY=bench-nowhere antwortet nicht; DISPLAY=:4711 antwortet nicht"),
        ]
        for name, qt_args, env, said in rows:
            with self.subTest(name):
                app = u.launch(self, ["1", *qt_args], extra_env=env)
                self.assertEqual(app.wait_exit(10.0), 2, app.describe())
                err = app.stderr()
                self.assertEqual(err.count("\n"), 1, err)
                self.assertIn("keine Anzeige erreichbar", err)
                self.assertIn(said, err)
                self.assertEqual(app.stdout(), "")


if __name__ == "__main__":
    u.run_tests()
