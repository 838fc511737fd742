#!/usr/bin/env python3
"""End-to-end tests of the notes after a run, on a real X server with openbox: a run
whose figure is not that of 512 x 512 shown frames drawn right says so on stderr, an
undisturbed run says nothing.

    scripts/with-display python3 tests/e2e/test_run_notes.py \\
        --binary build/grafikkarten-benchmark [unittest options]
"""

import os
import re
import shutil
import subprocess
import tempfile
import sys
import time
import unittest

sys.dont_write_bytecode = True
import e2e_util as u  # noqa: E402

ONE_BLOCK = (u.PREFIX + "In Lauf 1 wurde nur ein Block von 20 Bildern gemessen, die Streuung "
             "(± 0,00) beruht also auf einer einzigen Blockzeit und sagt nichts darüber, wie "
             "gleichmäßig der Lauf war. Erst ein längerer Lauf mit mehreren Blöcken ergibt eine "
             "aussagekräftige Streuung.")
TOO_FEW_RE = re.compile(u.PREFIX + r"In Lauf 1 (?:wurde nur 1 Bild|wurden nur (?P<n>\d+) Bilder) "
                        r"gezeichnet, weniger als ein Block von 20 Bildern, daher hat der Lauf "
                        r"keinen Messwert \(NaN\)\. Ein längerer Lauf ergibt einen Messwert\.")
# A run with a hidden stretch of 3 s after 1.5 s shown, and time for the rest.
HIDDEN_RUN_SECONDS = 7
HIDDEN_RE = re.compile(u.PREFIX + r"In Lauf 1 war das Benchmark-Fenster (?P<s>\d+,\d\d) s lang "
                       r"nicht zu sehen .*weniger gut vergleichbar\.")


def wait_past_the_notes(app):
    """Waits until the results dialog is shown, which comes after the notes of the run: the
    window of `app` with the bare title (the benchmark window's title ends in 100 % by
    then), or until the program has ended."""
    u.wait_until(lambda: u.find_windows(u.TITLE, pid=app.pid) or not app.running(),
                 u.RUN_TIMEOUT, "the results dialog")


def notes(app):
    """The stderr lines about runs (each names one)."""
    return [ln for ln in app.stderr().splitlines() if " Lauf " in ln]


class RunNotesTest(unittest.TestCase):

    def start(self, seconds, extra_env=None):
        app, wid = u.start_benchmark(self, seconds, extra_env=extra_env)
        u.wait_until_placed(wid)
        return app, wid

    def finish(self, app):
        """Waits for the run's result line and the notes after it, then ends the program."""
        u.wait_for_output(self, app, "Lauf 1 :")
        wait_past_the_notes(app)
        app.kill()
        for line in notes(app):
            self.assertTrue(line.startswith(u.PREFIX), f"note without the name: {line!r}")
        self.assertEqual(len([ln for ln in app.stdout().splitlines() if ln.strip()]), 2,
                         app.describe())

    def finish_hidden_for(self, app, least, most):
        """finish(), then checks the one note of a hidden window: it names least..most
        seconds."""
        self.finish(app)
        found = [HIDDEN_RE.fullmatch(ln) for ln in notes(app)]
        found = [m for m in found if m]
        self.assertEqual(len(found), 1, app.describe())
        said = float(found[0]["s"].replace(",", "."))
        self.assertTrue(least <= said <= most, notes(app))

    def frames_of_run(self, app, watcher):
        """The frames of run 1 as its title writes count them (every frame writes one, and
        the window is told the last title once more); None when the count missed the first
        frame."""
        titles = watcher.titles()
        if not titles or " - " in titles[0][1]:
            return None
        return sum(" - " in t for _, t in titles) - 1

    def test_an_undisturbed_run_gives_no_note_and_a_one_block_run_says_so(self):
        # Runs fitted to about 30 frames (one block) at the rate drawn now; a run that got
        # no clear count of blocks (near 20 or 40 frames, or a load that changed its rate)
        # is repeated with a length fitted again. Every run, whatever its blocks, must have
        # the one-block note exactly when it had one block, the note on too few frames with
        # their number exactly when it had none, and no other note.
        seconds = 4
        seen = []
        for _ in range(5):
            # Watched from the moment the window is there, before its first frame.
            app, wid = u.start_benchmark(self, seconds)
            watcher = u.TitleWatcher(wid)
            self.addCleanup(watcher.stop)
            self.finish(app)
            watcher.stop()
            frames = self.frames_of_run(app, watcher)
            seen.append((seconds, frames))
            if frames is None:
                continue
            if 22 <= frames <= 37:
                self.assertEqual(notes(app), [ONE_BLOCK], app.describe())
                self.assertIn(" Lauf 1 : ", app.stdout())
                self.assertIn("( ± 0,00 )", app.stdout())
                break
            if frames > 42:
                self.assertEqual(notes(app), [], app.describe())
            if frames < 18:
                self.assertEqual(len(notes(app)), 1, app.describe())
                too_few = TOO_FEW_RE.fullmatch(notes(app)[0])
                self.assertIsNotNone(too_few, app.describe())
                self.assertEqual(int(too_few["n"] or 1), frames, app.describe())
                self.assertIn(" Lauf 1 : NaN ( ± NaN )", app.stdout())
            seconds = max(1, round(seconds * 30 / max(frames, 1)))
        else:
            self.fail(f"no run of one block in five: (seconds, frames) {seen}")
        print(f"\n  (seconds, frames) of the runs: {seen}", file=sys.stderr)

    def test_a_window_covered_by_another_program_counts_as_hidden(self):
        app, wid = self.start(HIDDEN_RUN_SECONDS)
        client = u.window_geometry(wid)
        time.sleep(1.5)  # a span, not a wait: the shown stretch of the run
        cover = subprocess.Popen(
            ["xlogo", "-geometry", "%dx%d+%d+%d" % (client.width + 80, client.height + 80,
                                                   max(client.x - 40, 0), max(client.y - 60, 0))])
        self.addCleanup(cover.kill)
        time.sleep(3.0)  # a span, not a wait: the covered stretch
        cover.kill()
        cover.wait()
        self.finish_hidden_for(app, 1.5, 5.0)  # hidden for 3 s

    def test_a_window_moved_off_the_screen_counts_as_hidden(self):
        # openbox keeps a moved window partly on the screen; fluxbox lets it go.
        display = u.Display(wm="fluxbox")
        display.__enter__()
        self.addCleanup(display.__exit__, None, None, None)
        app, wid = self.start(HIDDEN_RUN_SECONDS)
        client = u.window_geometry(wid)
        screen_w, screen_h = u.screen_size()
        time.sleep(1.5)  # a span, not a wait: the shown stretch of the run
        u.run_tool("xdotool", "windowmove", "--sync", str(wid), str(screen_w + 100),
                   str(screen_h + 100))
        time.sleep(3.0)  # a span, not a wait: the stretch off the screen
        u.run_tool("xdotool", "windowmove", "--sync", str(wid), str(client.x), str(client.y))
        self.finish_hidden_for(app, 1.5, 5.0)  # hidden for 3 s

    def test_a_compositing_manager_in_the_middle_of_a_run_is_named(self):
        # xcompmgr from 26 % to 69 % of the run: at neither end, the X server's notice of
        # the selection's new owner names it.
        app, wid = self.start(6)
        watcher = u.TitleWatcher(wid)
        self.addCleanup(watcher.stop)

        def reached(percent):
            def seen(titles):
                for _, t in titles:
                    m = re.search(r" - (\d+) %$", t)
                    if m and int(m[1]) >= percent:
                        return True
                return False
            self.assertIsNotNone(watcher.wait_for(seen, u.RUN_TIMEOUT), app.describe())

        reached(26)
        compositor = subprocess.Popen(["xcompmgr"], stderr=subprocess.DEVNULL)
        self.addCleanup(compositor.wait)
        self.addCleanup(compositor.kill)
        reached(69)
        self.assertIsNone(compositor.poll(), "xcompmgr did not stay")
        compositor.terminate()
        compositor.wait()
        self.finish(app)
        named = [ln for ln in notes(app) if "Compositing-Manager" in ln]
        self.assertEqual(named, [u.PREFIX + "In Lauf 1 lief ein Compositing-Manager "
                                 "(xcompmgr), der jedes Bild des Benchmark-Fensters noch "
                                 "einmal kopierte. Der Messwert ist mit Läufen ohne ihn weniger "
                                 "gut vergleichbar. Schalten Sie das Compositing für die "
                                 "Messung ab."], app.describe())

    def test_a_compositing_manager_and_a_surface_reduced_by_the_scale_factor_are_named(self):
        # Two notes of one run that do not touch each other: the compositing manager that
        # ran from the start (asked to step aside), and the surface the scale factor left
        # smaller than 512 x 512 on a 1280 x 1024 screen.
        compositor = subprocess.Popen(["xcompmgr"], stderr=subprocess.DEVNULL)
        self.addCleanup(compositor.wait)
        self.addCleanup(compositor.kill)
        # xcompmgr names the window that holds its compositing selection after itself.
        u.wait_until(lambda: '"xcompmgr"' in u.run_tool("xwininfo", "-root", "-tree")
                     or compositor.poll() is not None, u.START_TIMEOUT, "xcompmgr's window")
        self.assertIsNone(compositor.poll(), "xcompmgr did not start")
        app, wid = self.start(4, extra_env={"QT_SCALE_FACTOR": "2"})
        bypass = u.run_tool("xprop", "-id", str(wid), "_NET_WM_BYPASS_COMPOSITOR")
        self.assertIn("_NET_WM_BYPASS_COMPOSITOR(CARDINAL) = 1", bypass)
        self.finish(app)
        named = [ln for ln in notes(app) if "Compositing-Manager (xcompmgr)" in ln]
        self.assertEqual(len(named), 1, app.describe())
        self.assertTrue(named[0].startswith(u.PREFIX + "In Lauf 1 lief "), named[0])

        size = u.renderer_fields(app.stdout().splitlines()[0])["size"]
        width, height = (int(v) for v in size.split("x"))
        self.assertLess(height, 512, "run this on a 1280 x 1024 screen")
        small = [ln for ln in notes(app) if "Zeichenfläche nur" in ln]
        self.assertEqual(small, [u.PREFIX + f"In Lauf 1 war die Zeichenfläche nur {width} × "
                                 f"{height} Pixel groß statt 512 × 512, weil das "
                                 "Benchmark-Fenster nicht ganz auf den Bildschirm passte "
                                 "(kleiner Bildschirm oder großer Skalierungsfaktor). Jedes Bild "
                                 "erforderte weniger Arbeit, der Messwert ist mit Läufen auf "
                                 "512 × 512 nicht vergleichbar."], app.describe())


class XWaylandTest(unittest.TestCase):

    def test_the_renderer_line_says_xwayland_and_the_wayland_compositor_is_named(self):
        runtime = tempfile.mkdtemp(prefix="e2e-xwayland-")
        self.addCleanup(shutil.rmtree, runtime, True)
        os.chmod(runtime, 0o700)
        log_path = os.path.join(runtime, "weston.log")
        with open(log_path, "wb") as log:
            weston = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", "--socket=bench-wayland",
                 "--no-config", "--idle-time=0", "--xwayland"],
                env=dict(os.environ, XDG_RUNTIME_DIR=runtime), stdin=subprocess.DEVNULL,
                stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(weston.wait)
        self.addCleanup(weston.terminate)
        # weston picks a free display number for XWayland and says which.
        display = None
        deadline = time.monotonic() + 20.0
        while display is None:
            self.assertTrue(weston.poll() is None and time.monotonic() < deadline,
                            "weston with XWayland did not come up")
            with open(log_path, encoding="utf-8", errors="replace") as f:
                m = re.search(r"xserver listening on display (:\d+)", f.read())
            display = m[1] if m else None
            time.sleep(0.1)
        app = u.launch(self, ["1"], extra_env={
            "DISPLAY": display, "XAUTHORITY": None, "WAYLAND_DISPLAY": "bench-wayland",
            "XDG_RUNTIME_DIR": runtime, "XDG_SESSION_TYPE": "wayland", "QT_QPA_PLATFORM": None})
        u.wait_for_output(self, app, "Lauf 1 :")
        with u.on_display({"DISPLAY": display}):
            wait_past_the_notes(app)
        app.kill()
        fields = u.renderer_fields(app.stdout().splitlines()[0])
        self.assertEqual(fields["system"], "xcb/glx (XWayland)", app.describe())
        self.assertIn("lief ein Compositing-Manager (Weston WM)", app.stderr(), app.describe())


if __name__ == "__main__":
    u.run_tests()
