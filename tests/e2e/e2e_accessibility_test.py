"""Every screen, sheet and dialog of the real program as a screen reader meets it, through the accessibility bus.

On each one: every control in view has a name and a role, every slider a value in its range (a volume slider a
percentage, told as text too), a dialog is a dialog named by its title, and the control the keyboard focuses
shows the accent focus ring on screen (read back from the X server). Usage: e2e_accessibility_test.py <Pestrel>.
"""
import os
import subprocess
import sys
import time

import pyatspi

from pestrel_driver import PestrelDriver, descendants, wait

CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_SLIDER, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_LINK,
}
RING_ROLES = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON}
ACCENT = (0xFF, 0xB0, 0x2E)
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def showing(acc):
    states = acc.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def walk(driver, place):
    """Names, roles and slider values of every control in view."""
    seen = 0
    for acc in descendants(driver.app):
        try:
            if not showing(acc) or acc.getRole() not in CONTROL_ROLES:
                continue
            role = acc.getRoleName()
            name = (acc.name or "").strip()
        except Exception:  # the tree changed under the walk
            continue
        seen += 1
        check(role, f"{place}: a control without a role")
        check(name, f"{place}: a {role} without a name")
        if acc.getRole() == pyatspi.ROLE_SLIDER:
            value = acc.queryValue()
            check(value.minimumValue <= value.currentValue <= value.maximumValue,
                  f"{place}: slider {name!r} reports {value.currentValue} outside its range")
            if name.endswith(" volume"):
                check(value.maximumValue == 100, f"{place}: {name!r} reports {value.currentValue} of "
                                                 f"{value.maximumValue}, not a percentage")
                check((acc.description or "").endswith("%"), f"{place}: {name!r} has no percentage text")
    check(seen > 0, f"{place}: no control in view")
    return seen


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True, timeout=10)


def until(probe, timeout=10):
    """The driver's wait that gives None instead of failing after `timeout` s; a probe that raises (the tree
    changed under it) counts as not yet."""
    def tolerant():
        try:
            return probe()
        except Exception:
            return None
    try:
        return wait(tolerant, timeout, "")
    except AssertionError:
        return None


def focused(driver):
    for acc in descendants(driver.app):
        try:
            if acc.getState().contains(pyatspi.STATE_FOCUSED):
                return acc
        except Exception:
            continue
    return None


def tab(driver):
    """Presses Tab and waits for the keyboard focus to move on; the control that has it then (None for none)."""
    before = focused(driver)
    key("Tab")

    def moved():
        now = focused(driver)
        return now if now is not None and now != before else None
    return until(moved) or focused(driver)


def gone(driver, name, role=None, hidden_counts=True):
    """Whether no control of that name and role is in the tree (with `hidden_counts` false: none on screen);
    raises while the tree changes under the search."""
    return pyatspi.findDescendant(
        driver.app, lambda a: a is not None and a.name == name and (role is None or a.getRoleName() == role)
        and (hidden_counts or a.getState().contains(pyatspi.STATE_SHOWING))) is None


def escape(driver, name, role=None, hidden_counts=True):
    """Escape closes what `name` names (a dialog's title, a sheet's heading)."""
    key("Escape")
    check(until(lambda: gone(driver, name, role, hidden_counts)), f"Escape left {name!r} open")


def pixels(x, y, w, h):
    """The screen's colours in a rectangle, as {(x, y): (r, g, b)} read back from the X server."""
    out = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8", "txt:-"],
                         check=True, capture_output=True, text=True, timeout=20).stdout
    colours = {}
    for line in out.splitlines()[1:]:
        at, _, rest = line.partition(":")
        px, py = (int(v) for v in at.split(","))
        hexa = rest.split("#", 1)[1][:6]
        colours[(px, py)] = tuple(int(hexa[i:i + 2], 16) for i in (0, 2, 4))
    return colours


def near(a, b):
    return sum(abs(p - q) for p, q in zip(a, b)) < 40


def ring_on_focus(driver, place):
    """Tab moves the focus; the focused button shows the accent ring along its edges."""
    acc = tab(driver)
    check(acc is not None, f"{place}: Tab focused nothing")
    if acc is None or acc.getRole() not in RING_ROLES:
        return
    x, y, w, h = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    # The ring is a line of accent along the button's top edge. Extents can be a few pixels off the drawn
    # button (the window frame), so the line is looked for in a band around the reported edge.
    margin = 12
    best = 0.0
    end = time.monotonic() + 10  # the repaint may trail the focus change on a busy machine
    while True:
        colours = pixels(x - margin, y - margin, w + 2 * margin, h + 2 * margin)
        columns = range(x + w // 4, x + 3 * w // 4)
        for row in range(y - margin, y + margin):
            lit = sum(1 for col in columns if near(colours.get((col - x + margin, row - y + margin), (0, 0, 0)),
                                                   ACCENT))
            best = max(best, lit / max(1, len(columns)))
        if best >= 0.8 or time.monotonic() >= end:
            break
        time.sleep(0.1)
    if best < 0.8 and os.environ.get("PESTREL_E2E_SHOTS"):
        subprocess.run(["import", "-window", "root", "-crop", f"{w + 40}x{h + 40}+{x - 20}+{y - 20}",
                        os.path.join(os.environ["PESTREL_E2E_SHOTS"], place.replace(" ", "-") + ".png")])
    check(best >= 0.8, f"{place}: focused {acc.name!r} shows no focus ring (best line {best:.0%} accent)")


def dialog_named(driver, title):
    acc = driver.find(title, "dialog", timeout=10)
    check(acc.getRoleName() == "dialog", f"{title!r} is not a dialog")
    names = [c.name for c in descendants(acc) if c.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    check("Cancel" in names or "Close" in names, f"{title!r}: buttons {names}")
    return acc


def starting(driver, prefix):
    """The push button whose name starts with `prefix` (the idle row's values change with the settings)."""
    return driver._wait(lambda: next((a for a in descendants(driver.app) if a.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                      and (a.name or "").startswith(prefix) and showing(a)), None),
                        10, f"a button named {prefix!r}...")


def visit_dialog(driver, opener, title, nested=None):
    driver.activate(starting(driver, opener))
    dialog_named(driver, title)
    walk(driver, title)
    ring_on_focus(driver, title)
    if nested:
        value = [c for c in descendants(driver.find(title, "dialog")) if c.getRole() == pyatspi.ROLE_PUSH_BUTTON
                 and c.name not in ("Cancel", "Save")][0]
        driver.activate(value)
        dialog_named(driver, nested)
        walk(driver, nested)
        ring_on_focus(driver, nested)
        escape(driver, nested, "dialog")
    escape(driver, title, "dialog")


def visit_sheet(driver, opener, heading):
    driver.press(opener)
    driver.wait_for(heading)
    walk(driver, heading)
    ring_on_focus(driver, heading)
    escape(driver, heading, hidden_counts=False)  # a closed sheet may stay in the tree, hidden


def main(program):
    driver = PestrelDriver(program)
    try:
        driver.wait_for("Pick your focus windows below", timeout=20)
        window = subprocess.run(["xdotool", "search", "--sync", "--pid", str(driver.process.pid)],
                                capture_output=True, text=True, timeout=20).stdout.split()
        subprocess.run(["xdotool", "windowactivate", "--sync", window[-1]], check=False, timeout=10)
        walk(driver, "home")
        ring_on_focus(driver, "home")

        visit_dialog(driver, "Focus ", "Focus duration", nested="Enter duration")
        visit_dialog(driver, "Rest ", "Rest between windows")
        visit_dialog(driver, "\u00d7 ", "Number of focus windows", nested="Enter a value")
        visit_sheet(driver, "Timers\u2026", "Your timers")
        visit_sheet(driver, "Sound settings", "Sounds")
        visit_sheet(driver, "TAUNT", "Choose a mode")

        driver.press("History")
        driver.wait_for("Back")
        walk(driver, "history")
        driver.press("Back")
        driver.wait_for("Pick your focus windows below")

        driver.press("Timers\u2026")
        edit = driver._wait(lambda: next((a for a in descendants(driver.app) if (a.name or "").startswith("Edit ")
                                          and a.getRole() == pyatspi.ROLE_PUSH_BUTTON), None), 10, "an Edit button")
        driver.activate(edit)
        driver.wait_for("Back")
        walk(driver, "edit timer")
        duration = driver._wait(lambda: next((a for a in descendants(driver.app) if (a.name or "").startswith(
            "Duration, ")), None), 10, "the duration value")
        driver.activate(duration)
        dialog_named(driver, "Set duration")
        walk(driver, "Set duration")
        escape(driver, "Set duration", "dialog")
        driver.press("Back")
        driver.wait_for("Pick your focus windows below")

        driver.press("1-min test")
        driver.wait_for("ON TASK", timeout=10)
        walk(driver, "running")
        visit_dialog(driver, "Abort", "Abort session?")
        driver.press("Abort")
        dialog_named(driver, "Abort session?")
        buttons = [c for c in descendants(driver.find("Abort session?", "dialog"))
                   if c.getRole() == pyatspi.ROLE_PUSH_BUTTON and c.name == "Abort"]
        driver.activate(buttons[0])
        driver.wait_for("Start over", timeout=10)
        walk(driver, "aborted")
        driver.press("Start over")
        driver.wait_for("Pick your focus windows below", timeout=10)
    finally:
        driver.close()
    if failures:
        print(f"{len(failures)} failed")
        sys.exit(1)
    print("passed")


if __name__ == "__main__":
    main(sys.argv[1])
