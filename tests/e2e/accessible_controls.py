"""Prints as JSON the windows of one program as its accessibility interface (AT-SPI) shows
them: for each window its title and its controls in tree order, each with its role, name,
text, place on the screen and whether it has the keyboard focus.

    accessible_controls.py PID

Run by e2e_util.accessible_windows with a Python that has Debian's GObject bindings
(python3-gi, gir1.2-atspi-2.0), inside the D-Bus session the program uses.
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def text_of(accessible, interfaces):
    if "Text" not in interfaces:
        return None
    return Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible))


def control(accessible):
    interfaces = accessible.get_interfaces()
    box = (Atspi.Component.get_extents(accessible, Atspi.CoordType.SCREEN)
           if "Component" in interfaces else None)
    states = accessible.get_state_set()
    return {
        "role": accessible.get_role_name(),
        "name": accessible.get_name(),
        "text": text_of(accessible, interfaces),
        "box": [box.x, box.y, box.width, box.height] if box is not None else None,
        "focused": states.contains(Atspi.StateType.FOCUSED),
        "showing": states.contains(Atspi.StateType.SHOWING),
    }


def descendants(accessible):
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def windows_of(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(i)
        if application is None or application.get_process_id() != pid:
            continue
        for j in range(application.get_child_count()):
            window = application.get_child_at_index(j)
            if window is not None:
                yield {"title": window.get_name(),
                       "controls": [control(c) for c in descendants(window)]}


def main():
    print(json.dumps(list(windows_of(int(sys.argv[1])))))


if __name__ == "__main__":
    main()
