#!/usr/bin/env python3
"""The Windows installer and the portable zip under Wine. As an administrator meets them:
an older build installed silently for all users, the current one installed over it (into the
older one's folder, or moving it to the folder given), the Start-menu shortcut and the entry
under "Apps", the installed program run once, an upgrade and an uninstall that refuse to touch
a running program, the silent uninstall through the entry's own command, and nothing left
behind but the user's settings file. As a user without administrator rights meets them: the
same for the user alone (the user's programs folder, Start menu and HKCU entry). Who gets
which kind, with and without /AllUsers and /CurrentUser; both kinds side by side, each
upgraded and removed on its own. The zip's program run from a folder of its own.

Wine's user is always an administrator. The user without administrator rights is that user
under a restricted token (as_standard_user.cpp, built here with mingw-w64), as Windows runs
an administrator's programs that it did not elevate: the installer's own check then says
"no administrator", as it does for a standard user on Windows.

Run under scripts/with-wine (a fresh prefix) and scripts/with-display:
    test_installer.py --binary build-windows/grafikkarten-benchmark.exe
The packages are made from that .exe by scripts/make-windows-packages, once with the
version of debian/changelog and once with a lower one.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e_windows"))
import wine_util  # noqa: E402  (puts tests/e2e on the path)
import e2e_util  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PRODUCT = "Grafikkarten-Benchmark"
EXE = "grafikkarten-benchmark.exe"
INSTALL_DIR = "C:\\Program Files\\" + PRODUCT
INSTALLED_EXE = INSTALL_DIR + "\\" + EXE
OTHER_DIR = "C:\\Meine Programme\\" + PRODUCT
MACHINE_KEYS = (r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall",
                r"HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall")
USER_KEYS = (r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall",)
STANDARD_USER_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                    "as_standard_user.cpp")
INSTALL_TIMEOUT = 120.0
UNINSTALL_TIMEOUT = 60.0  # the uninstaller goes on in a copy of itself after its start returns
RESULT_LINE = re.compile(r"^\s*Lauf 1 : ", re.M)  # its figures are the end-to-end tests' business


def changelog_version():
    """The program's version: that of the top entry of debian/changelog without its Debian
    revision (0.1-2 gives 0.1)."""
    with open(os.path.join(ROOT, "debian", "changelog"), encoding="utf-8") as f:
        return re.match(r"\S+ \(([0-9]+(?:\.[0-9]+)*)(?:-[^)]*)?\) ", f.readline()).group(1)


def lower_version(version):
    """The version with its last non-zero number one lower: 0.1 gives 0.0."""
    parts = [int(p) for p in version.split(".")]
    last = max(i for i, p in enumerate(parts) if p > 0)
    parts[last] -= 1
    return ".".join(map(str, parts))


def unix_path(windows_path):
    drive, rest = windows_path.split(":\\", 1)
    assert drive.upper() == "C", windows_path
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", *rest.split("\\"))


def windows_path(path):
    """A path's Windows name: on the prefix's drive C: when it lies there, else on Wine's
    drive Z:."""
    drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c")
    path = os.path.abspath(path)
    if path.startswith(drive_c + os.sep):
        return "C:\\" + os.path.relpath(path, drive_c).replace("/", "\\")
    return "Z:" + path.replace("/", "\\")


def user_programs():
    """The current user's programs folder, %LOCALAPPDATA%\\Programs."""
    return windows_path(os.path.join(os.path.dirname(wine_util.appdata()), "Local", "Programs"))


# Built by Packages.setUpClass: runs a command line without administrator rights.
STANDARD_USER = None


def run_windows(command_line, timeout=INSTALL_TIMEOUT, standard_user=False):
    """Runs a Windows command line as it stands (quotes and all, as "Apps" runs an
    uninstall entry's command) through a batch file, and returns its exit code;
    `standard_user`: without administrator rights."""
    if standard_user:
        command_line = f'"{windows_path(STANDARD_USER)}" {command_line}'
    folder = tempfile.mkdtemp(prefix="install-test-")
    try:
        batch = os.path.join(folder, "run.cmd")
        with open(batch, "w", newline="\r\n") as f:
            f.write(f"@{command_line}\nexit /b %errorlevel%\n")
        return subprocess.run([wine_util.wine(), "cmd", "/c", batch], stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, timeout=timeout).returncode
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def install(setup, folder=None, switches=(), standard_user=False):
    """Runs an installer silently with `switches`, into `folder` if given, else into the
    default folder or that of an earlier installation; returns its exit code."""
    command_line = " ".join([f'"{windows_path(setup)}" /S', *switches])
    return run_windows(command_line + (f" /D={folder}" if folder else ""),
                       standard_user=standard_user)


def same_bytes(path, other):
    with open(path, "rb") as f, open(other, "rb") as g:
        return f.read() == g.read()


def registry_keys(key):
    """{subkey name: {value name: str or int}} under `key`, from `reg export` (strings and
    DWORDs only); {} when the key does not exist."""
    folder = tempfile.mkdtemp(prefix="install-test-")
    try:
        path = os.path.join(folder, "export.reg")
        done = subprocess.run([wine_util.wine(), "reg", "export", key, path, "/y"],
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        if done.returncode != 0:
            return {}
        with open(path, encoding="utf-16") as f:
            text = f.read()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    keys, values = {}, None
    for line in text.splitlines():
        if line.startswith("["):
            name = line.strip("[]").rsplit("\\", 1)[1]
            values = keys.setdefault(name, {})
        elif m := re.match(r'"((?:[^"\\]|\\.)*)"=(?:"((?:[^"\\]|\\.)*)"|dword:([0-9a-f]{8}))$',
                           line):
            unescape = lambda s: re.sub(r"\\(.)", r"\1", s)  # noqa: E731
            values[unescape(m[1])] = unescape(m[2]) if m[3] is None else int(m[3], 16)
    keys.pop(key.rsplit("\\", 1)[1], None)
    return keys


def product_entries(keys=MACHINE_KEYS + USER_KEYS):
    """Every uninstall entry under `keys` (by default the machine's, in both registry views,
    and the user's) that names the program."""
    return [values for key in keys for name, values in registry_keys(key).items()
            if name == PRODUCT or values.get("DisplayName") == PRODUCT]


def installations():
    """(kind, version, folder) of every entry that names the program, "machine" for one
    under HKLM, "user" for one under HKCU, sorted."""
    return sorted((kind, e.get("DisplayVersion"), e.get("InstallLocation"))
                  for kind, keys in (("machine", MACHINE_KEYS), ("user", USER_KEYS))
                  for e in product_entries(keys))


def version_resource(path, key="ProductVersion"):
    """The string `key` of a PE file's version resource, or None."""
    with open(path, "rb") as f:
        data = f.read()
    at = data.find(f"{key}\0".encode("utf-16-le"))
    if at < 0:
        return None
    at += len(f"{key}\0") * 2
    while data[at:at + 2] == b"\0\0":
        at += 2
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def read_shortcut(path):
    """The target, working folder, description and icon of a .lnk file."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"L\0\0\0", "not a shell link"
    flags = struct.unpack_from("<I", data, 20)[0]
    at, link = 76, {}
    if flags & 0x1:  # an item-ID list
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & 0x2:  # link information with the local path
        size, _, _, _, base = struct.unpack_from("<5I", data, at)
        link["target"] = data[at + base:data.index(b"\0", at + base)].decode("cp1252")
        at += size
    unicode = bool(flags & 0x80)
    for bit, name in ((0x4, "description"), (0x8, "relative"), (0x10, "folder"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            at += 2
            size = count * 2 if unicode else count
            raw = data[at:at + size]
            at += size
            link[name] = raw.decode("utf-16-le" if unicode else "cp1252").rstrip("\0")
    return link


def start_menus():
    return [os.path.join(os.environ["WINEPREFIX"], "drive_c", "ProgramData", "Microsoft",
                         "Windows", "Start Menu", "Programs"),
            os.path.join(wine_util.appdata(), "Microsoft", "Windows", "Start Menu", "Programs")]


class Kind:
    """One kind of installation: the entries' keys, the default folder and the Start menu."""

    def __init__(self, name, keys, folder, start_menu):
        self.name, self.keys, self.folder, self.start_menu = name, keys, folder, start_menu
        self.exe = folder + "\\" + EXE
        self.shortcut = os.path.join(start_menu, PRODUCT + ".lnk")


def for_all_users():
    return Kind("machine", MACHINE_KEYS, INSTALL_DIR, start_menus()[0])


def for_the_user():
    return Kind("user", USER_KEYS, user_programs() + "\\" + PRODUCT, start_menus()[1])


def state_of(kind):
    """What a kind's installation is on disk and in the registry: its files with their
    modification times, its entries and whether its shortcut is there."""
    folder = unix_path(kind.folder)
    files = ({n: os.path.getmtime(os.path.join(folder, n)) for n in os.listdir(folder)}
             if os.path.isdir(folder) else None)
    return files, product_entries(kind.keys), os.path.isfile(kind.shortcut)


def remove_everything():
    """Both kinds' entries, folders and shortcuts, whatever a test left."""
    run_windows(" & ".join(f'reg delete "{key}\\{PRODUCT}" /f >nul 2>&1'
                           for key in MACHINE_KEYS[:1] + USER_KEYS))
    for kind in (for_all_users(), for_the_user()):
        shutil.rmtree(unix_path(kind.folder), ignore_errors=True)
        if os.path.exists(kind.shortcut):
            os.remove(kind.shortcut)
    shutil.rmtree(unix_path(OTHER_DIR), ignore_errors=True)


def leftovers():
    """Files and folders of the program in Program Files, the user's programs folder and
    the Start menus."""
    found = []
    roots = [unix_path("C:\\Program Files"), unix_path("C:\\Program Files (x86)"),
             unix_path(OTHER_DIR.rsplit("\\", 1)[0]), unix_path(user_programs()),
             *start_menus()]
    for root in roots:
        for folder, dirs, files in os.walk(root):
            found += [os.path.join(folder, n) for n in dirs + files
                      if "grafikkarten" in n.lower()]
    return found


def wait_until(condition, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.2)
    return condition()


def run_once(test, exe, settings=wine_util.HINT_OFF):
    """Starts the program with `settings` as the settings file and waits until one run of
    one second has finished; returns it and its results dialog for `leave`."""
    app = wine_util.WineApp(exe, [1], settings=settings)
    test.addCleanup(app.close)
    bench = wine_util.wait_for_framed(test, app)
    dialog = wine_util.wait_for_framed(test, app, timeout=wine_util.RUN_TIMEOUT,
                                       exclude=(bench,))
    return app, dialog


def leave(test, app, dialog):
    """Escape in the results dialog ends the program with exit code 0, the run's line on its
    standard output."""
    wine_util.key(dialog, "Escape")
    test.assertEqual(app.wait_exit(wine_util.EXIT_TIMEOUT), 0, app.describe())
    test.assertRegex(app.stdout(), RESULT_LINE, app.describe())


class Packages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        global STANDARD_USER
        cls.folder = tempfile.mkdtemp(prefix="windows-packages-")
        cls.version = changelog_version()
        cls.old_version = lower_version(cls.version)
        # The older build's program differs in its bytes (data behind the image, which
        # Windows does not load), so the upgrade must be seen to replace it.
        cls.old_exe = os.path.join(cls.folder, "old", "grafikkarten-benchmark.exe")
        os.makedirs(os.path.dirname(cls.old_exe))
        with open(e2e_util.BINARY, "rb") as f, open(cls.old_exe, "wb") as old:
            old.write(f.read() + b"\0an older build\0")
        make = os.path.join(ROOT, "scripts", "make-windows-packages")
        subprocess.run([make, "--version", cls.old_version, cls.old_exe,
                        os.path.join(cls.folder, "old")], check=True)
        subprocess.run([make, e2e_util.BINARY, cls.folder], check=True)
        name = f"grafikkarten-benchmark-{cls.version}"
        cls.setup = os.path.join(cls.folder, f"{name}-setup.exe")
        cls.old_setup = os.path.join(cls.folder, "old", f"grafikkarten-benchmark-"
                                     f"{cls.old_version}-setup.exe")
        cls.zip = os.path.join(cls.folder, f"{name}-portable.zip")
        STANDARD_USER = os.path.join(cls.folder, "as_standard_user.exe")
        subprocess.run(["x86_64-w64-mingw32-g++-posix", "-std=c++20", "-O2", "-Wall",
                        "-Wextra", "-Werror", "-static", "-o", STANDARD_USER,
                        STANDARD_USER_SOURCE], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def setUp(self):
        # Each test starts from nothing installed, also after one that failed halfway.
        self.addCleanup(remove_everything)

    def test_upgrade_run_and_uninstall(self):
        self.assertEqual(version_resource(self.setup), self.version)
        # The copyright sign as Explorer's file properties show it, for the installer and the
        # program alike (each resource is compiled from a file of its own encoding).
        copyright_line = "\u00a9 2026 Die Entwickler des Grafikkarten-Benchmarks; GPL-3.0-or-later"
        for path in (self.setup, e2e_util.BINARY):
            self.assertEqual(version_resource(path, "LegalCopyright"), copyright_line, path)
        self.assertEqual(install(self.old_setup), 0)
        self.assertEqual([e["DisplayVersion"] for e in product_entries()], [self.old_version])

        self.assertEqual(install(self.setup), 0)
        entries = product_entries()
        self.assertEqual(len(entries), 1, f"one entry for both versions: {entries}")
        entry = entries[0]
        self.check_installation(for_all_users(), entry)

        settings = b"; Kommentar\r\nHideTip = 1\r\n"
        app, dialog = run_once(self, INSTALLED_EXE, settings)
        self.check_running_program_is_kept(entry)
        leave(self, app, dialog)

        self.uninstall_and_check_nothing_is_left(entry)
        self.assertEqual(wine_util.read_settings(), settings, "the user's settings file")

    def test_for_the_user_alone_without_administrator_rights(self):
        user = for_the_user()
        settings = b"HideTip = 1\r\n"
        wine_util.write_settings(settings)
        self.assertEqual(install(self.old_setup, standard_user=True), 0)
        self.assertEqual(installations(), [("user", self.old_version, user.folder)])

        # The upgrade goes into the same folder, under the same entry.
        self.assertEqual(install(self.setup, standard_user=True), 0)
        self.assertEqual(installations(), [("user", self.version, user.folder)])
        entry = product_entries(user.keys)[0]
        self.check_installation(user, entry)
        self.assertFalse(os.path.exists(for_all_users().shortcut))

        self.uninstall_and_check_nothing_is_left(entry, standard_user=True)
        self.assertEqual(wine_util.read_settings(), settings, "the user's settings file")

    def test_who_installs_which_kind(self):
        user = for_the_user()
        # (case, without administrator rights, switches, installed before by an
        #  administrator with these switches, exit code, installations afterwards)
        cases = [
            ("no administrator, /AllUsers: refused", True, ["/AllUsers"], None, 2, []),
            ("no administrator, /CurrentUser", True, ["/CurrentUser"], None, 0,
             [("user", self.version, user.folder)]),
            ("administrator, /CurrentUser", False, ["/CurrentUser"], None, 0,
             [("user", self.version, user.folder)]),
            ("both switches: refused", False, ["/AllUsers", "/CurrentUser"], None, 2, []),
            ("administrator, no switch, over the own installation: upgraded where it is",
             False, [], ["/CurrentUser"], 0, [("user", self.version, user.folder)]),
            ("administrator, no switch, over one for all users", False, [], ["/AllUsers"], 0,
             [("machine", self.version, INSTALL_DIR)]),
            ("administrator, /AllUsers, beside the own installation", False, ["/AllUsers"],
             ["/CurrentUser"], 0,
             [("machine", self.version, INSTALL_DIR), ("user", self.old_version, user.folder)]),
        ]
        for case, standard_user, switches, before, code, after in cases:
            with self.subTest(case):
                remove_everything()
                if before is not None:
                    self.assertEqual(install(self.old_setup, switches=before), 0)
                self.assertEqual(install(self.setup, switches=switches,
                                         standard_user=standard_user), code)
                self.assertEqual(installations(), after)
                if not after:
                    self.assertEqual(leftovers(), [])

    def test_both_kinds_side_by_side(self):
        machine, user = for_all_users(), for_the_user()
        self.assertEqual(install(self.setup), 0)
        self.assertEqual(install(self.old_setup, standard_user=True), 0)
        self.assertEqual(installations(), [("machine", self.version, machine.folder),
                                           ("user", self.old_version, user.folder)])
        machine_state = state_of(machine)
        self.assertTrue(machine_state[2] and os.path.isfile(user.shortcut), "two shortcuts")

        # Each kind is upgraded on its own, and the two never share a folder.
        self.assertEqual(install(self.setup, standard_user=True), 0)
        self.assertEqual(installations(), [("machine", self.version, machine.folder),
                                           ("user", self.version, user.folder)])
        user_state = state_of(user)
        self.assertEqual(install(self.setup, machine.folder, ["/CurrentUser"]), 2)
        self.assertEqual(install(self.setup, user.folder, ["/AllUsers"]), 2)
        self.assertEqual((state_of(machine), state_of(user)), (machine_state, user_state))

        # Without administrator rights the installation for all users stays (the
        # uninstaller run in place, so that its exit code counts); the user's own goes,
        # and only it.
        machine_entry, user_entry = machine_state[1][0], user_state[1][0]
        self.assertEqual(run_windows(f"{machine_entry['QuietUninstallString']} "
                                     f"_?={machine.folder}", standard_user=True), 2)
        self.assertEqual(run_windows(user_entry["QuietUninstallString"], standard_user=True),
                         0)
        self.assertTrue(wait_until(lambda: state_of(user) == (None, [], False),
                                   UNINSTALL_TIMEOUT), f"left behind: {state_of(user)}")
        self.assertEqual(state_of(machine), machine_state)
        self.uninstall_and_check_nothing_is_left(machine_entry)

    def test_an_upgrade_stays_in_the_older_folder_unless_given_another(self):
        self.assertEqual(install(self.old_setup, OTHER_DIR), 0)
        self.assertEqual(install(self.setup), 0)
        self.assertEqual([(e["DisplayVersion"], e["InstallLocation"]) for e in product_entries()],
                         [(self.version, OTHER_DIR)])
        self.assertTrue(same_bytes(unix_path(OTHER_DIR + "\\grafikkarten-benchmark.exe"),
                                   e2e_util.BINARY))
        # Given another folder, the installation moves there: nothing stays in the old one.
        self.assertEqual(install(self.setup, INSTALL_DIR), 0)
        entries = product_entries()
        self.assertEqual([e["InstallLocation"] for e in entries], [INSTALL_DIR])
        self.assertFalse(os.path.exists(unix_path(OTHER_DIR)))
        self.uninstall_and_check_nothing_is_left(entries[0])

    def uninstall_and_check_nothing_is_left(self, entry, standard_user=False):
        """Runs the entry's silent uninstall command, as "Apps" would, and waits for the
        uninstaller, which goes on in a copy of itself after the command has returned."""
        self.assertEqual(run_windows(entry["QuietUninstallString"], standard_user=standard_user),
                         0)
        self.assertTrue(wait_until(lambda: not product_entries() and not leftovers(),
                                   UNINSTALL_TIMEOUT),
                        f"left behind: {product_entries()} {leftovers()}")

    def check_installation(self, kind, entry):
        self.assertEqual(
            {k: entry.get(k) for k in ("DisplayName", "DisplayVersion", "Publisher",
                                       "DisplayIcon", "InstallLocation", "UninstallString")},
            {"DisplayName": PRODUCT, "DisplayVersion": self.version, "Publisher": "Tessolar",
             "DisplayIcon": kind.exe + ",0", "InstallLocation": kind.folder,
             "UninstallString": f'"{kind.folder}\\uninstall.exe"'})
        self.assertEqual(entry.get("QuietUninstallString"), entry["UninstallString"] + " /S")

        self.assertTrue(same_bytes(unix_path(kind.exe), e2e_util.BINARY),
                        "the upgrade did not replace the program")
        self.assertEqual(version_resource(unix_path(kind.exe)), self.version)
        with open(unix_path(kind.folder + "\\COPYING.txt"), "rb") as f:
            licence = f.read()
        self.assertIn(b"GNU GENERAL PUBLIC LICENSE\r\n", licence)
        self.assertNotIn(b"\n", licence.replace(b"\r\n", b""))
        files = os.listdir(unix_path(kind.folder))
        self.assertCountEqual(files, [EXE, "COPYING.txt", "uninstall.exe"])
        size = sum(os.path.getsize(os.path.join(unix_path(kind.folder), n)) for n in files)
        self.assertAlmostEqual(entry.get("EstimatedSize"), size / 1024, delta=1,
                               msg="EstimatedSize in KiB")

        answer = subprocess.run([wine_util.wine(), kind.exe, "--version"],
                                capture_output=True, timeout=60)
        self.assertEqual(answer.stdout.decode().strip(), f"{PRODUCT} {self.version}")

        self.assertTrue(os.path.isfile(kind.shortcut), f"no shortcut in {kind.start_menu}")
        link = read_shortcut(kind.shortcut)
        self.assertEqual((link.get("target"), link.get("folder"), link.get("icon")),
                         (kind.exe, kind.folder, kind.exe))
        self.assertIn("F\u00fcllrate der Grafikkarte", link.get("description", ""))

    def check_running_program_is_kept(self, entry):
        """While the program runs, neither an upgrade nor the uninstaller (run in place, so
        that its exit code counts) may leave a half installation or a dangling entry."""
        before = state_of(for_all_users())
        self.assertEqual(install(self.setup), 2)
        self.assertEqual(run_windows(f"{entry['QuietUninstallString']} _?={INSTALL_DIR}"), 2)
        self.assertEqual(state_of(for_all_users()), before)
        self.assertEqual(product_entries(), [entry])

    def test_portable_zip_runs_from_a_folder_of_its_own(self):
        folder = unix_path("C:\\Tragbare Programme")
        self.addCleanup(shutil.rmtree, folder, True)
        with zipfile.ZipFile(self.zip) as archive:
            top = f"grafikkarten-benchmark-{self.version}/"
            self.assertCountEqual(archive.namelist(), [
                top, top + "grafikkarten-benchmark.exe", top + "COPYING.txt",
                top + "LIESMICH.txt"])
            archive.extractall(folder)
        with open(os.path.join(folder, top, "LIESMICH.txt"), "rb") as f:
            readme = f.read()
        # As Notepad reads it: UTF-8 with its mark, CR LF.
        self.assertTrue(readme.startswith(b"\xef\xbb\xbf"))
        self.assertNotIn(b"\n", readme.replace(b"\r\n", b""))
        self.assertIn("%APPDATA%\\Zendravo\\Kerbo.ini", readme.decode("utf-8-sig"))

        exe = f"C:\\Tragbare Programme\\{top[:-1]}\\grafikkarten-benchmark.exe"
        leave(self, *run_once(self, exe))


if __name__ == "__main__":
    wine_util.run_tests()
