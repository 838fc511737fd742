#!/usr/bin/env python3
"""scripts/check-house on a small tree of its own: the tree as built passes, and each
fault added to it (a wrong include, a path that climbs, a header in angle brackets, a
broken rooms table, a cycle, a file in no room or of a kind no room holds, text that is not
ASCII without the suffix _cp1252 or as an escape, a platform named in a shared room) fails
with a line that names the file and what is wrong. The real tree is the test house.rules.

    python3 tests/house/test_check_house.py
"""

import contextlib
import importlib.machinery
import importlib.util
import io
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(SOURCE, "scripts", "check-house")

# The rooms table as people read it; the row under "Tests" lies outside the house section
# and must not count.
TABLE = """\
# Working on the fixture

## The house

| room | holds | may include |
|---|---|---|
| **Shared** | | |
| `app/` | flow | seams, ui |
| `ui/` | dialogs | seams |
| `bench/` | run loop | seams |
| `seams/` | interfaces | \u2014 |
| **The program** | | |
| `app/main.cpp` | the entry | app, seams, bench |
| `d3d_device/` | a device | seams |

## Tests

| `bench/` | not a room's row | ui |
"""

TREE = {
    "HACKING.md": TABLE,
    "seams/clock.h": "#pragma once\n#include <cstdint>\nnamespace seams { struct Clock {}; }\n",
    "bench/run_loop.h": '#pragma once\n#include "seams/clock.h"\n#include <vector>\n',
    "bench/run_loop.cpp": '#include "bench/run_loop.h"\n',
    # "windows" as an ordinary word; text as it reads, made code page 1252 by its suffix; a
    # number with digit separators before a literal; ASCII escapes; bytes as numbers.
    "ui/window_titles.h": '#pragma once\n#include "seams/clock.h"\n// The windows\' titles.\n'
                          'auto kClose = "Schlie\u00dfen"_cp1252;\n'
                          'auto kArea = u8R"x(Zeichenfl\u00e4che)x"_cp1252;\n'
                          'auto kLong = "Schlie\u00dfen Sie "\n  "andere Programme"_cp1252;\n'
                          'int kMillion = 1\'000\'000; char kQuote = \'"\';\n'
                          'const char kReset[] = "\\x1B[0m \\\\xE4 \\177";\n'
                          'const unsigned char kUmlauts[] = {0xE4, 0xF6};\n',
    "app/flow.cpp": '#include "ui/window_titles.h"\n#include "seams/clock.h"\n',
    # The entries and the platform's own rooms name their platform.
    "app/main.cpp": '// Wires in the Qt toolkit and the OpenGL device.\n'
                    '#include "bench/run_loop.h"\n#include "seams/clock.h"\n',
    "d3d_device/device.cpp": '// The drawing seam on Direct3D 9.\n#include "seams/clock.h"\n',
    "d3d_device/CMakeLists.txt": "add_room(d3d_device device.cpp)\n",
    # The tests use every room, and their own files by relative paths.
    "tests/fakes/fake_clock.h": '#include "seams/clock.h"\n',
    "tests/unit/flow_test.cpp": '#include "../fakes/fake_clock.h"\n#include <ui/window_titles.h>\n'
                                'const char* kBytes = "Fl\\xE4" "che \u00e4 on Windows";\n',
    "tests/unit/notes.txt": "Fl\u00e4che\n",
    "scripts/notes.cpp": '#include "../ui/anything.h"\n',
}

# (name, files changed from TREE (None removes one), a line the script must print)
FAULTS = [
    ("angle brackets for another room", {"bench/holes.cpp": "#include <ui/window_titles.h>\n"},
     'bench/holes.cpp:1: includes <ui/window_titles.h>: the program\'s headers are included '
     'as "ui/window_titles.h"'),
    ("angle brackets for the own room", {"bench/holes.cpp": "\n#include <bench/run_loop.h>\n"},
     "bench/holes.cpp:2: includes <bench/run_loop.h>"),
    ("a climb through the own room", {"bench/holes.cpp": '#include "bench/../ui/window_titles.h"\n'},
     'bench/holes.cpp:1: includes "bench/../ui/window_titles.h": a path starts at a room'),
    ("a climb from the including file", {"bench/holes.cpp": '#include "../ui/window_titles.h"\n'},
     'bench/holes.cpp:1: includes "../ui/window_titles.h": a path starts at a room'),
    ("angle brackets that climb", {"bench/holes.cpp": "#include <../ui/ui/window_titles.h>\n"},
     "bench/holes.cpp:1: includes <../ui/ui/window_titles.h>: a path starts at a room"),
    ("a dot folder", {"bench/holes.cpp": '#include "./run_loop.h"\n'},
     'bench/holes.cpp:1: includes "./run_loop.h": a path starts at a room'),
    ("a path relative to the including file", {"bench/holes.cpp": '#include "run_loop.h"\n'},
     'bench/holes.cpp:1: includes "run_loop.h", which lies in no room'),
    ("a room the row does not name", {"bench/holes.cpp": '#include "ui/window_titles.h"\n'},
     'bench/holes.cpp:1: includes "ui/window_titles.h": bench may use seams'),
    ("a room only the entry may use", {"app/holes.cpp": '#include "bench/run_loop.h"\n'},
     'app/holes.cpp:1: includes "bench/run_loop.h": app may use seams, ui'),
    ("a room below nothing", {"seams/holes.h": '#include "bench/run_loop.h"\n'},
     'seams/holes.h:1: includes "bench/run_loop.h": seams may use no other room'),
    ("the tests from a room", {"ui/holes.cpp": '#include "tests/fakes/fake_clock.h"\n'},
     'ui/holes.cpp:1: includes "tests/fakes/fake_clock.h", which lies in no room'),
    ("an include cycle", {"bench/a.h": '#include "bench/b.h"\n', "bench/b.h": '#include "bench/a.h"\n'},
     "include cycle: bench/a.h -> bench/b.h -> bench/a.h"),
    ("a folder with no row", {"extra/thing.cpp": "int x;\n"},
     "extra/thing.cpp: lies in no room (give its folder a row in the rooms table, HACKING.md)"),
    ("a file of an unknown kind in a room", {"ui/texts.txt": "Fl\u00e4che\n"},
     "ui/texts.txt: a file of a kind no room holds"),
    *[(f"text that is not ASCII in a .{ending} file", {f"ui/texts.{ending}": f'\n{text}\n'},
       f"ui/texts.{ending}:2: text that is not ASCII in a literal without the suffix _cp1252")
      for ending, text in [("cpp", 'auto kText = "Arbeitsfl\u00e4che";'),
                           ("inl", 'auto kText = "Arbeitsfl\u00e4che";'),
                           ("ipp", 'auto kText = L"Arbeitsfl\u00e4che";'),
                           ("hpp", 'auto kText = u8"Arbeitsfl\u00e4che";'),
                           ("cc", 'auto kText = u"Arbeitsfl\u00e4che";'),
                           ("cxx", 'auto kText = UR"(Arbeitsfl\u00e4che)";'),
                           ("tcc", 'auto kText = R"x(Arbeitsfl\u00e4che)x" "_cp1252";'),
                           ("h", 'auto kText = "Arbeitsfl\u00e4che"_cp1253;')]],
    *[(f"a character literal {text}", {"ui/texts.cpp": f"\nauto kChar = {text};\n"},
       "ui/texts.cpp:2: text that is not ASCII in a character literal")
      for text in ["'\u00e4'", "L'\u00e4'", "u'\u00e4'", "U'\u00e4'", "u8'\u00df'"]],
    *[(f"the escape {escape}", {"bench/texts.cpp": f'\nauto kText = {text};\n'},
       f"bench/texts.cpp:2: the escape {escape} in a literal")
      for escape, text in [("\\xE4", '"Arbeitsfl\\xE4" "che"'),
                           ("\\344", '"Arbeitsfl\\344che"'),
                           ("\\u00E4", '"Arbeitsfl\\u00E4che"_cp1252'),
                           ("\\U000000E4", 'L"Arbeitsfl\\U000000E4che"'),
                           ("\\xFC", "L'\\xFC'"),
                           ("\\x{e4}", 'u8"\\x{e4}"'),
                           ("\\u{e4}", 'U"\\u{e4}"'),
                           ("\\N{LATIN SMALL LETTER A WITH DIAERESIS}",
                            '"\\N{LATIN SMALL LETTER A WITH DIAERESIS}"')]],
    ("a platform named in a shared room", {"bench/holes.cpp": "\n// Draws with Direct3D.\n"},
     "bench/holes.cpp:2: names a platform (Direct3D)"),
    ("a platform named in a literal", {"app/flow.cpp": 'auto kName = "opengl";\n'},
     "app/flow.cpp:1: names a platform (opengl)"),
    ("a platform's header", {"ui/holes.cpp": "#include <X11/Xlib.h>\n#include <windows.h>\n"},
     "ui/holes.cpp:1: names a platform (X11, Xlib)"),
    ("a platform's header in lower case", {"ui/holes.cpp": "#include <windows.h>\n"},
     "ui/holes.cpp:1: names a platform (windows.h)"),
    ("no table", {"HACKING.md": None}, "HACKING.md: missing; it holds the rooms table"),
    ("a table outside its section", {"HACKING.md": TABLE.replace("## The house", "## Rooms")},
     'HACKING.md: no rooms table in its section "The house"'),
    ("a row naming no room", {"HACKING.md": TABLE.replace("| seams, ui |", "| seams, gui |")},
     "HACKING.md:8: app may include gui, which is no room"),
    ("a row naming its own room", {"HACKING.md": TABLE.replace("| seams, ui |", "| seams, app |")},
     "HACKING.md:8: app names its own room"),
    ("a row naming an entry", {"HACKING.md": TABLE.replace("| seams, ui |", "| seams, app/main.cpp |")},
     "HACKING.md:8: app may include main, which is no room"),
    ("rooms that use each other", {"HACKING.md": TABLE.replace("| \u2014 |", "| bench |")},
     "HACKING.md: the rooms use each other: seams -> bench -> seams"),
    ("a second row", {"HACKING.md": TABLE.replace("| **The program**", "| `ui/` | more | seams |\n| **The")},
     "HACKING.md:12: ui has a second row"),
    ("a name that is no room", {"HACKING.md": TABLE.replace("`ui/`", "`Ui`")},
     "HACKING.md:9: `Ui` is neither a room"),
    ("a row that is no row", {"HACKING.md": TABLE.replace("| `ui/` |", "| ui/ |")},
     "HACKING.md:9: a line of the rooms table that is neither a heading nor a row"),
    ("an entry in no room", {"HACKING.md": TABLE.replace("`app/main.cpp`", "`main/main.cpp`")},
     "HACKING.md:13: entry main/main.cpp lies in no room"),
]


def load_script():
    """The script as a module, so that the many cases run without a Python each."""
    loader = importlib.machinery.SourceFileLoader("check_house", SCRIPT)
    spec = importlib.util.spec_from_loader("check_house", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


CHECK_HOUSE = load_script()


def run_on(files, as_program=False):
    """(exit code, printed lines) of check-house on TREE changed by files; as_program: the
    script run as a program, as scripts/test runs it."""
    tree = {**TREE, **files}
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            if text is None:
                continue
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        if as_program:
            done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
            return done.returncode, done.stdout.splitlines()
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            code = CHECK_HOUSE.main([root])
        return code, printed.getvalue().splitlines()


class CheckHouse(unittest.TestCase):
    def test_the_tree_as_built_passes(self):
        self.assertEqual(run_on({}, as_program=True), (0, []))

    def test_a_fault_fails_the_program(self):
        code, lines = run_on({"bench/holes.cpp": "#include <../ui/ui/window_titles.h>\n"},
                             as_program=True)
        self.assertEqual((code, len(lines)), (1, 1))

    def test_each_fault_fails_with_its_line(self):
        for name, files, line in FAULTS:
            with self.subTest(name):
                code, lines = run_on(files)
                self.assertEqual(code, 1)
                self.assertTrue(any(printed.startswith(line) for printed in lines),
                                f"{line!r} not among {lines}")


if __name__ == "__main__":
    unittest.main()
