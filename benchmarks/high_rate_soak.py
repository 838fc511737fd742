#!/usr/bin/env python3
"""A long run at thousands of frames a second, and what gives way there. From the source
tree, after scripts/build (or scripts/build-windows for --windows):

    benchmarks/high_rate_soak.py [--windows] [--seconds S] [--latency-runs N]
                                 [--threads T] [--skip draws|frames] [--rate R]
                                 [--clock PATH --slowdown K]

The program runs with a driver that skips the draws: on Linux benchmarks/skip_all_draws.cpp
preloaded (every glDrawArrays dropped; a frame is the clear, the copy into the window and the
swap), under Wine benchmarks/skip_d3d9_work.cpp as d3d9.dll beside the .exe (every
DrawPrimitiveUP dropped). With --skip frames they drop the clear and the present as well, as
a card would that draws in no time and hands its frames over without the X protocol; on
Linux --rate R then holds the frames to R a second. Each run ends with the program's note
that the driver did none of the work. Both stand-ins count the frames (swaps, presents).

Where the machine cannot turn the loop that fast, --clock PATH gives the program a
millisecond clock that runs K times slower (--slowdown, default 10): on Linux a library
preloaded beside the stand-in that answers the program's clock_gettime(CLOCK_MONOTONIC), under
Wine a winmm.dll put beside the .exe (override winmm=n,b) whose timeGetTime slows; both read
COARSE_CLOCK_SLOWDOWN and COARSE_CLOCK_STEP_US (set to K and 1000 here). The program's frames
then read K times shorter, its run takes S / K seconds of its clock (S of real time), and
the frames reach the X server at the real rate, which is printed beside the figure.

One run of S seconds (default 60), then it prints:
  - the figure of the result line, and the frames per second of real time by the stand-in's
    count;
  - the title changes the X server reported for the benchmark window (PropertyNotify of
    WM_NAME and _NET_WM_NAME, read by a client of this script) against the frames, the window
    manager's answers (_NET_WM_VISIBLE_NAME) and how long after the run it went on answering
    (its backlog, waited for up to 120 s), this script's own lag behind the server, and the
    processor time the X server and window manager took;
  - resident memory (VmRSS) of the program (under Wine: its Wine process), the X server, the
    window manager (and the Wine server) at the start of the run, in its middle and at its
    end, and the largest;
  - how the program ended: a close request (WM_DELETE_WINDOW) to its results dialog;
  - then, after N runs each (default 3), the time from an Escape press (XTEST, to the window
    that has the focus since it opened) and from a WM_DELETE_WINDOW sent to the window,
    5 seconds into a run, to the process's exit.

Every run gets a display of its own (scripts/with-display, openbox), so that a window manager
still catching up with one run's titles does not meet the next; for --windows each also
starts a Wine server there, in one Wine prefix made for the whole call (scripts/with-wine).
The settings file says HideTip = 1. llvmpipe's thread count is pinned (--threads, else
LP_NUM_THREADS, else nproc). BUILD_DIR selects the build folder (default build/ or
build-windows/). Figures only: nothing here passes or fails.
"""

import argparse
import ctypes
import glob
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TITLE = "Grafikkarten-Benchmark | Tessolar"
HINT_OFF = b"HideTip = 1\r\n"
START_TIMEOUT = 90.0
EXIT_TIMEOUT = 30.0
WM_PATIENCE = 120.0  # how long the window manager may take to show a run's final title

# --------------------------------------------------------------------------------------
# Xlib through ctypes: a watcher of property changes, key presses and close requests.

PROPERTY_CHANGE_MASK = 1 << 22
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
CREATE_NOTIFY = 16
PROPERTY_NOTIFY = 28
CLIENT_MESSAGE = 33
NO_EVENT_MASK = 0


class XPropertyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("atom", ctypes.c_ulong), ("time", ctypes.c_ulong), ("state", ctypes.c_int)]


class XCreateWindowEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("override_redirect", ctypes.c_int)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("property", XPropertyEvent),
                ("create", XCreateWindowEvent), ("client", XClientMessageEvent),
                ("pad", ctypes.c_long * 24)]


def load_xlib():
    x = ctypes.CDLL("libX11.so.6")
    x.XInitThreads()
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(XEvent)]
    x.XKeysymToKeycode.restype = ctypes.c_ubyte
    x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_int)]
    return x


XLIB = load_xlib()
# A window gone between its creation and our selecting its events is no error of ours.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
XLIB.XSetErrorHandler(_ERROR_HANDLER)


def open_display():
    display = XLIB.XOpenDisplay(None)
    if not display:
        raise SystemExit("high_rate_soak: cannot open the X display")
    return display


def server_now_ms():
    """The X server's clock (milliseconds of CLOCK_MONOTONIC, as Xvfb stamps its events)."""
    return int(time.clock_gettime(time.CLOCK_MONOTONIC) * 1000) & 0xFFFFFFFF


class PropertyWatcher(threading.Thread):
    """Selects property notices on every top-level window created from now on and counts,
    per window, the changes of the title properties with their server times."""

    NAMES = ("WM_NAME", "_NET_WM_NAME", "_NET_WM_VISIBLE_NAME")

    def __init__(self):
        super().__init__(daemon=True)
        self.display = open_display()
        self.root = XLIB.XDefaultRootWindow(self.display)
        self.atoms = {XLIB.XInternAtom(self.display, n.encode(), 0): n for n in self.NAMES}
        self.changes = {}  # (window, name) -> list of server times (ms)
        self.lag_ms = []   # how long after the server's stamp each notice was read
        self.stop = threading.Event()
        XLIB.XSelectInput(self.display, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        XLIB.XSync(self.display, 0)

    def run(self):
        event = XEvent()
        fd = XLIB.XConnectionNumber(self.display)
        while not self.stop.is_set():
            if XLIB.XPending(self.display) == 0:
                select.select([fd], [], [], 0.1)
                continue
            XLIB.XNextEvent(self.display, ctypes.byref(event))
            if event.type == CREATE_NOTIFY and event.create.parent == self.root:
                XLIB.XSelectInput(self.display, event.create.window, PROPERTY_CHANGE_MASK)
                XLIB.XFlush(self.display)
            elif event.type == PROPERTY_NOTIFY:
                name = self.atoms.get(event.property.atom)
                if name is not None:
                    stamp = event.property.time
                    self.changes.setdefault((event.property.window, name), []).append(stamp)
                    if name == "WM_NAME":
                        self.lag_ms.append((server_now_ms() - stamp) & 0xFFFFFFFF)

    def count(self, window, name):
        return len(self.changes.get((window, name), []))


    def finish(self):
        self.stop.set()
        self.join(5)


def x_window_of():
    """The X window id of the benchmark window whose title begins with the progress."""
    out = subprocess.run(["xdotool", "search", "--name", "^" + re.escape(TITLE) + " - "],
                         capture_output=True, text=True, timeout=10).stdout.split()
    return int(out[-1]) if out else None


def input_focus(display):
    focus = ctypes.c_ulong()
    revert = ctypes.c_int()
    XLIB.XGetInputFocus(display, ctypes.byref(focus), ctypes.byref(revert))
    return focus.value


def window_text(window, name):
    """A text property of the window as xprop reads it from the server, or None."""
    out = subprocess.run(["xprop", "-id", str(window), name], capture_output=True, text=True,
                         timeout=10).stdout
    found = re.search(r'= "(.*)"', out)
    return found.group(1) if found else None


def wait_for_window_manager(window, longest):
    """Seconds until the window manager's visible name of the window is its title again,
    or None when that takes longer than `longest`."""
    start = time.monotonic()
    while time.monotonic() < start + longest:
        if window_text(window, "_NET_WM_VISIBLE_NAME") == window_text(window, "_NET_WM_NAME"):
            return time.monotonic() - start
        time.sleep(0.2)
    return None


def press_escape(window):
    """Presses and releases Escape through XTEST, where the window has the input focus (the
    window manager gives it to the new window; it is asked to when not); returns the
    monotonic time of the press."""
    xtst = ctypes.CDLL("libXtst.so.6")
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                       ctypes.c_ulong]
    display = open_display()
    if input_focus(display) != window:
        subprocess.run(["xdotool", "windowactivate", "--sync", str(window)],
                       capture_output=True, timeout=60)
    keycode = XLIB.XKeysymToKeycode(display, 0xFF1B)  # XK_Escape
    start = time.monotonic()
    xtst.XTestFakeKeyEvent(display, keycode, 1, 0)
    xtst.XTestFakeKeyEvent(display, keycode, 0, 0)
    XLIB.XFlush(display)
    XLIB.XCloseDisplay(display)
    return start


def send_close(window):
    """Sends WM_DELETE_WINDOW to the window, as a window manager does for its close box;
    returns the monotonic time it was sent."""
    display = open_display()
    event = XEvent()
    event.client.type = CLIENT_MESSAGE
    event.client.window = window
    event.client.message_type = XLIB.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = XLIB.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.client.data[1] = 0  # CurrentTime
    start = time.monotonic()
    XLIB.XSendEvent(display, window, 0, NO_EVENT_MASK, ctypes.byref(event))
    XLIB.XFlush(display)
    XLIB.XCloseDisplay(display)
    return start


# --------------------------------------------------------------------------------------
# Processes: resident memory and processor time.

def read_status_kb(pid, field="VmRSS"):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return None


def processes():
    """pid -> (parent pid, command name) of every process."""
    table = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    text = f.read()
                name = text[text.index("(") + 1:text.rindex(")")]
                table[int(entry)] = (int(text.rsplit(")", 1)[1].split()[1]), name)
            except (OSError, ValueError):
                pass
    return table


def display_processes():
    """The X server and window manager of this script's display (children of the
    scripts/with-display this script runs under), and the Wine server of its prefix."""
    table = processes()
    ancestors = set()
    pid = os.getpid()
    while pid > 1 and pid not in ancestors:
        ancestors.add(pid)
        pid = table.get(pid, (0, ""))[0]
    found = {name: pid for pid, (parent, name) in table.items()
             if name in ("Xvfb", "openbox") and parent in ancestors}
    prefix = os.environ.get("WINEPREFIX")
    if prefix:
        for pid, (_, name) in table.items():
            if name.startswith("wineserver"):
                try:
                    with open(f"/proc/{pid}/environ", "rb") as f:
                        if b"WINEPREFIX=" + prefix.encode() + b"\0" in f.read():
                            found["wineserver"] = pid
                except OSError:
                    pass
    return found


class MemorySampler(threading.Thread):
    """VmRSS of the named processes once a second: name -> list of (monotonic time, kB)."""

    def __init__(self, pids):
        super().__init__(daemon=True)
        self.pids = pids
        self.samples = {name: [] for name in pids}
        self.stop = threading.Event()

    def run(self):
        while not self.stop.wait(1.0):
            now = time.monotonic()
            for name, pid in self.pids.items():
                kb = read_status_kb(pid)
                if kb is not None:
                    self.samples[name].append((now, kb))

    def at(self, name, moment):
        """The sample nearest to `moment`."""
        samples = self.samples.get(name) or [(moment, None)]
        return min(samples, key=lambda s: abs(s[0] - moment))[1]

    def finish(self):
        self.stop.set()
        self.join(5)


# --------------------------------------------------------------------------------------
# The program under test, on Linux or under Wine.

class Program:
    def __init__(self, args, tmp):
        self.windows = args.windows
        self.tmp = tmp
        self.skip = args.skip
        build = os.environ.get("BUILD_DIR") or os.path.join(
            ROOT, "build-windows" if self.windows else "build")
        self.env = dict(os.environ, LP_NUM_THREADS=str(args.threads))
        self.slowdown = args.slowdown if args.clock else 1
        if args.clock:
            self.env.update(COARSE_CLOCK_SLOWDOWN=str(args.slowdown), COARSE_CLOCK_STEP_US="1000")
        if self.windows:
            folder = os.path.join(tmp, "program")
            os.makedirs(folder)
            self.binary = shutil.copy(os.path.join(build, "grafikkarten-benchmark.exe"), folder)
            shutil.copy(os.path.join(build, "benchmarks", "skip_d3d9_work", "d3d9.dll"), folder)
            overrides = [os.environ.get("WINEDLLOVERRIDES"), "d3d9=n,b"]
            if args.clock:
                shutil.copy(args.clock, os.path.join(folder, "winmm.dll"))
                overrides.append("winmm=n,b")
            self.env["WINEDLLOVERRIDES"] = ";".join(filter(None, overrides))
            self.env["SKIP_D3D9_WORK"] = self.skip
            self.count_file = os.path.join(tmp, "count.txt")
            self.env["SKIP_D3D9_WORK_COUNT"] = "Z:" + self.count_file.replace("/", "\\")
            settings = glob.glob(os.path.join(os.environ["WINEPREFIX"], "drive_c", "users",
                                              "*", "AppData", "Roaming"))
            settings = [s for s in settings if os.sep + "Public" + os.sep not in s]
            self.settings = os.path.join(settings[0], "Zendravo", "Kerbo.ini")
        else:
            self.binary = os.path.join(build, "grafikkarten-benchmark")
            self.count_file = os.path.join(tmp, "count.txt")
            self.env["LD_PRELOAD"] = " ".join(
                [os.path.join(build, "benchmarks", "libskip_all_draws.so")] +
                ([os.path.abspath(args.clock)] if args.clock else []))
            self.env["SKIP_ALL_DRAWS"] = self.skip
            if args.rate:
                self.env["SKIP_ALL_DRAWS_RATE"] = str(args.rate)
            self.env["SKIP_ALL_DRAWS_COUNT"] = self.count_file
            for name in ("home", "config", "runtime"):
                os.makedirs(os.path.join(tmp, name), mode=0o700, exist_ok=True)
            self.env.update(HOME=os.path.join(tmp, "home"),
                            XDG_CONFIG_HOME=os.path.join(tmp, "config"),
                            XDG_RUNTIME_DIR=os.path.join(tmp, "runtime"))
            self.settings = os.path.join(tmp, "config", "Zendravo", "Kerbo.ini")
        for path in [self.binary] + ([] if self.windows else self.env["LD_PRELOAD"].split()):
            if not os.path.isfile(path):
                raise SystemExit(f"high_rate_soak: not built: {path}")

    def start(self, seconds):
        """A run of `seconds` of real time (of the program's clock when that is slowed)."""
        os.makedirs(os.path.dirname(self.settings), exist_ok=True)
        with open(self.settings, "wb") as f:
            f.write(HINT_OFF)
        if os.path.exists(self.count_file):
            os.remove(self.count_file)
        self.out = os.path.join(self.tmp, "stdout.txt")
        self.err = os.path.join(self.tmp, "stderr.txt")
        command = ([os.environ["WINE"]] if self.windows else []) + [self.binary, str(seconds)]
        with open(self.out, "wb") as out, open(self.err, "wb") as err:
            self.proc = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL,
                                         stdout=out, stderr=err,
                                         cwd=os.path.dirname(self.binary))
        return self.proc

    @property
    def name(self):
        """The process's command name (under Wine: the .exe's, cut short by the system)."""
        try:
            with open(f"/proc/{self.proc.pid}/comm") as f:
                return f.read().strip()
        except OSError:
            return "?"

    def text(self, path):
        with open(path, "rb") as f:
            return f.read().decode("utf-8", errors="replace").replace("\r", "")

    def frames_shown(self):
        try:
            with open(self.count_file) as f:
                return int(f.read().split()[1])
        except (OSError, IndexError, ValueError):
            return None

    def wait_for_run(self):
        """The X window of the benchmark window once its title shows the progress."""
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise SystemExit("high_rate_soak: the program ended before its run:\n" +
                                 self.text(self.err))
            window = x_window_of()
            if window:
                return window
            time.sleep(0.02)
        raise SystemExit("high_rate_soak: no progress title within "
                         f"{START_TIMEOUT:.0f} s:\n" + self.text(self.err))

    def end(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def result_line(text):
    """(figure, spread) of the first result line, as printed ("Lauf 1 : 2345,67 ( ± 8,90 )")."""
    found = re.search(r"Lauf 1 : ([0-9]+),([0-9]+) \( \S+ ([0-9]+),([0-9]+) \)", text)
    if not found:
        return None
    a, b, c, d = found.groups()
    return float(f"{a}.{b}"), float(f"{c}.{d}")


def close_results(program, bench_window):
    """A close request to the results dialog (the newest window titled exactly like the
    program that is not the benchmark window), sent straight to it as a window manager would
    for its close box; returns how the program ended."""
    start = time.monotonic()
    while program.proc.poll() is None and time.monotonic() < start + EXIT_TIMEOUT:
        out = subprocess.run(["xdotool", "search", "--name", "^" + re.escape(TITLE) + "$"],
                             capture_output=True, text=True, timeout=10).stdout.split()
        dialogs = [int(w) for w in out if int(w) != bench_window]
        if dialogs:
            send_close(max(dialogs))
            try:
                program.proc.wait(2.0)
            except subprocess.TimeoutExpired:
                pass
        else:
            time.sleep(0.1)
    ended = program.proc.poll() is not None
    program.end()
    if not ended:
        return f"killed: still running {EXIT_TIMEOUT:.0f} s after its result line"
    return (f"ended with exit code {program.proc.returncode}, "
            f"{time.monotonic() - start:.1f} s after its result line")


# --------------------------------------------------------------------------------------

def soak(program, seconds):
    watcher = PropertyWatcher()
    watcher.start()
    program.start(seconds // program.slowdown)
    window = program.wait_for_run()
    run_start = time.monotonic()
    process_name = program.name
    helpers = display_processes()
    sampler = MemorySampler(dict(program=program.proc.pid, **helpers))
    sampler.start()
    cpu_before = {name: cpu_seconds(pid) for name, pid in helpers.items()}
    deadline = run_start + seconds + START_TIMEOUT
    figures = None
    while figures is None and time.monotonic() < deadline and program.proc.poll() is None:
        time.sleep(0.2)
        figures = result_line(program.text(program.out))
    run_end = time.monotonic()
    cpu_after = {name: cpu_seconds(pid) for name, pid in helpers.items()}
    caught_up = wait_for_window_manager(window, WM_PATIENCE)
    sampler.finish()
    watcher.finish()
    ending = close_results(program, window)

    print(f"run: {seconds} s, window 0x{window:x}; the program's stderr about the run:")
    for line in program.text(program.err).splitlines():
        if "Lauf 1" in line:
            print("   ", line)
    frames = program.frames_shown()
    if figures:
        print(f"figure: {figures[0]:.2f} fps (+- {figures[1]:.2f}) by the result line")
    else:
        print("figure: none (no result line)")
    if frames:
        print(f"frames: {frames}, {frames / seconds:.0f} per second of real time")
    names = {n: watcher.count(window, n) for n in PropertyWatcher.NAMES}
    print(f"title changes the X server reported: WM_NAME {names['WM_NAME']}, _NET_WM_NAME "
          f"{names['_NET_WM_NAME']}" + (f"; per frame {names['WM_NAME'] / frames:.4f} and "
                                        f"{names['_NET_WM_NAME'] / frames:.4f}" if frames else ""))
    titles = watcher.changes.get((window, "WM_NAME"), [])
    answers = watcher.changes.get((window, "_NET_WM_VISIBLE_NAME"), [])
    if titles and answers:
        # Server times, modulo 2^32 ms: read as a signed difference.
        last = ((answers[-1] - titles[-1] + 2**31) & 0xFFFFFFFF) - 2**31
        last = (f"the last {last / 1000:.3f} s after the run's last title change" if last >= 0
                else f"the last {-last / 1000:.1f} s before the run's last title change")
    else:
        last = "none"
    print(f"window manager's answers (_NET_WM_VISIBLE_NAME): {names['_NET_WM_VISIBLE_NAME']}, "
          f"{last}; it showed the final title " +
          (f"{caught_up:.1f} s after the run" if caught_up is not None
           else f"not within {WM_PATIENCE:.0f} s after the run"))
    lag = sorted(watcher.lag_ms)
    if lag:
        print(f"this script read the title notices {lag[len(lag) // 2]} ms (median), "
              f"{lag[int(len(lag) * 0.99)]} ms (99th percentile), {lag[-1]} ms (most) "
              "after the server stamped them")
    span = run_end - run_start
    for name in helpers:
        used = (cpu_after[name] or 0) - (cpu_before[name] or 0)
        print(f"processor time of {name} during the run: {used:.1f} s of {span:.1f} s "
              f"({100 * used / span:.0f} % of one core)")
    print("resident memory (VmRSS, kB) at the run's start, middle, end; the largest:")
    for name in sampler.samples:
        values = [kb for _, kb in sampler.samples[name] if kb]
        label = f"program ({process_name})" if name == "program" else name
        print(f"    {label:32s} {sampler.at(name, run_start + 1)} "
              f"{sampler.at(name, run_start + seconds / 2)} "
              f"{sampler.at(name, run_start + seconds - 1)}; {max(values) if values else None}")
    print(f"the program: {ending}")


def latency(program, how, settle):
    """Seconds from Escape or WM_DELETE_WINDOW, `settle` seconds into a long run, to the
    process's exit, and its exit code."""
    program.start(3600)
    window = program.wait_for_run()
    time.sleep(settle)
    start = press_escape(window) if how == "Escape" else send_close(window)
    try:
        program.proc.wait(EXIT_TIMEOUT)
        ended = time.monotonic() - start
    except subprocess.TimeoutExpired:
        ended = None
    code = program.proc.returncode
    program.end()
    return ended, code


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--latency-runs", type=int, default=3)
    parser.add_argument("--threads", type=int,
                        default=int(os.environ.get("LP_NUM_THREADS") or os.cpu_count()))
    parser.add_argument("--skip", choices=("draws", "frames"), default="draws")
    parser.add_argument("--rate", type=int, default=0)
    parser.add_argument("--clock")
    parser.add_argument("--slowdown", type=int, default=10)
    parser.add_argument("--one", choices=("soak", "Escape", "WM_DELETE_WINDOW"),
                        help=argparse.SUPPRESS)  # one run, on the display it was given
    args = parser.parse_args()
    if args.clock:
        args.clock = os.path.abspath(args.clock)
        if args.seconds % args.slowdown:
            parser.error("--seconds must be a multiple of --slowdown")
    if args.rate and (args.windows or args.skip != "frames"):
        parser.error("--rate goes with --skip frames on Linux")
    return args


def run_one(args):
    """One run on the display (and Wine server) this process was started with."""
    tmp = tempfile.mkdtemp(prefix="high-rate-soak-")
    try:
        program = Program(args, tmp)
        if args.one == "soak":
            soak(program, args.seconds)
        else:
            ended, code = latency(program, args.one, settle=5.0)
            print(f"{ended * 1000:.0f} ms (exit code {code})" if ended is not None
                  else f"no exit within {EXIT_TIMEOUT:.0f} s")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    args = parse_arguments()
    if args.one:
        run_one(args)
        return
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    print(f"high_rate_soak: {'Windows program under Wine' if args.windows else 'Linux program'}"
          f", driver skipping {args.skip}{f' at {args.rate} frames a second' if args.rate else ''}"
          f"{f', clock slowed {args.slowdown} times' if args.clock else ''}; LP_NUM_THREADS="
          f"{args.threads}; {os.cpu_count()} processors; load {load}", flush=True)
    prefix = tempfile.mkdtemp(prefix="high-rate-soak-wine-") if args.windows else None
    try:
        def one(kind):
            command = [os.path.join(ROOT, "scripts", "with-display")]
            if prefix:
                command += [os.path.join(ROOT, "scripts", "with-wine"), "--prefix", prefix]
            command += [sys.executable, os.path.abspath(__file__), "--one", kind] + sys.argv[1:]
            done = subprocess.run(command, stdout=subprocess.PIPE, text=True)
            return done.stdout.strip() or f"(no output, exit code {done.returncode})"

        print(one("soak"), flush=True)
        for kind in ("Escape", "WM_DELETE_WINDOW"):
            times = [one(kind) for _ in range(args.latency_runs)]
            print(f"{kind} to the process's exit, 5 s into a run: {', '.join(times)}", flush=True)
    finally:
        if prefix:
            shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    main()
