#!/usr/bin/env python3
"""End-to-end test of a start with closed standard streams (`>&-`, `2>&-`, `<&-`):
the X connection must not take their numbers, or the printed lines would go into
it. Each start runs to the results dialog and ends with Return and exit code 0.

    scripts/with-display python3 tests/e2e/test_standard_streams.py \\
        --binary build/grafikkarten-benchmark [unittest options]
"""

import sys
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
                    dialog = u.wait_for_results_dialog(self, app, bench)
                    u.send_key(dialog, "Return")  # "Beenden" has the focus
                    self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())
                    if 1 not in closed:
                        self.assertIn(" Lauf 1 : ", app.stdout())
                    if 2 not in closed:
                        self.assertIn("Software-Rasterisierer", app.stderr())
                finally:
                    app.close()  # a hung start must not leave its windows to the next row


if __name__ == "__main__":
    u.run_tests()
