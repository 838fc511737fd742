#!/usr/bin/env python3
"""The benchmark window on a screen smaller than the window: reduced to the screen,
and the surface takes the client size the window got. The dialogs keep their size
on a screen narrower than they are (that test opens a 360 x 300 display of its own, and
runs the program on the stand-in graphics card the two preloaded libraries make of
llvmpipe, so the results dialog's one note is that of the small surface).

    scripts/with-display --screen 480x400 python3 tests/e2e/test_small_screen.py \\
        --binary build/grafikkarten-benchmark --renamer build/tests/librename_renderer.so \\
        --fast-card build/tests/libfast_card.so
"""

import sys
import unittest

sys.dont_write_bytecode = True
import e2e_util as u  # noqa: E402

CARD = None  # the environment of the stand-in graphics card, from --renamer and --fast-card


class SmallScreenTest(unittest.TestCase):

    def test_window_and_surface_are_reduced_to_the_screen(self):
        screen_w, screen_h = u.screen_size()
        self.assertLess(screen_h, 512 + 40, "run this on a small screen (--screen 480x400)")
        app, wid = u.start_benchmark(self, 10)  # still running when Escape comes
        client, frame = u.wait_until_placed(wid)

        outer = u.outer(client, frame)
        self.assertEqual(outer[2:], (min(512 + frame.left + frame.right, screen_w), screen_h))
        self.assertEqual(outer[:2], ((screen_w - outer[2]) // 2, 0))

        u.send_key(wid, "Escape")
        self.assertEqual(app.wait_exit(10.0), 0, app.describe())
        line = [ln for ln in app.stdout().splitlines() if ln.startswith("OpenGL:")]
        self.assertEqual(len(line), 1, app.describe())
        self.assertEqual(u.renderer_fields(line[0])["size"],
                         "%dx%d" % (client.width, client.height), line[0])


class TinyScreenTest(unittest.TestCase):

    def test_windows_centred_on_the_screen_shrink_dialogs_keep_their_size(self):
        with u.Display(screen="360x300"), u.SessionBus():
            app = u.launch(self, [1], settings=None, extra_env=CARD)
            splash = u.wait_for_window(u.TITLE, timeout=30.0, app=app)
            s_client, _ = u.wait_until_placed(splash, frameless=True)
            self.assertEqual((s_client.x, s_client.y, s_client.width, s_client.height),
                             (0, (300 - 225) // 2, 360, 225))

            hint = u.wait_for_framed_window(u.TITLE, timeout=30.0, app=app)
            h_client, h_frame = u.wait_until_placed(hint)
            h_outer = u.outer(h_client, h_frame)
            self.assertEqual((h_client.width, h_client.height), (400, 150))
            self.assertEqual(h_outer[:2], (0, s_client.y + (225 - h_outer[3]) // 2))
            u.wait_active(hint)
            u.press("Return")

            bench = u.wait_for_framed_window(u.TITLE, prefix=True, timeout=30.0, app=app)
            self.assertEqual(u.outer(*u.wait_until_placed(bench))[2:], (360, 300))
            dialog = u.wait_for_results_dialog(self, app, bench, timeout=30.0)
            r_client, r_frame = u.wait_until_placed(dialog)
            r_outer = u.outer(r_client, r_frame)
            # The plain dialog grown by the notes box and its gap of 10: the run's one note
            # is that of the surface the small screen left.
            shown = u.read_results_dialog(self, app, dialog)
            self.assertIn("In Lauf 1 war die Zeichenfläche nur ", shown.notes["text"])
            self.assertNotIn("\n", shown.notes["text"])
            self.assertEqual((r_client.width, r_client.height),
                             (400, 170 + shown.at(shown.notes)[3] + 10))
            self.assertEqual(r_outer[:2], (0, (300 - r_outer[3]) // 2))
            u.wait_active(dialog)
            u.press("Return")
            self.assertEqual(app.wait_exit(10.0), 0, app.describe())


if __name__ == "__main__":
    CARD = u.take_card_options()
    u.run_tests()
