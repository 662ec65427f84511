"""The state strip tells the truth under every common X11 window manager.

For each of openbox, i3, IceWM, Fluxbox and xfwm4: a fresh Xvfb display of its own with the manager on it (both
started here and stopped by pid), real clients (xterm, xlogo, and pestrel_x11_client with two top-level windows of
different classes in one process plus a dialog of the first), and the real Pestrel program driven through the
accessibility bus. One window of the multi-window client is picked and a focus session started; then a sequence
of activations (the picked window, other programs, the picked window's dialog, the same process's other window,
Pestrel itself), after each of which the state strip must read the truth within 2 s.

Usage: e2e_window_managers_test.py <Pestrel> [manager...]; PESTREL_X11_CLIENT names the test client, and
PESTREL_E2E_SHOTS (optional) a folder for a screenshot of the main window under each manager."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from pestrel_driver import PestrelDriver, stop_processes  # noqa: E402

TRUTH_WITHIN = 2.0
I3_CONFIG = """# i3 config file (v4)
font pango:DejaVu Sans 8
focus_follows_mouse no
"""


def manager_command(name, home):
    if name == "i3":
        config = os.path.join(home, "i3.config")
        with open(config, "w", encoding="utf-8") as f:
            f.write(I3_CONFIG)
        return ["i3", "-c", config]
    return {
        "openbox": ["openbox", "--sm-disable"],
        "icewm": ["icewm"],
        "fluxbox": ["fluxbox"],
        "xfwm4": ["xfwm4", "--compositor=off", "--sm-client-disable"],
    }[name]


class Desktop:
    """An Xvfb display with one window manager, and the programs started on it; stop() ends them by pid."""

    def __init__(self, manager):
        self.manager = manager
        self.home = tempfile.mkdtemp(prefix=f"pestrel-wm-{manager}-")
        self.processes = []
        self.display = self._start_server()
        self.env = dict(os.environ, DISPLAY=self.display, HOME=self.home)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.start(manager_command(manager, self.home), log="manager")
        try:
            self._wait(self._manager_ready, 20, f"{manager} to manage the display")
        except AssertionError:
            with open(os.path.join(self.home, "manager.log"), encoding="utf-8", errors="replace") as f:
                print(f.read()[-2000:])
            self.stop()
            raise

    def _start_server(self):
        for n in range(140, 200):
            if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
                continue
            server = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if server.poll() is not None:
                    break
                if subprocess.run(["xdpyinfo", "-display", f":{n}"], capture_output=True).returncode == 0:
                    self.processes.append(server)
                    return f":{n}"
                time.sleep(0.05)
            server.kill()
            server.wait()
        raise AssertionError("no free X display")

    def start(self, args, log=None, **kwargs):
        out = open(os.path.join(self.home, f"{log}.log"), "w") if log else subprocess.DEVNULL
        process = subprocess.Popen(args, env=self.env, stdout=kwargs.pop("stdout", out), stderr=out, **kwargs)
        self.processes.append(process)
        return process

    def _manager_ready(self):
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True,
                             text=True).stdout
        return "window id" in out

    @staticmethod
    def _wait(probe, timeout, what):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if probe():
                return
            time.sleep(0.1)
        raise AssertionError(f"timed out waiting for {what}")

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=15)

    def window_of(self, name):
        """The id of the window titled exactly `name`, once mapped."""
        found = []

        def probe():
            out = self.xdotool("search", "--onlyvisible", "--name", f"^{name}$").stdout.split()
            found[:] = out
            return bool(out)

        self._wait(probe, 15, f"a window titled {name!r}")
        return found[0]

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window)

    def screenshot(self, path):
        subprocess.run(["import", "-display", self.display, "-window", "root", path], env=self.env, check=False)

    def stop(self):
        stop_processes(self.processes)
        shutil.rmtree(self.home, ignore_errors=True)


class MultiWindowClient:
    """pestrel_x11_client with a picked window, a second window of another class and a dialog of the first."""

    def __init__(self, desktop):
        plans = ["class=PestrelMatrixWork,instance=work,title=Matrix work,at=40+60,size=360x240",
                 "class=PestrelMatrixSide,instance=side,title=Matrix side,at=440+60,size=360x240",
                 "class=PestrelMatrixWork,instance=work,title=Matrix dialog,type=dialog,transient=0,"
                 "at=120+200,size=240x120,hidden"]
        args = [os.environ["PESTREL_X11_CLIENT"]]
        for plan in plans:
            args += ["--window", plan]
        self.process = desktop.start(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.windows = [self.process.stdout.readline().strip() for _ in plans]

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        assert self.process.stdout.readline().strip() == "ok", line


def state_reads(driver, expected, other):
    return driver.exists(expected) and not driver.exists(other)


def run_manager(program, manager, shots):
    desktop = Desktop(manager)
    driver = None
    data_home = tempfile.mkdtemp(prefix="pestrel-wm-data-")
    try:
        app_dir = os.path.join(data_home, "io.pestrel.Pestrel")
        os.makedirs(app_dir)
        with open(os.path.join(app_dir, "settings.json"), "w", encoding="utf-8") as f:
            json.dump({"savedTimers": [{"name": "Matrix focus", "minutes": 10, "mode": "taunt"}],
                       "vol.master": 0.0}, f)
        desktop.start(["xterm", "-T", "matrix-xterm", "-geometry", "60x15+60+420", "-e", "sleep", "600"])
        desktop.start(["xlogo", "-geometry", "200x150+700+420"])
        client = MultiWindowClient(desktop)
        work, side, dialog = client.windows
        xterm = desktop.window_of("matrix-xterm")
        logo = desktop.window_of("xlogo")

        driver = PestrelDriver(program, data_home=data_home, extra_env={"DISPLAY": desktop.display})
        driver.wait_for("Pick your focus windows below", timeout=30)
        own = desktop.window_of("Pestrel")
        driver.press("Refresh window list")
        tile = driver.find("PestrelMatrixWork \u2014 Matrix work", timeout=20)
        # The other window of the process carries the same application id and name.
        assert driver.exists("PestrelMatrixWork \u2014 Matrix side"), f"{manager}: the side window has no tile"
        driver.activate(tile)
        driver.wait_for("Ready \u2014 press Start", timeout=10)
        if shots:
            desktop.screenshot(os.path.join(shots, f"main-window-{manager}.png"))
        driver.press("Start focus")

        def dialog_up():
            client.command("map 2")
            desktop.window_of("Matrix dialog")
            return dialog

        steps = [
            ("the picked window", lambda: work, "ON TASK"),
            ("an xterm", lambda: xterm, "OFF TASK"),
            ("the picked window again", lambda: work, "ON TASK"),
            ("xlogo", lambda: logo, "OFF TASK"),
            ("the picked window's dialog", dialog_up, "ON TASK"),
            ("the same process's other window", lambda: side, "OFF TASK"),
            ("Pestrel itself", lambda: own, "ON TASK"),
            ("the other window once more", lambda: side, "OFF TASK"),
            ("the picked window at last", lambda: work, "ON TASK"),
        ]
        for what, target, expected in steps:
            window = target()
            desktop.activate(window)
            other = "OFF TASK" if expected == "ON TASK" else "ON TASK"
            end = time.monotonic() + TRUTH_WITHIN
            while not state_reads(driver, expected, other) and time.monotonic() < end:
                time.sleep(0.05)
            assert state_reads(driver, expected, other), f"{manager}: with {what} in front the strip is not {expected}"
        print(f"{manager}: {len(steps)} activations read true")
    finally:
        if driver:
            driver.close()
        desktop.stop()
        shutil.rmtree(data_home, ignore_errors=True)


def main(program, managers):
    shots = os.environ.get("PESTREL_E2E_SHOTS")
    passed, failed = 0, 0
    for manager in managers:
        try:
            run_manager(program, manager, shots)
            passed += 1
        except AssertionError as error:
            print(f"FAIL {manager}: {error}")
            failed += 1
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:] or ["openbox", "i3", "icewm", "fluxbox", "xfwm4"]))
