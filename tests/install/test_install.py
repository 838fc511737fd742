#!/usr/bin/env python3
"""The install rules: `cmake --install` into a temporary prefix puts the program, its
manual page, menu entry, icons and AppStream data where a desktop finds them, and nothing
that only a Debian package carries (copyright, changelog.Debian, lintian overrides); the
desktop files pass their validators, the AppStream release is the version and date of
debian/changelog, and the manual pages, English in man1 and German in de/man1, carry that
version and date, render without warnings or hyphenated line ends, put two spaces after each
sentence and have the same sections and items.

    python3 tests/install/test_install.py --build build
"""

import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from xml.etree import ElementTree

APP_ID = "de.tessolar.GrafikkartenBenchmark"
ICON_SIZES = (16, 32, 48, 64, 128, 256)
BUILD = None
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MONTHS = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
MONTHS_EN = ("January February March April May June July August September October November "
             "December").split()
MONTHS_DE = ("Januar Februar März April Mai Juni Juli August September Oktober November "
             "Dezember").split()
# The installed manual pages: (language, folder below share/man, month names, headings).
MANUAL_PAGES = (
    ("en", "man1", MONTHS_EN,
     ("SYNOPSIS", "OPTIONS", "RESULTS", "FILES", "ENVIRONMENT", "NOTES ON THE FIGURES",
      "EXIT STATUS")),
    ("de", os.path.join("de", "man1"), MONTHS_DE,
     ("ÜBERSICHT", "OPTIONEN", "ERGEBNIS", "DATEIEN", "UMGEBUNG",
      "ANMERKUNGEN ZU DEN MESSWERTEN", "RÜCKGABEWERT")),
)


def changelog_release():
    """(version, YYYY-MM-DD) of the program in debian/changelog: the upstream part of the
    top entry's version (0.1 of 0.1-2) and the date of the oldest entry of that upstream
    version, the one that released it."""
    with open(os.path.join(SOURCE, "debian", "changelog"), encoding="utf-8") as f:
        text = f.read()
    entries = re.findall(r"(?m)^[a-z0-9][a-z0-9.+-]* \(([0-9.]+)(?:-[^)]*)?\) [^\n]*\n"
                         r"(?:.*\n)*?^ -- .*  \w{3}, (\d{1,2}) (\w{3}) (\d{4}) ", text)
    version = entries[0][0]
    _, day, month, year = [e for e in entries if e[0] == version][-1]
    return version, f"{year}-{MONTHS.index(month) + 1:02d}-{int(day):02d}"


def broken_line_ends(text):
    """Lines of rendered text whose last word is broken by hyphenation: ending in a
    hyphenation sign (U+2010, a soft hyphen) or in a hyphen after a letter where the next
    line goes on in lower case (a word written with a hyphen, "Qt-Optionen", goes on with
    a capital)."""
    lines = text.splitlines()
    broken = []
    for i, line in enumerate(lines):
        stripped = line.rstrip()
        following = lines[i + 1].lstrip() if i + 1 < len(lines) else ""
        if stripped.endswith(("\u2010", "\u00ad")):
            broken.append(stripped)
        elif re.search(r"[^\W\d_]-$", stripped) and following[:1].islower():
            broken.append(stripped)
    return broken


def sentence_spacing_faults(text):
    """Places in rendered text where a sentence ends and the next begins after one space
    (the source goes on on the same line), or where a full stop inside a sentence is
    followed by two (an abbreviation or a quotation ending a source line without \\&). A
    full stop followed by a closing quotation mark and one space ends a quoted text, not
    the sentence: „anzeigen.“ stellt."""
    single = re.findall(r"\w[.!?][)\]\"'”’]* [A-ZÄÖÜ]\S*", text)
    double = re.findall(r"\w[.][)\]\"'”’“]*  [a-zäöüß(]\S*", text)
    return single + double


def render_manual_page(page, width):
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH=str(width))
    return subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page],
                          capture_output=True, text=True, timeout=60, env=env)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG")
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def desktop_entry(path):
    """The [Desktop Entry] group as a dict (localised keys as they stand)."""
    entry, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                entry[key] = value
    return entry


class InstallTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="install-test-")
        res = subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix],
                             capture_output=True, text=True, timeout=120)
        if res.returncode != 0:
            raise AssertionError(f"cmake --install failed:\n{res.stdout}\n{res.stderr}")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_installs_exactly_the_program_and_its_desktop_files(self):
        found = sorted(os.path.relpath(os.path.join(d, f), self.prefix)
                       for d, _, files in os.walk(self.prefix) for f in files)
        want = sorted(["bin/grafikkarten-benchmark",
                       "share/man/man1/grafikkarten-benchmark.1",
                       "share/man/de/man1/grafikkarten-benchmark.1",
                       f"share/applications/{APP_ID}.desktop",
                       f"share/metainfo/{APP_ID}.metainfo.xml",
                       f"share/icons/hicolor/scalable/apps/{APP_ID}.svg"]
                      + [f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png"
                         for n in ICON_SIZES])
        self.assertEqual(found, want)
        self.assertTrue(os.access(self.path("bin", "grafikkarten-benchmark"), os.X_OK))
        for n in ICON_SIZES:
            icon = self.path("share", "icons", "hicolor", f"{n}x{n}", "apps", APP_ID + ".png")
            self.assertEqual(png_size(icon), (n, n), icon)

    def test_nothing_only_a_debian_package_carries(self):
        for d, _, files in os.walk(self.prefix):
            rel = os.path.relpath(d, self.prefix)
            with self.subTest(folder=rel):
                self.assertNotRegex(rel, r"(^|/)(lintian|doc)(/|$)")
                self.assertFalse({"copyright", "changelog.Debian", "changelog.Debian.gz"}
                                 & set(files), files)

    def test_menu_entry_names_the_installed_program_and_icon_in_two_languages(self):
        entry = desktop_entry(self.path("share", "applications", APP_ID + ".desktop"))
        self.assertEqual(entry["Name"], "Grafikkarten-Benchmark")
        self.assertEqual(entry["Exec"].split()[0], "grafikkarten-benchmark")
        self.assertEqual(entry["Icon"], APP_ID)
        self.assertTrue(entry["Comment"])
        self.assertTrue(entry["Comment[de]"])
        self.assertNotEqual(entry["Comment"], entry["Comment[de]"])
        self.assertIn("System", entry["Categories"].split(";"))
        # Docks tie a window to its entry by WM_CLASS; the generic name says what it is.
        self.assertEqual(entry["StartupWMClass"], "grafikkarten-benchmark")
        self.assertEqual(entry["GenericName"], "GPU benchmark")
        self.assertEqual(entry["GenericName[de]"], "Grafikkarten-Leistungstest")

    def test_appstream_release_is_the_changelog_entry(self):
        with open(self.path("share", "metainfo", APP_ID + ".metainfo.xml"),
                  encoding="utf-8") as f:
            metainfo = f.read()
        version, date = changelog_release()
        self.assertRegex(metainfo, rf'<release version="{re.escape(version)}" date="{date}">')
        self.assertIn("<project_license>GPL-3.0-or-later</project_license>", metainfo)
        res = subprocess.run([os.path.join(BUILD, "grafikkarten-benchmark"), "--version"],
                             capture_output=True, text=True, timeout=30)
        self.assertEqual(res.stdout, f"Grafikkarten-Benchmark {version}\n")

    def test_appstream_descriptions_have_a_german_paragraph_for_each_english_one(self):
        # A translation with fewer paragraphs than the original is dropped whole when a
        # catalogue is composed (appstreamcli compose), and German users get the English text.
        root = ElementTree.parse(self.path("share", "metainfo", APP_ID + ".metainfo.xml"))
        lang = "{http://www.w3.org/XML/1998/namespace}lang"
        descriptions = root.findall(".//description")
        self.assertEqual(len(descriptions), 2)  # the program's and its release's
        for index, description in enumerate(descriptions):
            with self.subTest(description=index):
                langs = [p.get(lang) for p in description.findall("p")]
                self.assertTrue(langs)
                self.assertEqual(langs, [None, "de"] * (len(langs) // 2), langs)

    def test_composed_catalogue_keeps_the_german_description(self):
        if not os.path.exists("/usr/libexec/appstreamcli-compose"):
            self.skipTest("appstreamcli compose needs the package appstream-compose")
        with tempfile.TemporaryDirectory(prefix="compose-test-") as result:
            res = subprocess.run(["appstreamcli", "compose", "--no-net", "--origin", "test",
                                  f"--result-root={result}", "--prefix=/",
                                  self.prefix],
                                 capture_output=True, text=True, timeout=120)
            self.assertEqual(res.returncode, 0, res.stdout + res.stderr)
            catalogue = os.path.join(result, "share", "swcatalog", "xml", "test.xml.gz")
            with gzip.open(catalogue, "rt", encoding="utf-8") as f:
                component = ElementTree.parse(f).find("component")
        self.assertIsNotNone(component)
        lang = "{http://www.w3.org/XML/1998/namespace}lang"
        german = [d for d in component.findall("description") if d.get(lang) == "de"]
        self.assertEqual(len(german), 1)
        self.assertIn("Füllraten-Benchmark", "".join(german[0].itertext()))

    def test_validators_pass(self):
        desktop = self.path("share", "applications", APP_ID + ".desktop")
        metainfo = self.path("share", "metainfo", APP_ID + ".metainfo.xml")
        for command in (["desktop-file-validate", desktop],
                        ["appstreamcli", "validate", "--no-net", "--explain", metainfo]):
            with self.subTest(validator=command[0]):
                res = subprocess.run(command, capture_output=True, text=True, timeout=120)
                self.assertEqual(res.returncode, 0, f"{' '.join(command)}:\n{res.stdout}"
                                                    f"{res.stderr}")
                self.assertNotIn("error", (res.stdout + res.stderr).lower())

    def manual_page(self, folder):
        return self.path("share", "man", folder, "grafikkarten-benchmark.1")

    def test_manual_pages_render_without_warnings(self):
        version, date = changelog_release()
        year, month = date[:4], int(date[5:7])
        for lang, folder, months, headings in MANUAL_PAGES:
            with self.subTest(lang=lang):
                page = self.manual_page(folder)
                with open(page, encoding="utf-8") as f:
                    source = f.read()
                self.assertNotIn("@", source, "a placeholder was left unconfigured")
                res = render_manual_page(page, 80)
                self.assertEqual((res.returncode, res.stderr), (0, ""))
                for heading in headings:
                    self.assertRegex(res.stdout, rf"(?m)^{heading}$")
                for name in ("HOME", "XDG_CONFIG_HOME", "DISPLAY", "WAYLAND_DISPLAY",
                             "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "QT_SCALE_FACTOR",
                             "DRI_PRIME", "--help", "--version"):
                    self.assertTrue(re.search(rf"(?m)^       ([\w-]+, )*{name}(,| |$)",
                                              res.stdout), name)
                for code in ("0", "2", "3"):
                    self.assertTrue(re.search(rf"(?m)^       {code}      \S", res.stdout), code)
                # The result line as printed, with its leading blank; a shell keeps '$1E'
                # whole.
                self.assertIn("\n\\ Lauf 2 : 9,78 ( \\(+- 0,41 )\n", source)
                self.assertNotRegex(res.stdout, r"(?<!')\$1E")
                for line in res.stdout.splitlines():
                    self.assertLessEqual(len(line), 80, line)
                # The footer: the program's version and the month of its release.
                footer = res.stdout.rstrip().splitlines()[-1]
                self.assertRegex(footer, rf"^Grafikkarten-Benchmark {re.escape(version)} +"
                                         rf"{months[month - 1]} {year} ")

    def test_manual_pages_have_no_hyphenated_line_ends(self):
        for lang, folder, _, _ in MANUAL_PAGES:
            for width in (72, 80):
                with self.subTest(lang=lang, width=width):
                    res = render_manual_page(self.manual_page(folder), width)
                    self.assertEqual(res.returncode, 0, res.stderr)
                    self.assertEqual(broken_line_ends(res.stdout), [])

    def test_manual_pages_put_two_spaces_after_each_sentence(self):
        for lang, folder, _, _ in MANUAL_PAGES:
            for width in (72, 80):
                with self.subTest(lang=lang, width=width):
                    res = render_manual_page(self.manual_page(folder), width)
                    self.assertEqual(res.returncode, 0, res.stderr)
                    self.assertEqual(sentence_spacing_faults(res.stdout), [])

    def test_manual_pages_have_the_same_sections_and_items(self):
        # A translation that lost or gained a section, an option, a variable or a note.
        def outline(folder):
            with open(self.manual_page(folder), encoding="utf-8") as f:
                source = f.read()
            return (re.findall(r"(?m)^\.(SH|TP|IP|RS|RE|EX)\b", source),
                    re.findall(r"(?m)^\.TP\n\.B[RI]? (.*)", source))
        (_, english, _, _), (_, german, _, _) = MANUAL_PAGES
        self.assertEqual(outline(english), outline(german))

    def test_spacing_check_sees_sentences_run_together(self):
        text = ("       Dann öffnet das Programm ein Fenster.  Je Bild wird\n"
                "       das Kästchen „Diese Meldung nicht mehr anzeigen.“ stellt ihn ab\n"
                "       the box “Diese Meldung nicht mehr anzeigen.”  (do not show) turns\n"
                "       gezeichnet. Gemessen wird also der Pixeldurchsatz\n")
        self.assertEqual(sentence_spacing_faults(text),
                         ["t. Gemessen", "n.”  (do"])

    def test_hyphenation_check_sees_broken_words(self):
        text = ("       geteilt durch das Mittel dieser Zeiten.  Bilder nach  dem  let\u2010\n"
                "       zten\n"
                "       Ist er ein Software-\n"
                "       rasterisierer\n"
                "       Optionen von Qt-\n"
                "       Optionen\n")
        self.assertEqual(broken_line_ends(text),
                         ["       geteilt durch das Mittel dieser Zeiten.  Bilder nach  dem  let\u2010",
                          "       Ist er ein Software-"])


if __name__ == "__main__":
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--build", required=True)
    args, rest = parser.parse_known_args()
    BUILD = os.path.abspath(args.build)
    sys.dont_write_bytecode = True
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
