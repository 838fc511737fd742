#!/usr/bin/env python3
"""The Windows installer and the portable zip under Wine, as an administrator meets them:
an older build installed silently, the current one installed over it (into the older one's
folder, or moving it to the folder given), the Start-menu shortcut and the entry under
"Apps", the installed program run once, an upgrade and an uninstall that refuse to touch a
running program, the silent uninstall through the entry's own command, and nothing left
behind but the user's settings file; the zip's program run from a folder of its own.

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
INSTALL_DIR = "C:\\Program Files\\" + PRODUCT
INSTALLED_EXE = INSTALL_DIR + "\\grafikkarten-benchmark.exe"
OTHER_DIR = "C:\\Meine Programme\\" + PRODUCT
UNINSTALL_KEYS = (r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall",
                  r"HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall")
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


def run_windows(command_line, timeout=INSTALL_TIMEOUT):
    """Runs a Windows command line as it stands (quotes and all, as "Apps" runs an
    uninstall entry's command) through a batch file, and returns its exit code."""
    folder = tempfile.mkdtemp(prefix="install-test-")
    try:
        batch = os.path.join(folder, "run.cmd")
        with open(batch, "w", newline="\r\n") as f:
            f.write(f"@{command_line}\nexit /b %errorlevel%\n")
        return subprocess.run([wine_util.wine(), "cmd", "/c", batch], stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, timeout=timeout).returncode
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def install(setup, folder=None):
    """Runs an installer silently, into `folder` if given, else into the default folder or
    that of an earlier installation; returns its exit code."""
    command_line = '"Z:' + os.path.abspath(setup).replace("/", "\\") + '" /S'
    return run_windows(command_line + (f" /D={folder}" if folder else ""))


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


def product_entries():
    """Every uninstall entry, in both registry views, that names the program."""
    return [values for key in UNINSTALL_KEYS for name, values in registry_keys(key).items()
            if name == PRODUCT or values.get("DisplayName") == PRODUCT]


def version_resource(path):
    """The "ProductVersion" string of a PE file's version resource, or None."""
    with open(path, "rb") as f:
        data = f.read()
    at = data.find("ProductVersion\0".encode("utf-16-le"))
    if at < 0:
        return None
    at += len("ProductVersion\0") * 2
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


def leftovers():
    """Files and folders of the program in Program Files and the Start menus."""
    found = []
    roots = [unix_path("C:\\Program Files"), unix_path("C:\\Program Files (x86)"),
             unix_path(OTHER_DIR.rsplit("\\", 1)[0]), *start_menus()]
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

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_upgrade_run_and_uninstall(self):
        self.assertEqual(version_resource(self.setup), self.version)
        self.assertEqual(install(self.old_setup), 0)
        self.assertEqual([e["DisplayVersion"] for e in product_entries()], [self.old_version])

        self.assertEqual(install(self.setup), 0)
        entries = product_entries()
        self.assertEqual(len(entries), 1, f"one entry for both versions: {entries}")
        entry = entries[0]
        self.check_installation(entry)

        settings = b"; Kommentar\r\nHideTip = 1\r\n"
        app, dialog = run_once(self, INSTALLED_EXE, settings)
        self.check_running_program_is_kept(entry)
        leave(self, app, dialog)

        self.uninstall_and_check_nothing_is_left(entry)
        self.assertEqual(wine_util.read_settings(), settings, "the user's settings file")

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

    def uninstall_and_check_nothing_is_left(self, entry):
        """Runs the entry's silent uninstall command, as "Apps" would, and waits for the
        uninstaller, which goes on in a copy of itself after the command has returned."""
        self.assertEqual(run_windows(entry["QuietUninstallString"]), 0)
        self.assertTrue(wait_until(lambda: not product_entries() and not leftovers(),
                                   UNINSTALL_TIMEOUT),
                        f"left behind: {product_entries()} {leftovers()}")

    def check_installation(self, entry):
        self.assertEqual(
            {k: entry.get(k) for k in ("DisplayName", "DisplayVersion", "Publisher",
                                       "DisplayIcon", "InstallLocation", "UninstallString")},
            {"DisplayName": PRODUCT, "DisplayVersion": self.version, "Publisher": "Tessolar",
             "DisplayIcon": INSTALLED_EXE + ",0", "InstallLocation": INSTALL_DIR,
             "UninstallString": f'"{INSTALL_DIR}\\uninstall.exe"'})
        self.assertEqual(entry.get("QuietUninstallString"), entry["UninstallString"] + " /S")

        self.assertTrue(same_bytes(unix_path(INSTALLED_EXE), e2e_util.BINARY),
                        "the upgrade did not replace the program")
        self.assertEqual(version_resource(unix_path(INSTALLED_EXE)), self.version)
        with open(unix_path(INSTALL_DIR + "\\COPYING.txt"), "rb") as f:
            licence = f.read()
        self.assertIn(b"GNU GENERAL PUBLIC LICENSE\r\n", licence)
        self.assertNotIn(b"\n", licence.replace(b"\r\n", b""))
        files = os.listdir(unix_path(INSTALL_DIR))
        self.assertCountEqual(files, ["grafikkarten-benchmark.exe", "COPYING.txt",
                                      "uninstall.exe"])
        size = sum(os.path.getsize(os.path.join(unix_path(INSTALL_DIR), n)) for n in files)
        self.assertAlmostEqual(entry.get("EstimatedSize"), size / 1024, delta=1,
                               msg="EstimatedSize in KiB")

        answer = subprocess.run([wine_util.wine(), INSTALLED_EXE, "--version"],
                                capture_output=True, timeout=60)
        self.assertEqual(answer.stdout.decode().strip(), f"{PRODUCT} {self.version}")

        shortcut = os.path.join(start_menus()[0], PRODUCT + ".lnk")
        self.assertTrue(os.path.isfile(shortcut), "no shortcut in the Start menu of all users")
        link = read_shortcut(shortcut)
        self.assertEqual((link.get("target"), link.get("folder"), link.get("icon")),
                         (INSTALLED_EXE, INSTALL_DIR, INSTALLED_EXE))
        self.assertIn("F\u00fcllrate der Grafikkarte", link.get("description", ""))

    def check_running_program_is_kept(self, entry):
        """While the program runs, neither an upgrade nor the uninstaller (run in place, so
        that its exit code counts) may leave a half installation or a dangling entry."""
        before = {n: os.path.getmtime(os.path.join(unix_path(INSTALL_DIR), n))
                  for n in os.listdir(unix_path(INSTALL_DIR))}
        self.assertEqual(install(self.setup), 2)
        self.assertEqual(run_windows(f"{entry['QuietUninstallString']} _?={INSTALL_DIR}"), 2)
        after = {n: os.path.getmtime(os.path.join(unix_path(INSTALL_DIR), n))
                 for n in os.listdir(unix_path(INSTALL_DIR))}
        self.assertEqual(after, before)
        self.assertEqual(product_entries(), [entry])
        self.assertTrue(os.path.isfile(os.path.join(start_menus()[0], PRODUCT + ".lnk")))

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
