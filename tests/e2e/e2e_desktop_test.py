"""Pestrel on a real desktop, with Debian's own desktop services on the test display.

Panel and notifications: dunst is the notification service (its -print output is what it received, and its
context menu, run through a script in place of dmenu, invokes an action the way a user picks one); trayer is the
X11 system tray. A quick stream of three 10-second focus windows with 10-second rests runs while an xterm, the
picked window, is in front:
- the icon is embedded in the tray;
- the first focus window's end notifies "Focus done — rest 10 s" with the actions Skip rest and Show; picking
  Skip rest in dunst skips the rest;
- the second rest runs out and notifies "Rest over — back to Essay";
- real input (xdotool moves the pointer) stops during the third focus window: four seconds later the session
  pauses itself and the home screen says "Paused — you were away for under a minute", which stays after input
  comes back until Resume is pressed;
- closing the window during the session keeps the program in the tray and says so once; the session's end
  notifies its score.
StatusNotifierItem: with the watcher and a host (status-notifier-watcher, gtk-sni-tray-standalone) running, the
program registers an item whose tooltip and menu are read over D-Bus, and the menu's Quit ends it.
No host at all: closing the window during a session quits, as it always did.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
from pestrel_driver import PestrelDriver, wait  # noqa: E402

WORK_TITLE = "pestrel-e2e-desktop-work"
DASH = "\u2014"


class Dunst:
    """dunst on the test display. `received` holds each notification it printed as a dict (actions as a dict of
    key to label); `choose(label)` opens its context menu and picks the action of that label."""

    def __init__(self, work):
        self.choice = os.path.join(work, "choice")
        self.offered = os.path.join(work, "offered")
        menu = os.path.join(work, "menu.sh")
        with open(menu, "w", encoding="utf-8") as f:
            f.write(f'#!/bin/sh\ntee -a "{self.offered}" | grep -m1 -F -- "$(cat "{self.choice}")"\n')
        os.chmod(menu, 0o755)
        config = os.path.join(work, "dunstrc")
        with open(config, "w", encoding="utf-8") as f:
            f.write(f"[global]\n    dmenu = {menu}\n")
        self.received = []
        self.lock = threading.Lock()
        # Line-buffered: dunst prints with stdio, which holds a pipe's output back in blocks.
        self.process = subprocess.Popen(["stdbuf", "-oL", "dunst", "-config", config, "-print"], stdout=subprocess.PIPE,
                                        stderr=open(os.path.join(work, "dunst.log"), "w"), text=True)
        threading.Thread(target=self._read, daemon=True).start()
        # Asked of the bus, not of dunst: a call to the service would have the bus start a dunst of its own.
        wait(lambda: "true" in subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
             "--method", "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.Notifications"],
            capture_output=True, text=True).stdout, 10, "dunst on the bus")

    def _read(self):
        current, in_actions = None, False
        for line in self.process.stdout:
            line = line.rstrip("\n")
            if line == "{":
                current, in_actions = {"actions": {}}, False
            elif line == "}" and current is not None:
                with self.lock:
                    self.received.append(current)
                current = None
            elif current is not None and line.startswith("\tactions: {"):
                in_actions = True
            elif current is not None and in_actions:
                m = re.match(r'\t\t"(.*)": "(.*)"$', line)
                if m:
                    current["actions"][m.group(1)] = m.group(2)
                elif line.startswith("\t}"):
                    in_actions = False
            elif current is not None:
                m = re.match(r"\t(\w+): '(.*)'$", line)
                if m:
                    current[m.group(1)] = m.group(2)

    def wait_for(self, summary, timeout, nth=1):
        """The `nth` notification whose summary starts with `summary`, once dunst has received it."""
        def probe():
            with self.lock:
                found = [n for n in self.received if n.get("summary", "").startswith(summary)]
            return found[nth - 1] if len(found) >= nth else None
        try:
            return wait(probe, timeout, f"a notification {summary!r}")
        except AssertionError as e:
            raise AssertionError(f"{e}; dunst received {self.summaries()}") from None

    def summaries(self):
        with self.lock:
            return [n.get("summary") for n in self.received]

    def choose(self, label):
        with open(self.choice, "w", encoding="utf-8") as f:
            f.write(label)
        subprocess.run(["dunstctl", "context"], check=True, timeout=10)

    def close(self):
        self.process.terminate()
        self.process.wait(5)


class Pointer:
    """Real input: while on, the pointer moves a pixel back and forth every half second."""

    def __init__(self):
        self.on = True
        self.stopped = False
        threading.Thread(target=self._run, daemon=True).start()

    def _run(self):
        step = 1
        while not self.stopped:
            if self.on:
                subprocess.run(["xdotool", "mousemove_relative", "--", str(step), "0"], check=False)
                step = -step
            time.sleep(0.5)

    def nudge(self):
        subprocess.run(["xdotool", "mousemove_relative", "--", "3", "3"], check=True)


def write_settings(data_home, settings):
    app_dir = os.path.join(data_home, "io.pestrel.Pestrel")
    os.makedirs(app_dir, exist_ok=True)
    with open(os.path.join(app_dir, "settings.json"), "w", encoding="utf-8") as f:
        json.dump(settings, f)


def pestrel_window(driver):
    """The main window while it is mapped (the tray icon's window carries the same title, and is left out)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(driver.process.pid), "--name",
                            "^Pestrel$"], capture_output=True, text=True).stdout.split()
    icon = tray_icon(driver)
    found = [w for w in found if w != icon]
    return found[0] if found else None


def tray_icon(driver):
    """The id of Pestrel's icon window inside trayer's window tree, or None while it has not docked."""
    ours = subprocess.run(["xdotool", "search", "--pid", str(driver.process.pid)], capture_output=True,
                          text=True).stdout.split()
    for tray in subprocess.run(["xdotool", "search", "--class", "trayer"], capture_output=True,
                               text=True).stdout.split():
        tree = subprocess.run(["xwininfo", "-tree", "-id", tray], capture_output=True, text=True).stdout
        for window in ours:
            if re.search(rf"^\s+{hex(int(window))} ", tree, re.M):
                return window
    return None


def close_window(window_id):
    """Asks the window manager to close the window, as its close button does (openbox binds Alt+F4 to Close)."""
    subprocess.run(["xdotool", "windowactivate", "--sync", window_id], check=True, timeout=10)
    subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+F4"], check=True, timeout=10)


def snapshot(name):
    folder = os.environ.get("PESTREL_E2E_SHOTS")
    if folder:
        subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")], check=False)


def gdbus(*args):
    """gdbus call on the session bus; arguments after the method go after "--" (so -1 is a number)."""
    at = args.index("--method") + 2
    out = subprocess.run(["gdbus", "call", "--session", *args[:at], "--", *args[at:]], capture_output=True,
                         text=True, timeout=10)
    assert out.returncode == 0, out.stderr
    return out.stdout


def tray_and_notifications(program, work):
    data_home = os.path.join(work, "tray")
    write_settings(data_home, {
        "savedTimers": [{"name": "Essay", "minutes": 1, "mode": "taunt"}],
        "idleFocusSeconds": 10, "idleRestSeconds": 10, "idleWindows": 3,
        "vol.master": 0.0, "awayAfterSeconds": 4})
    trayer = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                               "--height", "32", "--SetDockType", "true"], stderr=subprocess.DEVNULL)
    dunst = Dunst(work)
    xterm = subprocess.Popen(["xterm", "-T", WORK_TITLE, "-geometry", "80x20+0+300", "-e", "sleep", "600"])
    xterm_id = wait(lambda: subprocess.run(["xdotool", "search", "--name", f"^{WORK_TITLE}$"], capture_output=True,
                                           text=True).stdout.split(), 10, "the xterm")[0]
    pointer = Pointer()
    driver = PestrelDriver(program, data_home=data_home)
    try:
        driver.wait_for("Pick your focus windows below", timeout=20)
        driver.press("Refresh window list")
        driver.activate(driver.find(f"XTerm {DASH} {WORK_TITLE}", timeout=20))
        driver.wait_for(f"Ready {DASH} press Start", timeout=10)

        # The tray holds the icon: one of Pestrel's windows sits inside trayer's.
        wait(lambda: tray_icon(driver), 10, "the icon in the X11 tray")

        driver.press("Start focus")
        subprocess.run(["xdotool", "windowactivate", "--sync", xterm_id], check=True, timeout=10)
        driver.wait_for("ON TASK", timeout=10)
        snapshot("panel-x11-on-task")

        # End of the first focus window: the notification offers Skip rest; picking it skips the rest.
        done = dunst.wait_for(f"Focus done {DASH} rest 10 s", timeout=20)
        assert done["appname"] == "Pestrel", done
        assert done["body"] == "Essay", done
        assert done["actions"] == {"skip-rest": "Skip rest", "default": "Show"}, done
        driver.wait_for("REST", timeout=10)
        dunst.choose("Skip rest")
        driver.wait_for("ON TASK", timeout=10)
        assert not any(s.startswith("Rest over") for s in dunst.summaries()), "a skipped rest notified its end"

        # The second rest runs out.
        dunst.wait_for(f"Focus done {DASH} rest 10 s", timeout=20, nth=2)
        rest_over = dunst.wait_for(f"Rest over {DASH} back to Essay", timeout=20)
        assert rest_over["actions"] == {"default": "Show"}, rest_over

        # The user walks away: no input for 4 s pauses the session, as of the last input.
        pointer.on = False
        away = f"Paused {DASH} you were away for under a minute"
        driver.wait_for(away, timeout=12)
        snapshot("home-away")
        # Input comes back. Nothing on screen shows when Pestrel has read it (it reads the idle time once a second
        # while away), so this holds on purpose, over two of those readings: input alone must not resume.
        pointer.nudge()
        time.sleep(2.5)
        driver.wait_for(away, timeout=5)  # still there (waited for only because a read can fail as the tree changes)
        status = subprocess.run([program, "--status"], env=driver.env, capture_output=True, text=True, timeout=30)
        assert '"state":"paused"' in status.stdout, status
        pointer.on = True
        driver.press("Resume")
        driver.wait_for("ON TASK", timeout=10)

        # Closing the window keeps the session in the tray, and says so once.
        window_id = pestrel_window(driver)
        assert window_id, "no Pestrel window"
        close_window(window_id)
        try:
            wait(lambda: pestrel_window(driver) is None, 10, "the window to hide")
        finally:
            snapshot("after-close")
        assert driver.process.poll() is None, "closing the window quit during a session"
        dunst.wait_for("Pestrel is still running", timeout=10)

        complete = dunst.wait_for(f"Session complete {DASH}", timeout=30)
        assert re.fullmatch(rf"Session complete {DASH} \d+% on task", complete["summary"]), complete
        assert complete["body"].startswith("Essay \u00b7 3 focus windows"), complete
        assert dunst.summaries().count("Pestrel is still running") == 1, dunst.summaries()

        # The icon is still docked after the session, showing the idle state (the menu is driven over D-Bus below).
        assert tray_icon(driver), "the icon left the tray"
        snapshot("panel-x11-after-session")
    finally:
        pointer.stopped = True
        driver.close()
        dunst.close()
        trayer.terminate()
        xterm.terminate()


def status_notifier_item(program, work):
    watcher = subprocess.Popen(["status-notifier-watcher"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait(lambda: "org.kde.StatusNotifierWatcher" in subprocess.run(
        ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
         "--method", "org.freedesktop.DBus.ListNames"], capture_output=True, text=True).stdout, 10, "the watcher")
    host = subprocess.Popen(["gtk-sni-tray-standalone", "--top"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    # Qt offers a StatusNotifierItem only once a host has registered with the watcher.
    wait(lambda: "true" in subprocess.run(
        ["gdbus", "call", "--session", "--dest", "org.kde.StatusNotifierWatcher", "--object-path",
         "/StatusNotifierWatcher", "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
         "IsStatusNotifierHostRegistered"], capture_output=True, text=True).stdout, 30, "the host")
    data_home = os.path.join(work, "sni")
    write_settings(data_home, {"savedTimers": [{"name": "Essay", "minutes": 1, "mode": "taunt"}]})
    driver = PestrelDriver(program, data_home=data_home)
    try:
        driver.wait_for("Pick your focus windows below", timeout=20)

        def items():
            out = subprocess.run(
                ["gdbus", "call", "--session", "--dest", "org.kde.StatusNotifierWatcher", "--object-path",
                 "/StatusNotifierWatcher", "--method", "org.freedesktop.DBus.Properties.Get",
                 "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"], capture_output=True, text=True)
            return re.findall(r"'([^']+)'", out.stdout)
        registered = wait(items, 30, "an item registered with the watcher")
        service, _, path = registered[0].partition("/")
        path = "/" + path if path else "/StatusNotifierItem"

        tooltip = gdbus("--dest", service, "--object-path", path, "--method", "org.freedesktop.DBus.Properties.Get",
                        "org.kde.StatusNotifierItem", "ToolTip")
        assert f"Pestrel {DASH} ready" in tooltip, tooltip
        menu_path = re.search(r"objectpath '([^']+)'", gdbus(
            "--dest", service, "--object-path", path, "--method", "org.freedesktop.DBus.Properties.Get",
            "org.kde.StatusNotifierItem", "Menu")).group(1)
        layout = gdbus("--dest", service, "--object-path", menu_path, "--method", "com.canonical.dbusmenu.GetLayout",
                       "0", "-1", "[]")
        labels = re.findall(r"'label': <'([^']*)'>", layout)
        for label in ("Show Pestrel", "Pause", "Skip", "Abort", "Quit"):
            assert label in labels, (label, labels)
        snapshot("panel-sni")

        # The menu works from the panel: its Quit ends the program, even during a session that closing the
        # window would keep in the panel.
        driver.press("1-min test")
        driver.wait_for("ON TASK", timeout=10)
        quit_id = None
        for m in re.finditer(r"\((\d+), \{([^}]*)\}", layout):
            if "'label': <'Quit'>" in m.group(2):
                quit_id = m.group(1)
        assert quit_id, layout
        gdbus("--dest", service, "--object-path", menu_path, "--method", "com.canonical.dbusmenu.Event", quit_id,
              "clicked", "<0>", "0")
        assert driver.process.wait(10) == 0
    finally:
        driver.close()
        host.terminate()
        watcher.terminate()


def without_a_host(program, work):
    data_home = os.path.join(work, "bare")
    write_settings(data_home, {"savedTimers": [{"name": "Essay", "minutes": 1, "mode": "taunt"}],
                               "vol.master": 0.0})
    driver = PestrelDriver(program, data_home=data_home)
    try:
        driver.wait_for("Pick your focus windows below", timeout=20)
        driver.press("1-min test")
        driver.wait_for("ON TASK", timeout=10)
        window_id = wait(lambda: pestrel_window(driver), 10, "the Pestrel window")
        close_window(window_id)
        try:
            driver.process.wait(10)
        except subprocess.TimeoutExpired:
            # A window still shown never had the close: the key went to the window manager before the window was
            # in front. Hidden, it was kept in a panel that is not there.
            assert pestrel_window(driver), "closing the window hid it with no panel to keep it in"
            close_window(window_id)
            driver.process.wait(10)
    finally:
        driver.close()


def main(program):
    work = tempfile.mkdtemp(prefix="pestrel-e2e-desktop-")
    print("work folder", work)
    try:
        without_a_host(program, work)
        tray_and_notifications(program, work)
        status_notifier_item(program, work)
    finally:
        if os.environ.get("PESTREL_E2E_KEEP") is None:
            shutil.rmtree(work, ignore_errors=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1])
