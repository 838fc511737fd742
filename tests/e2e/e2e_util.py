"""Helpers for the end-to-end tests: start the program, find and inspect its
windows through the X tools (xdotool, xprop, xwininfo, import), send keys.

Everything here expects DISPLAY to point at a throw-away X server with a
window manager, as set up by scripts/with-display (openbox), or a test opens
displays of its own with the window manager it chooses (Display). Every wait
is bounded.
"""

import argparse
import contextlib
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib
from dataclasses import dataclass

# Upper bound for a single call of an X tool; they answer in milliseconds.
TOOL_TIMEOUT = 10.0

TITLE = "Grafikkarten-Benchmark | Tessolar"
FULL = TITLE + " - 100 %"  # the benchmark window's title at the end of a run
PREFIX = "grafikkarten-benchmark: "  # begins every line the program writes to stderr
# Seconds, generous for a loaded machine: until the first window, until a run of a few
# seconds has its results dialog, until the program has ended after the last key.
START_TIMEOUT = 30.0
RUN_TIMEOUT = 60.0
EXIT_TIMEOUT = 10.0


class E2EError(AssertionError):
    """A wait ran out or an X tool gave an unusable answer."""


def run_tool(*args, check=True):
    """Runs an X tool and returns its stdout as text."""
    env = dict(os.environ, LC_ALL="C.UTF-8")
    try:
        res = subprocess.run(args, capture_output=True, timeout=TOOL_TIMEOUT, env=env)
    except subprocess.TimeoutExpired as exc:
        raise E2EError(f"{args[0]} did not answer within {TOOL_TIMEOUT} s: {args}") from exc
    if check and res.returncode != 0:
        raise E2EError(f"{' '.join(args)} failed ({res.returncode}): "
                       f"{res.stderr.decode(errors='replace').strip()}")
    return res.stdout.decode("utf-8", errors="replace")


def wait_until(predicate, timeout, what, interval=0.1):
    """Calls `predicate` every `interval` seconds until it gives something true and
    returns that; fails naming `what` (the awaited state) when `timeout` seconds pass
    first."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise E2EError(f"waited {timeout} s in vain for {what}")
        time.sleep(interval)


def require_display():
    if not os.environ.get("DISPLAY"):
        raise SystemExit("DISPLAY is not set: run the tests under scripts/with-display")


WITH_DISPLAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                            "with-display")


class Display:
    """A private virtual display with the window manager `wm` (a name that
    scripts/with-display --wm takes: openbox, fluxbox, xfwm4, kwin_x11, ...).
    Inside `with`, DISPLAY and XAUTHORITY point there, so App and the X tools
    use it; on leaving, the display and its window manager are removed. With
    `refresh` (whole Hz), the server is Xorg with a screen of that refresh rate
    instead of Xvfb, whose screen has none."""

    START_TIMEOUT = 60.0

    def __init__(self, wm="openbox", screen="1280x1024", refresh=None):
        self.wm = wm
        self.screen = screen
        self.refresh = refresh
        self._proc = None
        self._saved = {}

    def __enter__(self):
        # with-display runs a shell that reports the display, then waits until its
        # standard input is closed.
        rate = ["--refresh", str(self.refresh)] if self.refresh else []
        self._proc = subprocess.Popen(
            [WITH_DISPLAY, "--screen", self.screen, "--wm", self.wm, *rate, "sh", "-c",
             'echo "$DISPLAY $XAUTHORITY"; exec cat >/dev/null'],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        ready, _, _ = select.select([self._proc.stdout], [], [], self.START_TIMEOUT)
        line = self._proc.stdout.readline().decode().split() if ready else []
        if len(line) != 2:
            self._stop()
            err = self._proc.stderr.read().decode(errors="replace")
            raise E2EError(f"no display with {self.wm} within {self.START_TIMEOUT} s:\n{err}")
        for name, value in zip(("DISPLAY", "XAUTHORITY"), line):
            self._saved[name] = os.environ.get(name)
            os.environ[name] = value
        return self

    def _stop(self):
        try:
            self._proc.stdin.close()
            self._proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self._proc.kill()
            self._proc.wait()
        self._proc.stdout.close()
        self._proc.stderr.close()

    def __exit__(self, *exc):
        for name, value in self._saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        self._stop()
        return False


@contextlib.contextmanager
def on_display(env):
    """Inside `with`, DISPLAY and XAUTHORITY are those of `env` (absent or None: unset),
    so the X tools here work on that display; they are put back on leaving."""
    saved = {name: os.environ.get(name) for name in ("DISPLAY", "XAUTHORITY")}

    def put(values):
        for name, value in values.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value

    put({name: env.get(name) for name in saved})
    try:
        yield
    finally:
        put(saved)


# --------------------------------------------------------------------------
# The program under test

# A settings file that switches the hint dialog off, as the program writes it.
HINT_OFF = b"HideTip = 1\r\n"


def settings_file(config):
    """The settings file inside an XDG_CONFIG_HOME folder."""
    return os.path.join(config, "Zendravo", "Kerbo.ini")


def read_settings(config):
    """The settings file's bytes, or None when there is none."""
    try:
        with open(settings_file(config), "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


class App:
    """The program, started with its output going to files and with a private
    HOME and XDG_CONFIG_HOME, so no setting of the user is read or written, and a runtime
    folder of its own (XDG_RUNTIME_DIR, mode 0700), so programs of tests running side by
    side do not see each other as copies running beside them.

    `settings` is written as the settings file before the start (None: no file,
    as on a first start); by default the hint dialog is switched off. `config`
    names an XDG_CONFIG_HOME folder of the caller's, to share it between starts;
    then `settings` is left alone. The descriptors in `closed_fds` (0, 1, 2) are
    closed when the program starts, as `>&-` in a shell does. A variable given as
    None in `extra_env` is removed from the program's environment. With
    `terminal_signals`, SIGINT, SIGHUP and SIGTERM start with their default action, as
    from a terminal, even where the test runs in a shell's background job (which ignores
    SIGINT). With `stdout_to_null`, stdout is /dev/null, as for a program a desktop
    starts from its menu (stdin always is). With `stdout_file`, stdout is that file
    (`/dev/full`: a full disk)."""

    def __init__(self, binary, args=(), extra_env=None, stdout_reader_gone=False,
                 settings=HINT_OFF, config=None, closed_fds=(), terminal_signals=False,
                 stdout_to_null=False, stdout_file=None):
        self.dir = tempfile.mkdtemp(prefix="e2e-app-")
        home = os.path.join(self.dir, "home")
        os.makedirs(home)
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(runtime, 0o700)
        if config is None:
            config = os.path.join(self.dir, "config")
            os.makedirs(config)
            if settings is not None:
                os.makedirs(os.path.dirname(settings_file(config)))
                with open(settings_file(config), "wb") as f:
                    f.write(settings)
        self.config = config
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime)
        env.update(extra_env or {})
        env = {k: v for k, v in env.items() if v is not None}
        self.stdout_path = os.path.join(self.dir, "stdout.txt")
        self.stderr_path = os.path.join(self.dir, "stderr.txt")
        self.argv = [binary, *args]
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            if stdout_reader_gone:
                # stdout is a pipe nobody reads: every write to it fails.
                reader, writer = os.pipe()
                os.close(reader)
                out = writer
            elif stdout_to_null:
                out = subprocess.DEVNULL
            elif stdout_file is not None:
                out = open(stdout_file, "wb")  # noqa: SIM115 (closed below)
            try:
                def prepare():
                    for fd in closed_fds:
                        os.close(fd)
                    if terminal_signals:
                        for number in (signal.SIGINT, signal.SIGHUP, signal.SIGTERM):
                            signal.signal(number, signal.SIG_DFL)

                preexec = prepare if closed_fds or terminal_signals else None
                self.proc = subprocess.Popen(self.argv, stdin=subprocess.DEVNULL, stdout=out,
                                             stderr=err, env=env, cwd=self.dir,
                                             preexec_fn=preexec)
            finally:
                if stdout_reader_gone:
                    os.close(writer)
                elif stdout_file is not None:
                    out.close()

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc.poll() is None

    def stdout(self):
        with open(self.stdout_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stderr(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_exit(self, timeout):
        """Waits for the program to end and returns its exit code. On timeout
        the program is killed and the wait fails."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise E2EError(f"{self.argv} still running after {timeout} s; killed it") from None

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            try:
                self.proc.wait(timeout=TOOL_TIMEOUT)
            except subprocess.TimeoutExpired:
                pass

    def close(self):
        """Kills the program if still running and removes its files."""
        self.kill()
        shutil.rmtree(self.dir, ignore_errors=True)

    def describe(self):
        """The program's state and output, for failure messages."""
        rc = self.proc.poll()
        state = "running" if rc is None else f"exited with {rc}"
        return (f"program {state}\n--- stdout ---\n{self.stdout()[-3000:]}"
                f"\n--- stderr ---\n{self.stderr()[-3000:]}")


RENDERER_RE = re.compile(r"OpenGL: (?P<renderer>[^;]+); (?P<version>[^;]+); (?P<size>\d+x\d+); "
                         r"(?P<vendor>[^;]+); (?P<system>[^;]+); swap (?P<swap>-?\d+|\?)")


def renderer_fields(line):
    """The fields of the program's 'OpenGL: ...' line by name (renderer, version,
    size, vendor, system, swap); fails on a line of another shape."""
    m = RENDERER_RE.fullmatch(line)
    if not m:
        raise AssertionError(f"OpenGL line not 'renderer; version; WxH; vendor; "
                             f"window system; swap N': {line!r}")
    return m.groupdict()


# --------------------------------------------------------------------------
# Windows

def _ere_escape(text):
    """Escapes text for the POSIX extended regexes of xdotool search."""
    return re.sub(r"([.\[\]()*+?{}|^$\\])", r"\\\1", text)


def _parse_xprop_string(value):
    """Decodes the value part of an xprop string line: "..." with \\" \\\\
    and \\ooo escapes (non-ASCII bytes come as octal outside UTF-8 locales)."""
    value = value.strip()
    if len(value) >= 2 and value[0] == '"' and value[-1] == '"':
        value = value[1:-1]
    out = bytearray()
    i = 0
    raw = value.encode("utf-8")
    while i < len(raw):
        c = raw[i]
        if c == 0x5C and i + 1 < len(raw):  # backslash
            octal = raw[i + 1:i + 4]
            if len(octal) == 3 and all(0x30 <= b <= 0x37 for b in octal):
                out.append(int(octal, 8))
                i += 4
                continue
            nxt = raw[i + 1]
            out.append({ord("n"): 0x0A, ord("t"): 0x09}.get(nxt, nxt))
            i += 2
            continue
        out.append(c)
        i += 1
    return out.decode("utf-8", errors="replace")


def parse_title_line(line):
    """Title from one xprop line such as '_NET_WM_NAME(UTF8_STRING) = "x"';
    None when the property is missing."""
    if " = " not in line:
        return None
    return _parse_xprop_string(line.split(" = ", 1)[1])


def window_title(wid):
    """The window's title: _NET_WM_NAME, or WM_NAME when that is missing."""
    for prop in ("_NET_WM_NAME", "WM_NAME"):
        out = run_tool("xprop", "-id", str(wid), prop, check=False)
        title = parse_title_line(out.strip())
        if title is not None:
            return title
    return None


def window_pid(wid):
    out = run_tool("xprop", "-id", str(wid), "_NET_WM_PID", check=False)
    m = re.search(r"=\s*(\d+)", out)
    return int(m.group(1)) if m else None


def find_windows(title, prefix=False, pid=None):
    """Visible windows whose title is `title` (or starts with it)."""
    pattern = "^" + _ere_escape(title) + ("" if prefix else "$")
    out = run_tool("xdotool", "search", "--onlyvisible", "--name", pattern, check=False)
    found = []
    # A window can be listed twice while the window manager reparents it.
    for wid in dict.fromkeys(int(w) for w in out.split()):
        t = window_title(wid)
        if t is None or not (t.startswith(title) if prefix else t == title):
            continue  # xdotool matches case-insensitively
        if pid is not None and window_pid(wid) != pid:
            continue
        found.append(wid)
    return found


def wait_for_window(title, prefix=False, pid=None, timeout=30.0, app=None, framed=False):
    """Waits for exactly one visible top-level window with that title (or
    title prefix) and returns its id. With `app`, fails early when it exits.
    With `framed`, only windows with a title bar count: the splash window,
    which carries the same title, is left out."""
    what = ("framed " if framed else "") + f"window titled {title!r}"
    deadline = time.monotonic() + timeout
    while True:
        found = find_windows(title, prefix=prefix, pid=pid)
        if framed:
            found = [w for w in found if is_framed(w)]
        if len(found) == 1:
            return found[0]
        if len(found) > 1:
            raise E2EError(f"{len(found)} of {what}: {found}")
        if app is not None and not app.running():
            raise E2EError(f"no {what}; {app.describe()}")
        if time.monotonic() > deadline:
            extra = f"\n{app.describe()}" if app is not None else ""
            raise E2EError(f"no {what} within {timeout} s{extra}")
        time.sleep(0.1)


def wait_for_framed_window(title, **options):
    """wait_for_window for a window with a title bar."""
    return wait_for_window(title, framed=True, **options)


def launch(test, args, binary=None, **options):
    """Starts the program (BINARY unless `binary` is given) with `args` and the App
    `options`; `test` closes it at its end. Returns the App."""
    app = App(binary or BINARY, [str(a) for a in args], **options)
    test.addCleanup(app.close)
    return app


def start_benchmark(test, seconds, **options):
    """Starts runs of `seconds` (with the hint dialog off unless `options` say otherwise)
    and returns (app, benchmark window id) once the window has its frame; `test` closes
    the program at its end."""
    app = launch(test, [seconds], **options)
    return app, wait_for_framed_window(TITLE, prefix=True, timeout=START_TIMEOUT, app=app)


def wait_for_results_dialog(test, app, bench, timeout=RUN_TIMEOUT):
    """Waits for the results dialog of the run that is going on and returns its id, placed.
    The benchmark window carries the bare title only before its first frame, so the dialog
    is the one window of `app` with that title that is not the benchmark window. Fails
    `test` when the program ends or the dialog does not come, as when the program hangs."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = [w for w in find_windows(TITLE, pid=app.pid) if w != bench]
        if found:
            test.assertEqual(len(found), 1, f"two dialogs: {found}")
            wait_until_placed(found[0])
            return found[0]
        test.assertTrue(app.running(), app.describe())
        time.sleep(0.05)
    test.fail(f"no results dialog within {timeout} s\n{app.describe()}")


def wait_for_output(test, app, text, timeout=RUN_TIMEOUT):
    """Waits until `text` is on the program's stdout; fails `test` when the program
    ends first or the wait runs out."""
    deadline = time.monotonic() + timeout
    while text not in app.stdout():
        test.assertTrue(app.running(), app.describe())
        test.assertLess(time.monotonic(), deadline,
                        f"no {text!r} on stdout within {timeout} s\n{app.describe()}")
        time.sleep(0.1)


def is_viewable(wid):
    """The window exists and is mapped (shown)."""
    res = subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True,
                         timeout=TOOL_TIMEOUT)
    return res.returncode == 0 and b"IsViewable" in res.stdout


def is_framed(wid):
    """The window manager has put a title bar on it (the splash window has none)."""
    extents = frame_extents(wid)
    return extents is not None and extents.top > 0


def window_exists(wid):
    res = subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True,
                         timeout=TOOL_TIMEOUT)
    return res.returncode == 0


@dataclass(frozen=True)
class Geometry:
    x: int
    y: int
    width: int
    height: int


def window_geometry(wid):
    """Client area of the window: absolute position and size. Under openbox
    xwininfo's absolute upper-left corner is that of the client area."""
    out = run_tool("xwininfo", "-id", str(wid))

    def field(name):
        m = re.search(rf"^\s*{re.escape(name)}:\s*(-?\d+)", out, re.M)
        if not m:
            raise E2EError(f"xwininfo gave no {name!r}:\n{out}")
        return int(m.group(1))

    return Geometry(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                    field("Width"), field("Height"))


@dataclass(frozen=True)
class Extents:
    left: int
    right: int
    top: int
    bottom: int


def frame_extents(wid):
    """The window manager's frame around the client (_NET_FRAME_EXTENTS);
    None while the window manager has not set it."""
    out = run_tool("xprop", "-id", str(wid), "_NET_FRAME_EXTENTS", check=False)
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    return Extents(*map(int, m.groups())) if m else None


def screen_size():
    out = run_tool("xwininfo", "-root")
    w = re.search(r"^\s*Width:\s*(\d+)", out, re.M)
    h = re.search(r"^\s*Height:\s*(\d+)", out, re.M)
    if not (w and h):
        raise E2EError(f"xwininfo -root gave no size:\n{out}")
    return int(w.group(1)), int(h.group(1))


def wait_until_placed(wid, timeout=10.0, settle=0.5, frameless=False):
    """Waits until the window manager has framed the window and its geometry
    has stopped changing for `settle` seconds; returns (geometry, extents).
    A `frameless` window may carry no extents at all (KWin sets none): zero then."""
    deadline = time.monotonic() + timeout
    last, since = None, time.monotonic()
    while True:
        state = (window_geometry(wid), frame_extents(wid))
        if frameless and state[1] is None:
            state = (state[0], Extents(0, 0, 0, 0))
        now = time.monotonic()
        if state != last:
            last, since = state, now
        elif state[1] is not None and now - since >= settle:
            return state
        if now > deadline:
            raise E2EError(f"window {wid} not settled within {timeout} s: {last}")
        time.sleep(0.05)


def send_key(wid, key):
    """Activates the window, then types `key` (xdotool key syntax)."""
    run_tool("xdotool", "windowactivate", "--sync", str(wid))
    run_tool("xdotool", "key", "--clearmodifiers", key)


def press(*keys):
    """Types keys into whichever window is active now (xdotool key syntax)."""
    run_tool("xdotool", "key", "--clearmodifiers", *keys)


# The inside of the square of the hint dialog's box "Diese Meldung nicht mehr anzeigen.",
# in its client area: light while the box is clear, the tick draws dark pixels there. The
# focus only changes the square's edge.
HINT_TICK_AREA = (92, 80, 10, 10)  # x, y, width, height


def _hint_tick_pixels(hint):
    """The pixels inside the hint dialog's square, as they are on the screen now."""
    client = window_geometry(hint)
    x, y, width, height = HINT_TICK_AREA
    path = os.path.join(ARTIFACTS or tempfile.gettempdir(), "hint-%d.png" % os.getpid())
    area = screenshot(path).crop(Geometry(client.x + x, client.y + y, width, height))
    return [area.pixel(px, py) for py in range(height) for px in range(width)]


def tick_hint_box(hint, timeout=10.0):
    """Ticks the clear box of the active hint dialog from the keyboard (the focus starts on
    "Akzeptieren", the box comes before it) and waits until the tick is on the screen: the
    program has taken the keys in."""
    wait_until(lambda: all(max(p) >= 200 for p in _hint_tick_pixels(hint)), timeout,
               "the clear box in the painted hint dialog")
    press("shift+Tab", "space")
    wait_until(lambda: any(max(p) < 100 for p in _hint_tick_pixels(hint)), timeout,
               "the tick in the hint dialog's box")


def outer(client, frame):
    """The outer rectangle (x, y, width, height) of a window: its client
    rectangle with the window manager's frame around it."""
    return (client.x - frame.left, client.y - frame.top,
            client.width + frame.left + frame.right, client.height + frame.top + frame.bottom)


def half(value):
    """Integer halving that truncates towards zero, as the program's arithmetic does."""
    return int(value / 2)


def centred_on(owner, size):
    """The corner (x, y) of a rectangle of `size` (width, height) centred on the rectangle
    `owner` (x, y, width, height), kept off negative coordinates, as the program places its
    windows by their outer rectangles."""
    ox, oy, ow, oh = owner
    return max(0, ox + half(ow - size[0])), max(0, oy + half(oh - size[1]))


def centred_on_screen(size):
    """centred_on for the whole screen."""
    return centred_on((0, 0, *screen_size()), size)


def active_window():
    out = run_tool("xdotool", "getactivewindow", check=False).strip()
    return int(out) if out.isdigit() else None


def wait_active(wid, timeout=5.0):
    """Waits until the window manager has made `wid` the active window."""
    deadline = time.monotonic() + timeout
    while active_window() != wid:
        if time.monotonic() > deadline:
            raise E2EError(f"window {wid} not active within {timeout} s "
                           f"(active: {active_window()})")
        time.sleep(0.05)


class _XpropSpy:
    """Runs `xprop -spy` on a thread: it prints the property once it listens and
    again on every change, so no change is lost between polls. Subclasses take
    each printed line in `_line(text, now)` under `self._lock`."""

    def __init__(self, args, what):
        self._lock = threading.Lock()
        self._changed = threading.Condition(self._lock)
        env = dict(os.environ, LC_ALL="C.UTF-8")
        self._proc = subprocess.Popen(["xprop", "-spy", *args],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                      stdin=subprocess.DEVNULL, env=env)
        self._ready = threading.Event()
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()
        if not self._ready.wait(TOOL_TIMEOUT):
            self.stop()
            raise E2EError(f"xprop -spy on {what} printed nothing")

    def _read(self):
        for raw in self._proc.stdout:
            now = time.monotonic()
            with self._changed:
                self._line(raw.decode("utf-8", errors="replace").rstrip("\n"), now)
                self._changed.notify_all()
            # The constructor returns only once the first answer is taken in.
            self._ready.set()
        self._ready.set()
        with self._changed:
            self._changed.notify_all()

    def stop(self):
        if self._proc.poll() is None:
            self._proc.terminate()
        try:
            self._proc.wait(timeout=TOOL_TIMEOUT)
        except subprocess.TimeoutExpired:
            self._proc.kill()
        self._thread.join(timeout=TOOL_TIMEOUT)
        if not self._thread.is_alive():
            self._proc.stdout.close()


class ClientListWatcher(_XpropSpy):
    """Records when each window joins the window manager's client list
    (_NET_CLIENT_LIST on the root window): the moment it manages the window
    and maps it."""

    def __init__(self):
        self._first_seen = {}  # window id -> monotonic time
        super().__init__(["-root", "_NET_CLIENT_LIST"], "the root window")

    def _line(self, text, now):
        for wid in re.findall(r"0x[0-9a-fA-F]+", text):
            self._first_seen.setdefault(int(wid, 16), now)

    def joined(self, wid):
        """When the window joined the client list; None when it has not (yet)."""
        with self._lock:
            return self._first_seen.get(wid)


def clipboard_text():
    """The CLIPBOARD selection as text (asked of its owner, the program)."""
    return run_tool("xclip", "-o", "-selection", "clipboard")


class TitleWatcher(_XpropSpy):
    """Records every title change of a window, with the time it was seen."""

    def __init__(self, wid):
        self.wid = wid
        self._titles = []  # (monotonic time, title)
        super().__init__(["-id", str(wid), "_NET_WM_NAME"], f"window {wid}")

    def _line(self, text, now):
        title = parse_title_line(text)
        if title is not None:
            self._titles.append((now, title))

    def titles(self):
        with self._lock:
            return list(self._titles)

    def wait_for(self, predicate, timeout):
        """Waits until predicate(list of (time, title)) is true; returns it."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                if predicate(self._titles):
                    return list(self._titles)
                left = deadline - time.monotonic()
                if left <= 0 or (self._proc.poll() is not None and not self._thread.is_alive()):
                    return None
                self._changed.wait(min(left, 0.5))


def wait_for_frames(wid, frames, timeout=RUN_TIMEOUT):
    """Waits until the benchmark window has drawn `frames` more frames of a run. Each frame
    is drawn first and then written into the title, so each progress title written from
    now on stands for a frame on the screen; the first title xprop prints is the one that
    was there already."""
    watcher = TitleWatcher(wid)
    try:
        seen = watcher.wait_for(lambda ts: sum(" - " in t for _, t in ts[1:]) >= frames,
                                timeout)
    finally:
        watcher.stop()
    if seen is None:
        raise E2EError(f"window {wid} did not draw {frames} frames within {timeout} s")


# --------------------------------------------------------------------------
# Screenshots

@dataclass
class Image:
    width: int
    height: int
    rgb: bytes  # rows of width * 3 bytes

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def crop(self, g):
        rows = [self.rgb[((g.y + r) * self.width + g.x) * 3:
                         ((g.y + r) * self.width + g.x + g.width) * 3]
                for r in range(g.height)]
        return Image(g.width, g.height, b"".join(rows))


def _read_ppm(data):
    m = re.match(rb"P6\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not m or int(m.group(3)) != 255:
        raise E2EError("screenshot is not an 8-bit binary PPM")
    w, h = int(m.group(1)), int(m.group(2))
    body = data[m.end():m.end() + w * h * 3]
    if len(body) != w * h * 3:
        raise E2EError("screenshot PPM is truncated")
    return Image(w, h, body)


def write_png(image, path):
    def chunk(kind, payload):
        return (len(payload).to_bytes(4, "big") + kind + payload
                + zlib.crc32(kind + payload).to_bytes(4, "big"))

    stride = image.width * 3
    raw = b"".join(b"\0" + image.rgb[r * stride:(r + 1) * stride] for r in range(image.height))
    header = (image.width.to_bytes(4, "big") + image.height.to_bytes(4, "big")
              + bytes([8, 2, 0, 0, 0]))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def screenshot(path):
    """Takes a picture of the whole screen, saves it as PNG at `path` and
    returns it as an Image."""
    try:
        res = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                             capture_output=True, timeout=30)
    except subprocess.TimeoutExpired as exc:
        raise E2EError("import did not finish within 30 s") from exc
    if res.returncode != 0:
        raise E2EError(f"import failed: {res.stderr.decode(errors='replace')}")
    image = _read_ppm(res.stdout)
    write_png(image, path)
    return image


def artifacts_dir():
    """Where screenshots go: $E2E_ARTIFACTS, else a new temporary dir."""
    path = os.environ.get("E2E_ARTIFACTS") or tempfile.mkdtemp(prefix="e2e-artifacts-")
    os.makedirs(path, exist_ok=True)
    return path


# --------------------------------------------------------------------------
# The program's controls as its accessibility interface shows them

class SessionBus:
    """A D-Bus session of its own with Qt's accessibility switched on: inside `with`,
    DBUS_SESSION_BUS_ADDRESS points there and QT_LINUX_ACCESSIBILITY_ALWAYS_ON is 1, so a
    program started then shows its windows over AT-SPI (accessible_windows). The session
    starts AT-SPI's bus and registry when first asked; they end with it."""

    def __enter__(self):
        self._proc = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        ready, _, _ = select.select([self._proc.stdout], [], [], TOOL_TIMEOUT)
        address = self._proc.stdout.readline().decode().strip() if ready else ""
        if not address:
            self._stop()
            raise E2EError(f"dbus-daemon gave no address within {TOOL_TIMEOUT} s")
        self._saved = {name: os.environ.get(name)
                       for name in ("DBUS_SESSION_BUS_ADDRESS",
                                    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON")}
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        return self

    def _stop(self):
        self._proc.terminate()
        try:
            self._proc.wait(timeout=TOOL_TIMEOUT)
        except subprocess.TimeoutExpired:
            self._proc.kill()
            self._proc.wait()
        self._proc.stdout.close()

    def __exit__(self, *exc):
        for name, value in self._saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        self._stop()
        return False


def _python_with_gi():
    """A Python that has Debian's GObject bindings: this one, or the system's."""
    for python in (sys.executable, "/usr/bin/python3"):
        if subprocess.run([python, "-c", "import gi"], capture_output=True).returncode == 0:
            return python
    raise E2EError("no Python with the GObject bindings: run scripts/setup test")


ACCESSIBLE_CONTROLS = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                   "accessible_controls.py")


def accessible_windows(pid):
    """The windows of the program `pid` as AT-SPI shows them, inside a SessionBus: a list of
    {"title", "controls"}, each control a dict with "role" ("push button", "text", ...),
    "name", "text" (None for a control without text), "box" ([x, y, width, height] on the
    screen), "focused" and "showing"."""
    res = subprocess.run([_python_with_gi(), ACCESSIBLE_CONTROLS, str(pid)],
                         capture_output=True, timeout=30)
    if res.returncode != 0:
        raise E2EError(f"accessible_controls.py failed: {res.stderr.decode(errors='replace')}")
    return json.loads(res.stdout)


class ResultsDialogControls:
    """The results dialog's controls as AT-SPI shows them, with its client rectangle:
    `results` and `notes` (None without notes) are its text boxes, `buttons` its buttons
    by name, `images` its pictures."""

    def __init__(self, client, controls):
        self.client = client
        self.controls = controls
        boxes = sorted((c for c in controls if c["role"] == "text"), key=lambda c: c["box"][1])
        self.results = boxes[0]
        self.notes = boxes[1] if len(boxes) > 1 else None
        self.buttons = {c["name"]: c for c in controls if c["role"] == "push button"}
        self.images = [c for c in controls if c["role"] == "image"]

    def at(self, control):
        """The control's rectangle in the client area."""
        x, y, width, height = control["box"]
        return (x - self.client.x, y - self.client.y, width, height)

    def focused(self):
        """What has the focus: "results", "notes", a button's name, or None."""
        for name, control in (("results", self.results), ("notes", self.notes),
                              *self.buttons.items()):
            if control is not None and control["focused"]:
                return name
        return None


def read_results_dialog(test, app, dialog, until=lambda d: True, timeout=20.0):
    """The results dialog `dialog` (an X window of `app`, started inside a SessionBus) as
    AT-SPI shows it, once it shows both buttons and `until(ResultsDialogControls)` holds:
    the program's accessible tree fills in over a moment after the window is shown."""
    client = window_geometry(dialog)

    def look():
        for window in accessible_windows(app.pid):
            if window["title"] != TITLE:
                continue
            names = {c["name"] for c in window["controls"] if c["role"] == "push button"}
            texts = [c for c in window["controls"] if c["role"] == "text"]
            if {"Wiederholen", "Beenden"} <= names and texts:
                found = ResultsDialogControls(client, window["controls"])
                if until(found):
                    return found
        return None

    deadline = time.monotonic() + timeout
    while True:
        found = look()
        if found:
            return found
        test.assertTrue(app.running(), app.describe())
        test.assertLess(time.monotonic(), deadline,
                        f"the results dialog over AT-SPI: {accessible_windows(app.pid)}")
        time.sleep(0.2)


# --------------------------------------------------------------------------
# Entry of a test file

# The program under test and the folder for pictures of failures; set by run_tests.
BINARY = None
ARTIFACTS = None


def take_path_option(name):
    """Takes the required option --NAME PATH out of the command line (before run_tests
    reads the rest) and returns PATH made absolute: a library a test preloads, for one."""
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--" + name, required=True)
    options, rest = parser.parse_known_args()
    sys.argv = [sys.argv[0], *rest]
    return os.path.abspath(getattr(options, name.replace("-", "_")))


def preload(*libraries):
    """The extra_env for App that preloads `libraries` (paths) into the program, in order."""
    return {"LD_PRELOAD": ":".join(libraries)}


def take_card_options():
    """Takes --renamer and --fast-card (the libraries of tests/support/rename_renderer.cpp
    and fast_card.cpp) from the command line and returns the extra_env that preloads both.
    The program then draws on what it takes for a fast graphics card: no warning about a
    software renderer, blocks of frames even in a run of 1 s, no note after a run, and the
    results dialog is the plain one."""
    return preload(take_path_option("renamer"), take_path_option("fast-card"))


def run_tests(own_displays=False):
    """Takes --binary PATH (or $E2E_BINARY) from the command line, checks the display
    (unless the tests open displays of their own), keeps the binary and the artifacts
    folder as BINARY and ARTIFACTS and runs the file's tests; the remaining arguments go
    to unittest."""
    global BINARY, ARTIFACTS
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--binary", default=os.environ.get("E2E_BINARY"))
    args, rest = parser.parse_known_args()
    if not args.binary:
        sys.exit(f"usage: {os.path.basename(sys.argv[0])} --binary PATH [unittest options]")
    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        sys.exit(f"not an executable program: {binary}")
    if not own_displays:
        require_display()
    BINARY, ARTIFACTS = binary, artifacts_dir()
    unittest.main(module="__main__", argv=[sys.argv[0], *rest], verbosity=2,
                  testRunner=unittest.TextTestRunner(resultclass=_TimedResult, verbosity=2))


class _TimedResult(unittest.TextTestResult):
    """Says after each test how long it took, so that CTest's log shows where an e2e test's
    time goes."""

    def startTest(self, test):
        self._started = time.monotonic()
        super().startTest(test)

    def stopTest(self, test):
        super().stopTest(test)
        self.stream.writeln(f"    ({time.monotonic() - self._started:.1f} s)")
        self.stream.flush()
