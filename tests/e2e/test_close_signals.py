#!/usr/bin/env python3
"""End-to-end tests of SIGTERM, SIGINT and SIGHUP: each is the user's close request wherever
the program is. A ticked box is stored, a run going on gives no result line, the exit code
is 0; a second signal ends a program that cannot act on the first.

    scripts/with-display python3 tests/e2e/test_close_signals.py \\
        --binary build/grafikkarten-benchmark [unittest options]
"""

import signal
import sys
import time
import unittest

sys.dont_write_bytecode = True
import e2e_util as u  # noqa: E402

SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


def process_state(pid):
    """The state letter of a process from /proc: R running, S sleeping, T stopped, ..."""
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


class CloseSignalsTest(unittest.TestCase):

    def launch(self, seconds, **options):
        return u.launch(self, [seconds], terminal_signals=True, **options)

    def assert_closed(self, app, number):
        """Sends the signal; the program ends with 0 within the bound, printing no result."""
        app.proc.send_signal(number)
        self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())
        self.assertNotIn("Lauf 1 :", app.stdout(), "an interrupted run gives no result")

    def test_a_ticked_box_is_stored_when_a_signal_closes_the_hint(self):
        for number in SIGNALS:
            with self.subTest(signal.Signals(number).name):
                app = self.launch(20, settings=None)
                hint = u.wait_for_framed_window(u.TITLE, timeout=u.START_TIMEOUT, app=app)
                u.wait_until_placed(hint)
                u.wait_active(hint)
                u.tick_hint_box(hint)
                self.assertIsNone(u.read_settings(app.config), "stored only at the close")
                self.assert_closed(app, number)
                self.assertEqual(u.read_settings(app.config), b"HideTip = 1\r\n", app.describe())
                self.assertNotIn("OpenGL:", app.stdout(), "no benchmark window was opened")

    def test_a_run_closed_by_a_signal_gives_no_result(self):
        for number in SIGNALS:
            with self.subTest(signal.Signals(number).name):
                app, bench = u.start_benchmark(self, 30, terminal_signals=True)
                watcher = u.TitleWatcher(bench)
                self.addCleanup(watcher.stop)
                running = watcher.wait_for(lambda ts: any(" - " in t for _, t in ts),
                                           u.RUN_TIMEOUT)
                self.assertIsNotNone(running, app.describe())
                time.sleep(1.0)  # a span, not a wait: the signal comes well into the run
                self.assert_closed(app, number)
                self.assertEqual(len(app.stdout().splitlines()), 1, "the renderer line only")
                self.assertNotIn("Lauf 1", app.stderr(), "no note about a run without result")

    def test_the_results_dialog_and_the_splash_are_closed_too(self):
        app, bench = u.start_benchmark(self, 2, terminal_signals=True)
        u.wait_for_results_dialog(self, app, bench)
        app.proc.send_signal(signal.SIGTERM)
        self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())
        self.assertIn(" Lauf 1 : ", app.stdout(), "the finished run keeps its line")

        # The splash ignores close requests; the hint dialog after it acts on this one.
        early = self.launch(20, settings=None)
        u.wait_for_window(u.TITLE, timeout=u.START_TIMEOUT, app=early)
        early.proc.send_signal(signal.SIGINT)
        self.assertEqual(early.wait_exit(u.EXIT_TIMEOUT), 0, early.describe())
        self.assertIsNone(u.read_settings(early.config), "nothing ticked, nothing stored")
        self.assertEqual(early.stdout(), "")

    def test_a_second_signal_ends_a_program_at_once(self):
        # Stopped, the program cannot act on the first signal. Two different ones stay
        # pending (two of a kind would be one); when it runs again, the second ends it by
        # the signal's default action.
        app, _ = u.start_benchmark(self, 30, terminal_signals=True)
        u.wait_for_output(self, app, "OpenGL:")
        app.proc.send_signal(signal.SIGSTOP)
        u.wait_until(lambda: process_state(app.pid) == "T", u.EXIT_TIMEOUT, "the stopped program")
        app.proc.send_signal(signal.SIGINT)
        app.proc.send_signal(signal.SIGTERM)
        app.proc.send_signal(signal.SIGCONT)
        self.assertIn(app.wait_exit(u.EXIT_TIMEOUT), (-signal.SIGINT, -signal.SIGTERM),
                      app.describe())

if __name__ == "__main__":
    u.run_tests()
