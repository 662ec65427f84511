"""A real browser's tabs under the real program: one Chromium window holds two local pages, "Project docs" and
"Funny cats — YouTube", and is picked in the window strip as the focus window; the settings name "YouTube" as a
distraction and the saved timer has the task word "thesis". Only the window's title tells the tabs apart.

With the docs tab in front a focus session reads ON TASK; switching tabs by keyboard (xdotool into the browser)
flips it to OFF TASK, and after the grace period a phrase reaches the PulseAudio null sink; back on the docs tab it
reads ON TASK again. An xterm that is not picked but whose title has the task word reads ON TASK too.

The time from the key press to OFF TASK is printed (with the browser's own share: the key press to its new
title), never asserted.

Usage: e2e_browser_tabs_test.py <Pestrel>; CHROMIUM names the browser (default: chromium on the PATH)."""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
from e2e_off_task_test import SinkMonitor, activate, assert_phrase_after_ten_seconds, xterm  # noqa: E402
from pestrel_driver import PestrelDriver, wait  # noqa: E402

DOCS = "Project docs"
CATS = "Funny cats \u2014 YouTube"
THESIS_TITLE = "notes for the thesis"
# A browser starting, or switching tabs, on a machine whose cores are both busy can take many seconds.
GENEROUS = 60


def write_pages(folder):
    """The two pages, static and local: nothing in them runs or fetches anything."""
    urls = []
    for name, title in (("docs.html", DOCS), ("cats.html", CATS)):
        path = os.path.join(folder, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(f'<!doctype html><meta charset="utf-8"><title>{title}</title><h1>{title}</h1>\n')
        urls.append("file://" + path)
    return urls


def chromium_command(profile, urls):
    """A fresh profile that asks nothing, syncs nothing and fetches nothing, on the X server without a GPU."""
    return [os.environ.get("CHROMIUM", "chromium"), "--no-sandbox", "--no-first-run", "--no-default-browser-check",
            "--disable-gpu", "--ozone-platform=x11", "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--disable-extensions", "--password-store=basic", f"--user-data-dir={profile}",
            "--new-window", *urls]


def start_chromium(profile, urls):
    """Starts the browser in a process group of its own (its helpers are ended with it) and returns the process
    and its window, once that shows the first page."""
    process = subprocess.Popen(chromium_command(profile, urls), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)

    def window():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{DOCS} - Chromium$"],
                               capture_output=True, text=True)
        return found.stdout.split()[0] if found.stdout.strip() else None
    return process, wait(window, GENEROUS, "the Chromium window")


def stop_chromium(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            pass
    try:
        os.killpg(process.pid, signal.SIGKILL)  # the group of the browser started above: its helpers
    except ProcessLookupError:
        pass
    process.wait()


class TitleWatch:
    """The times (monotonic) at which a window's title changed, as the X server reports them (xprop -spy)."""

    def __init__(self, window):
        self.changes = []
        self.process = subprocess.Popen(["xprop", "-spy", "-id", window, "_NET_WM_NAME"], stdout=subprocess.PIPE,
                                        text=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.changes.append((time.monotonic(), line))

    def first_with(self, text, since):
        return next((at for at, line in list(self.changes) if at >= since and text in line), None)

    def close(self):
        self.process.terminate()
        self.process.wait(5)


def tab(window, number):
    """Brings the browser to the front and selects its tab `number` (1-based) by keyboard."""
    activate(window)
    subprocess.run(["xdotool", "key", "--window", window, "--clearmodifiers", f"ctrl+{number}"], check=True,
                   timeout=10)


def window_title(window):
    return subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout.strip()


def main(program):
    work = tempfile.mkdtemp(prefix="pestrel-e2e-browser-")
    data_home = os.path.join(work, "data")
    app_dir = os.path.join(data_home, "io.pestrel.Pestrel")
    os.makedirs(app_dir)
    with open(os.path.join(app_dir, "settings.json"), "w", encoding="utf-8") as f:
        json.dump({"savedTimers": [{"name": "Thesis focus", "minutes": 2, "mode": "taunt", "taskWords": ["thesis"]}],
                   "distractions": ["YouTube"], "vol.tick": 0.0}, f)
    pages = os.path.join(work, "pages")
    os.makedirs(pages)
    chromium, browser = start_chromium(os.path.join(work, "profile"), write_pages(pages))
    notes, notes_id = xterm(THESIS_TITLE)
    sink = SinkMonitor()
    titles = TitleWatch(browser)
    driver = PestrelDriver(program, data_home=data_home)
    try:
        driver.wait_for("Pick your focus windows below", timeout=GENEROUS)
        driver.press("Refresh window list")
        tile = driver.find(f"Chromium \u2014 {DOCS} - Chromium", timeout=GENEROUS)
        assert driver.exists(f"XTerm \u2014 {THESIS_TITLE}"), "the xterm has no tile"
        driver.activate(tile)
        driver.wait_for("Ready \u2014 press Start", timeout=10)

        # The session starts with the docs tab in front, so ON TASK is the browser's verdict, not Pestrel's own.
        tab(browser, 1)
        wait(lambda: window_title(browser) == f"{DOCS} - Chromium", GENEROUS, "the docs tab")
        driver.press("Start focus")
        state = driver.find("ON TASK", timeout=10)
        assert driver.exists("ON TASK") and not driver.exists("OFF TASK"), "the docs tab does not read ON TASK"

        pressed = time.monotonic()
        tab(browser, 2)
        wait(lambda: state.name == "OFF TASK", GENEROUS, "OFF TASK with the cats tab in front")
        flipped = time.monotonic()
        retitled = titles.first_with("YouTube", pressed)
        browser_part = f"{1000 * (retitled - pressed):.0f} ms of it until the browser's new title, " if retitled else ""
        print(f"docs tab to cats tab: OFF TASK {1000 * (flipped - pressed):.0f} ms after the key press "
              f"({browser_part}load average {os.getloadavg()[0]:.2f})")
        assert_phrase_after_ten_seconds(sink, driver.process.pid, pressed)

        tab(browser, 1)
        wait(lambda: state.name == "ON TASK", GENEROUS, "ON TASK with the docs tab in front again")

        # Off task once more, then the xterm that is not picked but names the thesis.
        tab(browser, 2)
        wait(lambda: state.name == "OFF TASK", GENEROUS, "OFF TASK with the cats tab in front again")
        activate(notes_id)
        wait(lambda: state.name == "ON TASK", GENEROUS, "ON TASK with the thesis xterm in front")
    finally:
        driver.close()
        titles.close()
        sink.close()
        notes.terminate()
        stop_chromium(chromium)
        shutil.rmtree(work, ignore_errors=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1])
