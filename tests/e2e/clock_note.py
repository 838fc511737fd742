"""The note on a coarse millisecond clock, for the end-to-end tests of both programs
(tests/e2e/test_coarse_clock.py, tests/e2e_windows/test_coarse_clock.py): its form and what
it must say against the run's result line.

The tests' stand-in clocks run 10 times slower than the real one and step by 15.625 ms of
their own time, as a default Windows machine's timer steps; the fine clock keeps real time,
so its frames per second are a tenth of the result line's. A driver that carries out 1 draw
of every 100 makes the frames short enough: llvmpipe alone draws 3 to 10 frames a second,
and a clock slowed more than about 15 times would not move within the 250 ms the program
waits for it before its first run.
"""

import re

SLOWDOWN = 10  # the stand-ins' default

RESULT = re.compile(r" Lauf 1 : (?P<fps>\d+,\d\d) \( ± (?P<spread>\d+,\d\d) \)")
NOTE = re.compile(
    r"In Lauf 1 ging die Millisekundenuhr in Schritten von (?P<step>\d+) ms, länger als ein "
    r"Bild im Mittel dauerte \((?P<frame>\d+,\d\d) ms\)\. Die Streuung "
    r"\(± (?P<spread>\d+,\d\d)\) gibt daher die Uhr an, nicht die Grafikkarte\. Mit der feinen "
    r"Uhr des Systems über dieselben Blöcke gemessen beträgt sie ± (?P<fine>\d+,\d\d)\.")


def number(text):
    return float(text.replace(",", "."))


def clock_notes(stderr, prefix):
    """The notes in `stderr` (text) about the millisecond clock, without `prefix`, the
    program's name."""
    return [ln.rstrip("\r")[len(prefix):] for ln in stderr.splitlines()
            if ln.startswith(prefix) and "Millisekundenuhr" in ln]


def check_note(test, notes, result, describe):
    """Checks the one note of a run on the stepped clock against its result line (RESULT):
    a step of 15 or 16 ms, the line's spread and mean frame time repeated, and the fine
    clock's spread below the line's. Returns a line with the figures, for the log."""
    test.assertEqual(len(notes), 1, describe)
    note = NOTE.fullmatch(notes[0])
    test.assertIsNotNone(note, notes[0])
    test.assertIn(note["step"], ("15", "16"), notes[0])
    test.assertEqual(note["spread"], result["spread"], notes[0])
    fps = number(result["fps"])
    test.assertAlmostEqual(number(note["frame"]), 1000 / fps, delta=0.006, msg=notes[0])
    test.assertLess(number(note["fine"]), number(result["spread"]), notes[0])
    # Against their means: the fine clock's frames per second are SLOWDOWN times fewer.
    return (f"step {note['step']} ms, frame {note['frame']} ms; spread ± {result['spread']} "
            f"({100 * number(result['spread']) / fps:.1f} % of the mean), fine clock "
            f"± {note['fine']} ({100 * number(note['fine']) * SLOWDOWN / fps:.1f} %)")
