#!/usr/bin/env python3
"""End-to-end tests under hard conditions: a limit on the address space, no
session bus, the settings file replaced while the hint dialog is open.

    scripts/with-display python3 tests/e2e/test_hard_conditions.py \\
        --binary build/grafikkarten-benchmark [unittest options]
"""

import os
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True
import e2e_util as u  # noqa: E402

# A limited run: Return every second closes a message box or the results dialog.
LIMITED_RUN_TIMEOUT = 90.0
PRESS_EVERY = 1.0


def dbus_processes(home):
    """The pids of D-Bus daemons and launchers running now with HOME=`home` in their
    environment: started by a program of that HOME (other programs on the machine may
    start their own meanwhile)."""
    found = set()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm") as f:
                comm = f.read().strip()
            if comm not in ("dbus-daemon", "dbus-launch"):
                continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        if b"HOME=" + home.encode() in environ:
            found.add(int(entry))
    return found


class HardConditionsTest(unittest.TestCase):

    def run_pressing_return(self, app, timeout=LIMITED_RUN_TIMEOUT):
        """Presses Return every PRESS_EVERY seconds into the active window until the
        program ends; returns its exit code as soon as it has one."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                return app.proc.wait(timeout=PRESS_EVERY)
            except subprocess.TimeoutExpired:
                pass
            if time.monotonic() > deadline:
                app.kill()
                self.fail(f"still running after {timeout} s\n{app.describe()}")
            u.run_tool("xdotool", "key", "Return", check=False)

    def test_address_space_limits_end_with_a_message_never_an_abort_or_a_hang(self):
        # 100000 KiB: Qt cannot start the thread of its D-Bus connection (it waited for
        # it for ever); higher limits run out at the texture's copy or in a library, or
        # are enough for a run. Every one ends with exit code 0 or 2, and 2 with a line.
        seen = {}
        for kib in (100000, 300000, 500000, 600000, 700000, 800000, 900000):
            with self.subTest(limit=kib):
                app = u.launch(self, ["-c", f'ulimit -v {kib}; exec "$0" 1', u.BINARY],
                               binary="bash")
                code = self.run_pressing_return(app)
                err = app.stderr()
                seen[kib] = code
                self.assertNotIn("terminate called", err)
                if code == -11:
                    # Mesa itself was seen to crash near 720000 KiB (compiling shaders):
                    # not the program's to mend.
                    print(f"  {kib} KiB: a library crashed (SIGSEGV)", file=sys.stderr)
                    continue
                self.assertIn(code, (0, 2), app.describe())
                if code == 2:
                    self.assertRegex(err, r"(?m)^grafikkarten-benchmark: \S", app.describe())
        print(f"  exit codes by limit in KiB: {seen}", file=sys.stderr)
        self.assertEqual(seen.get(100000), 2)

    def test_thread_that_cannot_start_is_named(self):
        app = u.launch(self, ["-c", 'ulimit -v 100000; exec "$0" 1', u.BINARY], binary="bash")
        self.assertEqual(app.wait_exit(u.START_TIMEOUT), 2, app.describe())
        self.assertIn(u.PREFIX + "Das Programm kann keinen weiteren Thread starten (zu wenig "
                      "Arbeitsspeicher) und wird beendet.", app.stderr())

    def test_without_a_session_bus_no_daemon_is_left_and_nothing_written(self):
        app = u.launch(self, [1], extra_env={"DBUS_SESSION_BUS_ADDRESS": None,
                                             "XDG_RUNTIME_DIR": None})
        home = os.path.join(app.dir, "home")
        self.assertEqual(self.run_pressing_return(app), 0, app.describe())
        self.assertIn("Lauf 1 :", app.stdout())
        u.wait_until(lambda: not dbus_processes(home), u.EXIT_TIMEOUT,
                     "the end of the D-Bus processes of the run")
        self.assertEqual(dbus_processes(home), set(), "D-Bus processes of the run are left")
        self.assertEqual(os.listdir(home), [], "written below HOME")
        self.assertEqual(u.read_settings(app.config), u.HINT_OFF)

    def hint_with_file_changed(self, change):
        """Starts with the hint shown and the settings file "HideTip=0", lets `change`
        do its work on the settings path while the hint is open, ticks the box and
        cancels. Returns the program."""
        app = u.launch(self, [20], settings=b"HideTip=0\r\n")
        hint = u.wait_for_framed_window(u.TITLE, timeout=u.START_TIMEOUT, app=app)
        u.wait_until_placed(hint)
        change(u.settings_file(app.config))
        u.wait_active(hint)
        u.tick_hint_box(hint)
        u.press("Escape")
        self.assertEqual(app.wait_exit(u.EXIT_TIMEOUT), 0, app.describe())
        return app

    def test_tick_goes_to_the_file_now_at_the_path(self):
        def replace(path):
            other = path + ".neu"
            with open(other, "wb") as f:
                f.write(b"; Meine Notiz\r\n")
            os.rename(other, path)  # as editors save

        app = self.hint_with_file_changed(replace)
        self.assertEqual(u.read_settings(app.config), b"; Meine Notiz\r\nHideTip = 1\r\n")
        self.assertEqual(app.stderr().count(u.PREFIX + "Die Einstellung"), 0, app.stderr())

        app = self.hint_with_file_changed(os.remove)
        self.assertEqual(u.read_settings(app.config), b"HideTip = 1\r\n")

    def test_tick_into_a_symlink_loop_says_why_it_was_not_stored(self):
        def loop(path):
            os.remove(path)
            os.symlink(path, path)

        app = self.hint_with_file_changed(loop)
        path = u.settings_file(app.config)
        self.assertTrue(os.path.islink(path))
        self.assertIn(u.PREFIX + "Die Einstellung wurde nicht gespeichert. Die Datei " + path +
                      " ist nicht mehr erreichbar (die symbolischen Verknüpfungen bilden eine "
                      "Schleife).", app.stderr())


if __name__ == "__main__":
    u.run_tests()
