#!/usr/bin/env python3
"""Placement, focus and timing under several X11 window managers: every window
centred by its outer rectangle (client area plus the frame the window manager
puts around it), the new window active, Return on the results dialog ending the
program. Each window manager runs on a display of its own, opened here.

    python3 tests/e2e/test_window_managers.py --binary build/grafikkarten-benchmark \\
        --renamer build/tests/librename_renderer.so --fast-card build/tests/libfast_card.so \\
        [--wm NAME ...] [unittest options]

Without --wm every window manager of the table is tried. The times from the
splash window to the hint dialog and from the last frame to the results dialog
are printed, not checked: they depend on the machine's load. The program runs on the
stand-in graphics card the two preloaded libraries make of llvmpipe, so its results dialog
is the plain one, without notes.
"""

import argparse
import os
import shutil
import sys
import unittest

sys.dont_write_bytecode = True
import e2e_util as u  # noqa: E402

SPLASH_SIZE = (400, 225)
HINT_SIZE = (400, 150)
BENCH_SIZE = (512, 512)
RESULTS_SIZE = (400, 170)

# Names as scripts/with-display --wm takes them; scripts/setup installs their packages.
WINDOW_MANAGERS = ("openbox", "fluxbox", "xfwm4", "icewm", "kwin_x11")

CARD = None  # the environment of the stand-in graphics card, from --renamer and --fast-card


class WindowManagerCase(unittest.TestCase):
    """The whole path of a first start under one window manager (set by subclasses)."""

    WM = None

    @classmethod
    def setUpClass(cls):
        if not shutil.which(cls.WM):
            raise unittest.SkipTest(f"{cls.WM} is not installed (scripts/setup test)")
        cls.display = u.Display(cls.WM)
        cls.display.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.display.__exit__(None, None, None)

    def report(self, text):
        print(f"\n  [{self.WM}] {text}", file=sys.stderr, end="")

    def placed(self, wid, frameless=False):
        client, frame = u.wait_until_placed(wid, frameless=frameless)
        return client, frame, u.outer(client, frame)

    def screenshot(self, name):
        path = os.path.join(u.ARTIFACTS, f"wm-{self.WM}-{name}-{os.getpid()}.png")
        u.screenshot(path)
        return path

    def test_windows_centred_by_outer_rectangle_active_and_on_time(self):
        clients = u.ClientListWatcher()
        self.addCleanup(clients.stop)
        app = u.launch(self, [1], settings=None, extra_env=CARD)

        # The splash: no frame, centred on the screen.
        splash = u.wait_for_window(u.TITLE, timeout=u.START_TIMEOUT, app=app)
        s_client, s_frame, s_outer = self.placed(splash, frameless=True)
        self.assertEqual(u.outer(s_client, s_frame)[2:], SPLASH_SIZE, "the splash has a frame")
        self.assertEqual(s_outer[:2], u.centred_on_screen(SPLASH_SIZE))

        # The hint dialog: centred on the splash, active.
        hint = u.wait_for_framed_window(u.TITLE, timeout=u.START_TIMEOUT, app=app)
        h_client, h_frame, h_outer = self.placed(hint)
        self.assertEqual((h_client.width, h_client.height), HINT_SIZE)
        self.assertEqual(h_outer[:2], u.centred_on(s_outer, h_outer[2:]),
                         f"hint outer {h_outer}, splash outer {s_outer}")
        u.wait_active(hint)
        splash_phase = clients.joined(hint) - clients.joined(splash)
        hint_shot = self.screenshot("hint")

        # Return accepts; the benchmark window: centred on the screen, active.
        u.press("Return")
        # The hint dialog carries the same title: the window found must not be it, going.
        u.wait_until(lambda: not u.window_exists(hint), 10.0, "the hint dialog to close")
        bench = u.wait_for_framed_window(u.TITLE, prefix=True, timeout=u.START_TIMEOUT, app=app)
        watcher = u.TitleWatcher(bench)
        self.addCleanup(watcher.stop)
        b_client, b_frame, b_outer = self.placed(bench)
        self.assertEqual((b_client.width, b_client.height), BENCH_SIZE)
        self.assertEqual(b_outer[:2], u.centred_on_screen(b_outer[2:]), f"outer {b_outer}")
        u.wait_active(bench)

        # The results dialog: centred on the benchmark window, active; Return ends.
        dialog = u.wait_for_results_dialog(self, app, bench)
        r_client, r_frame, r_outer = self.placed(dialog)
        self.assertEqual((r_client.width, r_client.height), RESULTS_SIZE)
        b_outer = u.outer(*u.wait_until_placed(bench))
        self.assertEqual(r_outer[:2], u.centred_on(b_outer, r_outer[2:]),
                         f"results outer {r_outer}, benchmark window outer {b_outer}")
        u.wait_active(dialog)
        last_frame = [t for t, title in watcher.titles() if title == u.FULL]
        self.assertTrue(last_frame, f"no 100 % title: {watcher.titles()}")
        to_dialog = clients.joined(dialog) - last_frame[0]
        results_shot = self.screenshot("results")

        u.press("Return")
        self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())
        lines = [ln for ln in app.stdout().splitlines() if ln.startswith(" Lauf 1 : ")]
        self.assertEqual(len(lines), 1, app.describe())
        self.report(f"frames: hint {h_frame}, benchmark window {b_frame}, results {r_frame}")
        self.report(f"splash -> hint {splash_phase:.3f} s; "
                    f"last frame -> results dialog {to_dialog * 1000:.0f} ms")
        self.report(f"screenshots: {hint_shot} {results_shot}\n")


def case_for(wm):
    name = "On_" + wm
    return name, type(name, (WindowManagerCase,), {"WM": wm})


for _name, _case in map(case_for, WINDOW_MANAGERS):
    globals()[_name] = _case
del WindowManagerCase  # only its subclasses run


if __name__ == "__main__":
    CARD = u.take_card_options()
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--wm", action="append", choices=WINDOW_MANAGERS)
    options, rest = parser.parse_known_args()
    sys.argv = [sys.argv[0], *rest, *("On_" + wm for wm in options.wm or ())]
    u.run_tests(own_displays=True)
