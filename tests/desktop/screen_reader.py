#!/usr/bin/python3
"""Timbrola as a screen reader sees it, through AT-SPI (the accessibility bus
of DBUS_SESSION_BUS_ADDRESS): the tree of the application named Timbrola,
its warning boxes, and its buttons pressed through their action interface.

    screen_reader.py warnings FILE...   read and dismiss one warning box per FILE, in order;
                                        then the dialog with its buttons disabled
    screen_reader.py ready              the dialog ready: buttons enabled, status line blank,
                                        its change from "Preparing Data..." announced; then
                                        press Trumpet

Prints "listening" once it hears the bus, so that the program can be started
after it and none of its announcements is missed. Exits 1 with a message on
the first thing that is not as a screen reader user needs it.
"""
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 30  # seconds for anything to appear
BUTTONS = ["Trumpet", "Oboe", "Clarinet"]


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def children(node):
    found = []
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            found.append(child)
    return found


def descendants(node):
    for child in children(node):
        yield child
        yield from descendants(child)


def spin_until(condition, what):
    """Runs the main loop (delivering events) until condition() gives a value."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        try:
            value = condition()
        except Exception:  # a node that went away while being read
            value = None
        if value:
            return value
        # Wake at least every 50 ms to look again.
        GLib.timeout_add(50, lambda: False)
        context.iteration(True)
    fail("timed out waiting for " + what)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app.name == "Timbrola":
            return app
    return None


def top_windows(role):
    app = application()
    return [w for w in children(app) if w.getRoleName() == role] if app else []


def dialog():
    windows = top_windows("dialog")
    return windows[0] if windows else None


def named(node, role, name):
    for child in descendants(node):
        if child.getRoleName() == role and child.name == name:
            return child
    return None


def press(button):
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail(f"{button.name} has no Press action: {names}")
    action.doAction(names.index("Press"))


def status_line(window):
    lines = [c for c in descendants(window) if c.getRoleName() == "status bar"]
    if len(lines) != 1:
        fail("the dialog has %d status lines" % len(lines))
    return lines[0]


def check_buttons(window, enabled):
    for name in BUTTONS:
        button = named(window, "push button", name)
        if button is None:
            fail("no push button " + name)
        if ("enabled" in states(button)) != enabled:
            fail(f"{name} is {'not ' if enabled else ''}enabled: {sorted(states(button))}")


def warnings(files):
    for name in files:
        text = "Could not create %s." % name

        def saying_it():
            return [box for box in top_windows("alert") if named(box, "label", text)]

        box = spin_until(lambda: (saying_it() or [None])[0], "the warning for " + name)
        if box.name != "Timbrola":
            fail("the warning box is named " + repr(box.name))
        ok = named(box, "push button", "OK")
        if ok is None:
            fail("the warning box has no OK button")
        press(ok)
        # The next box may be up at once: this one is gone when nothing says its text.
        spin_until(lambda: not saying_it(), "the warning for %s to go" % name)
        print("read and dismissed: " + text)
    spin_until(lambda: not top_windows("alert"), "the last warning to go")
    window = spin_until(dialog, "the dialog")
    spin_until(lambda: status_line(window).name == " ", "the status line to clear")
    check_buttons(window, enabled=False)
    print("after the warnings: three disabled buttons")


def ready():
    heard = []

    def on_name_change(event):
        if event.source.getRoleName() == "status bar":
            heard.append(event.source.name)

    pyatspi.Registry.registerEventListener(on_name_change, "object:property-change:accessible-name")
    print("listening", flush=True)
    window = spin_until(dialog, "the dialog")
    if window.name != "Timbrola":
        fail("the dialog is named " + repr(window.name))
    spin_until(lambda: " " in heard, "the status line's change to be announced")
    if status_line(window).name != " ":
        fail("the status line reads " + repr(status_line(window).name))
    check_buttons(window, enabled=True)
    print("announced on the status line: %r" % heard)
    press(named(window, "push button", "Trumpet"))
    print("pressed Trumpet")


if __name__ == "__main__":
    if len(sys.argv) >= 2 and sys.argv[1] == "warnings":
        print("listening", flush=True)
        warnings(sys.argv[2:])
    elif sys.argv[1:] == ["ready"]:
        ready()
    else:
        fail(__doc__)
