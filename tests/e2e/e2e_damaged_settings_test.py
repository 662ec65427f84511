"""The real program starts over a damaged settings file: for each kind of damage its window comes up with the
defaults, the damaged file (or folder) is kept aside as it was, and the home screen says so in one line.

Prints how long each start took until the notice was there (a figure, not an assertion). With
PESTREL_SCREENSHOT_DIR set, saves a screenshot of the screen for each case."""
import os
import random
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.path.insert(0, os.path.dirname(__file__))
from pestrel_driver import PestrelDriver  # noqa: E402

NOTICE = "Settings could not be read and were kept aside as settings.json.damaged-"


def damage(kind, path):
    """Puts one kind of damage at path; returns the bytes written, or None for a folder."""
    if kind == "deeply nested":
        data = b'{"savedTimers":' + b'{"a":' * 300000 + b"1" + b"}" * 300000 + b"}"
    elif kind == "huge":
        data = b'{"savedTimers":[{"name":"' + b"x" * (5 << 20) + b'","minutes":5,"mode":"taunt"}]}'
    elif kind == "binary":
        data = random.Random(23).randbytes(4096)
    elif kind == "truncated":
        data = b'{"savedTimers":[{"name":"Deep work","minutes":5'
    elif kind == "wrong top-level type":
        data = b'[{"name":"Deep work","minutes":5,"mode":"taunt"}]'
    else:  # unreadable: a folder in the file's place
        os.makedirs(path)
        with open(os.path.join(path, "inside"), "wb") as f:
            f.write(b"kept")
        return None
    with open(path, "wb") as f:
        f.write(data)
    return data


def find_notice(app):
    return pyatspi.findDescendant(app, lambda a: a is not None and (a.name or "").startswith(NOTICE))


def check(program, kind, shots):
    data_home = tempfile.mkdtemp(prefix="pestrel-damaged-")
    folder = os.path.join(data_home, "io.pestrel.Pestrel")
    os.makedirs(folder)
    settings = os.path.join(folder, "settings.json")
    written = damage(kind, settings)
    started = time.monotonic()
    driver = PestrelDriver(program, data_home=data_home)
    try:
        notice = driver._wait(lambda: find_notice(driver.app), 20, "the notice about the damaged settings")
        elapsed = time.monotonic() - started
        # The defaults: the one default timer is the selection.
        driver.wait_for("Focus Session", timeout=5)
        aside = [n for n in os.listdir(folder) if n.startswith("settings.json.damaged-")]
        assert len(aside) == 1, os.listdir(folder)
        assert notice.name == NOTICE[: -len("settings.json.damaged-")] + aside[0] + ".", notice.name
        kept = os.path.join(folder, aside[0])
        if written is None:
            assert os.path.isdir(kept) and open(os.path.join(kept, "inside"), "rb").read() == b"kept"
        else:
            assert open(kept, "rb").read() == written, "the damaged file was not kept as it was"
        if shots:
            name = kind.replace(" ", "-")
            subprocess.run(["import", "-window", "root", os.path.join(shots, f"damaged-settings-{name}.png")],
                           check=False)
        # Dismissed, it is gone for this run.
        driver.press("Dismiss")
        driver._wait(lambda: find_notice(driver.app) is None or not find_notice(driver.app).getState().contains(
            pyatspi.STATE_SHOWING), 5, "the notice to go away")
        return elapsed
    finally:
        driver.close()


def plain_start(program):
    """How long a start over no settings file takes until the home screen is there, for comparison."""
    started = time.monotonic()
    driver = PestrelDriver(program)
    try:
        driver.wait_for("Focus Session", timeout=20)
        return time.monotonic() - started
    finally:
        driver.close()


def main(program):
    shots = os.environ.get("PESTREL_SCREENSHOT_DIR")
    print(f"no settings file: home screen after {plain_start(program):.2f} s")
    kinds = ["deeply nested", "huge", "binary", "truncated", "wrong top-level type", "unreadable (a folder)"]
    failed = 0
    for kind in kinds:
        try:
            elapsed = check(program, kind, shots)
            print(f"{kind}: window with the notice after {elapsed:.2f} s")
        except AssertionError as error:
            failed += 1
            print(f"{kind}: FAILED: {error}")
    print(f"{len(kinds) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
