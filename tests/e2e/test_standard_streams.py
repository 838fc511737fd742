#!/usr/bin/env python3
"""End-to-end test of a start with closed standard streams (`>&-`, `2>&-`, `<&-`):
the X connection must not take their numbers, or the printed lines would go into
it. Each start runs to the results dialog and ends with Return and exit code 0.

    scripts/with-display python3 tests/e2e/test_standard_streams.py \\
        --binary build/grafikkarten-benchmark [unittest options]
"""

import sys
import time
import unittest

sys.dont_write_bytecode = True
import e2e_util as u  # noqa: E402


class StandardStreamsTest(unittest.TestCase):

    def test_closed_descriptor_table(self):
        rows = [
            ("stdout closed", (1,)),
            ("stderr closed", (2,)),
            ("stdin closed", (0,)),
            ("all three closed", (0, 1, 2)),
        ]
        for name, closed in rows:
            with self.subTest(name):
                app = u.App(u.BINARY, ["1"], closed_fds=closed)
                try:
                    bench = u.wait_for_framed_window(u.TITLE, prefix=True, pid=app.pid,
                                                     timeout=u.START_TIMEOUT, app=app)
                    dialog = self.wait_for_dialog(app, bench)
                    u.send_key(dialog, "Return")  # "Beenden" has the focus
                    self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())
                    if 1 not in closed:
                        self.assertIn(" Lauf 1 : ", app.stdout())
                    if 2 not in closed:
                        self.assertIn("Software-Rasterisierer", app.stderr())
                finally:
                    app.close()  # a hung start must not leave its windows to the next row

    def wait_for_dialog(self, app, bench):
        """The results dialog: the one window with the bare title that is not the
        benchmark window. Fails when it does not come, as when the program hangs."""
        deadline = time.monotonic() + u.RUN_TIMEOUT
        while time.monotonic() < deadline:
            found = [w for w in u.find_windows(u.TITLE, pid=app.pid) if w != bench]
            if found:
                u.wait_until_placed(found[0])
                return found[0]
            self.assertTrue(app.running(), app.describe())
            time.sleep(0.05)
        self.fail(f"no results dialog within {u.RUN_TIMEOUT} s\n{app.describe()}")


if __name__ == "__main__":
    u.run_tests()
