#!/usr/bin/env python3
"""scripts/check-house on a small tree of its own: the tree as built passes, and each
fault added to it (a wrong include, a path that climbs, a header in angle brackets, a
broken rooms table, a cycle, a file in no room, text that is not ASCII) fails with a line
that names the file and what is wrong. The real tree is the test house.rules.

    python3 tests/house/test_check_house.py
"""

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

## Tests

| `bench/` | not a room's row | ui |
"""

TREE = {
    "HACKING.md": TABLE,
    "seams/clock.h": "#pragma once\n#include <cstdint>\nnamespace seams { struct Clock {}; }\n",
    "bench/run_loop.h": '#pragma once\n#include "seams/clock.h"\n#include <vector>\n',
    "bench/run_loop.cpp": '#include "bench/run_loop.h"\n',
    "ui/window_titles.h": '#pragma once\n#include "seams/clock.h"\n',
    "app/flow.cpp": '#include "ui/window_titles.h"\n#include "seams/clock.h"\n',
    "app/main.cpp": '#include "bench/run_loop.h"\n#include "seams/clock.h"\n',
    # The tests use every room, and their own files by relative paths.
    "tests/fakes/fake_clock.h": '#include "seams/clock.h"\n',
    "tests/unit/flow_test.cpp": '#include "../fakes/fake_clock.h"\n#include <ui/window_titles.h>\n',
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
    ("text that is not ASCII", {"ui/texts.cpp": '\nconst char* kText = "Arbeitsfl\u00e4che";\n'},
     "ui/texts.cpp:2: text in a literal is not ASCII with code page 1252 escapes"),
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


def run_on(files):
    """(exit code, printed lines) of check-house on TREE changed by files."""
    tree = {**TREE, **files}
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            if text is None:
                continue
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
    return done.returncode, done.stdout.splitlines()


class CheckHouse(unittest.TestCase):
    def test_the_tree_as_built_passes(self):
        self.assertEqual(run_on({}), (0, []))

    def test_each_fault_fails_with_its_line(self):
        for name, files, line in FAULTS:
            with self.subTest(name):
                code, lines = run_on(files)
                self.assertEqual(code, 1)
                self.assertTrue(any(printed.startswith(line) for printed in lines),
                                f"{line!r} not among {lines}")


if __name__ == "__main__":
    unittest.main()
