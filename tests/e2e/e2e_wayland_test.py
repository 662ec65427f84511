"""The real program in Wayland sessions, natively on Qt's Wayland platform.

wlroots: headless sway (tests/support/sway-session, run as an unprivileged user) with two foot terminals and a Qt
window of our own (pestrel_wayland_client). Pestrel chooses the wlroots backend and says so once, its own window
carries the application id, the strip lists the terminals under their desktop entry's name, one is picked and a
one-minute focus session started; focusing the Qt window (through swaymsg) shows OFF TASK and after 10 s a phrase
reaches the PulseAudio null sink, focusing the picked terminal again shows ON TASK, and so does Pestrel itself.

A compositor without a supported protocol: headless weston. Pestrel chooses no backend and says why; the strip
says that window watching isn't available, Start runs a plain timer and nothing ever reads OFF TASK while other
windows come and go.

Usage: e2e_wayland_test.py <Pestrel>; PESTREL_WAYLAND_CLIENT names the Qt test client, PESTREL_E2E_SHOTS
(optional) a folder for screenshots of sway's output (grim; weston offers no capture protocol)."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(__file__))
from e2e_off_task_test import SinkMonitor, assert_phrase_after_ten_seconds  # noqa: E402
from pestrel_driver import PestrelDriver, wait  # noqa: E402

SWAY_SESSION = os.path.join(os.path.dirname(__file__), "..", "support", "sway-session")
APP_ID = "io.pestrel.Pestrel"
TRUTH_WITHIN = 2.0


def write_settings(data_home):
    app_dir = os.path.join(data_home, APP_ID)
    os.makedirs(app_dir, exist_ok=True)
    with open(os.path.join(app_dir, "settings.json"), "w", encoding="utf-8") as f:
        json.dump({"savedTimers": [{"name": "Wayland focus", "minutes": 1, "mode": "taunt"}], "vol.tick": 0.0}, f)


class Clients:
    """Native clients of one compositor, ended by pid."""

    def __init__(self, display):
        self.env = dict(os.environ, WAYLAND_DISPLAY=display, XDG_SESSION_TYPE="wayland", QT_QPA_PLATFORM="wayland")
        self.env.pop("DISPLAY", None)
        self.processes = []

    def start(self, args, **kwargs):
        process = subprocess.Popen(args, env=self.env, stdout=kwargs.pop("stdout", subprocess.DEVNULL),
                                   stderr=subprocess.DEVNULL, **kwargs)
        self.processes.append(process)
        return process

    def stop(self):
        for process in self.processes:
            if process.poll() is None:
                process.terminate()
        for process in self.processes:
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


class Sway:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="pestrel-e2e-sway-")
        out = subprocess.run(["bash", SWAY_SESSION, "start", self.dir], capture_output=True, text=True, timeout=60)
        if out.returncode != 0:
            raise AssertionError(f"sway did not start: {out.stderr}")
        values = dict(line.split("=", 1) for line in out.stdout.split())
        self.display = values["WAYLAND_DISPLAY"]

    def msg(self, *args):
        return subprocess.run(["bash", SWAY_SESSION, "msg", self.dir, *args], capture_output=True, text=True,
                              timeout=15)

    def focus(self, criteria):
        assert self.msg(f"{criteria} focus").returncode == 0, f"swaymsg could not focus {criteria}"

    def windows(self):
        """(app_id, name) of every window of the tree."""
        tree = json.loads(self.msg("-t", "get_tree").stdout or "{}")
        found = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                found.append((node.get("app_id"), node.get("name")))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(tree)
        return found

    def stop(self):
        subprocess.run(["bash", SWAY_SESSION, "stop", self.dir], timeout=30)


def shot(display, name):
    folder = os.environ.get("PESTREL_E2E_SHOTS")
    if folder:
        subprocess.run(["grim", os.path.join(folder, name + ".png")], env=dict(os.environ, WAYLAND_DISPLAY=display),
                       check=False, timeout=15)


def chosen_backend(log_path, timeout=10):
    """The start-up line that names the window system."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        with open(log_path, encoding="utf-8", errors="replace") as f:
            lines = [line for line in f if line.startswith("Pestrel window system:")]
        if lines:
            assert len(lines) == 1, lines
            return lines[0].strip()
        time.sleep(0.1)
    raise AssertionError("no window-system line on stderr")


def reads(driver, expected, other):
    return driver.exists(expected) and not driver.exists(other)


def on_sway(program):
    sway = Sway()
    clients = Clients(sway.display)
    data_home = tempfile.mkdtemp(prefix="pestrel-e2e-wayland-")
    log_path = os.path.join(data_home, "stderr.log")
    driver = None
    sink = SinkMonitor()
    try:
        write_settings(data_home)
        clients.start(["foot", "--title", "pestrel-e2e-work", "sleep", "600"])
        clients.start(["foot", "--title", "pestrel-e2e-spare", "sleep", "600"])
        probe = clients.start([os.environ["PESTREL_WAYLAND_CLIENT"], "--app-id", "io.pestrel.test.elsewhere",
                               "--title", "Elsewhere"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        wait(lambda: {"pestrel-e2e-work", "pestrel-e2e-spare", "Elsewhere"} <= {n for _, n in sway.windows()}, 20,
             "the clients on sway")

        with open(log_path, "w") as log:
            driver = PestrelDriver(program, data_home=data_home, drop_env=("DISPLAY",), stderr=log,
                                   extra_env={"WAYLAND_DISPLAY": sway.display, "XDG_SESSION_TYPE": "wayland",
                                              "XDG_CURRENT_DESKTOP": "sway"})
        line = chosen_backend(log_path)
        assert line.startswith("Pestrel window system: wlroots (Wayland session (sway)"), line
        # A native window that the compositor knows by the application id.
        wait(lambda: (APP_ID, "Pestrel") in sway.windows(), 20, "Pestrel's window with its application id")

        driver.wait_for("Pick your focus windows below", timeout=30)
        driver.press("Refresh window list")
        # foot has a desktop entry: its windows go by its Name.
        tile = driver.find("Foot \u2014 pestrel-e2e-work", timeout=20)
        assert driver.exists("Foot \u2014 pestrel-e2e-spare"), "the other terminal has no tile"
        assert driver.exists("io.pestrel.test.elsewhere \u2014 Elsewhere"), "the Qt window has no tile"
        assert not driver.shows("Window watching isn't available in this session")
        driver.activate(tile)
        driver.wait_for("Ready \u2014 press Start", timeout=10)
        shot(sway.display, "sway-pestrel-picked")
        sway.focus(f'[app_id="{APP_ID}"]')  # the session starts with Pestrel in front
        driver.press("Start focus")
        driver.wait_for("ON TASK", timeout=10)

        sway.focus('[title="^pestrel-e2e-work$"]')
        wait(lambda: reads(driver, "ON TASK", "OFF TASK"), TRUTH_WITHIN, "ON TASK with the picked terminal")
        off_at = time.monotonic()  # before the focus call: off task no later than this
        sway.focus('[app_id="io.pestrel.test.elsewhere"]')
        wait(lambda: reads(driver, "OFF TASK", "ON TASK"), TRUTH_WITHIN, "OFF TASK with the Qt window in front")
        assert_phrase_after_ten_seconds(sink, driver.process.pid, off_at)
        shot(sway.display, "sway-pestrel-off-task")

        sway.focus('[title="^pestrel-e2e-work$"]')
        wait(lambda: reads(driver, "ON TASK", "OFF TASK"), TRUTH_WITHIN, "ON TASK back on the picked terminal")
        sway.focus('[title="^pestrel-e2e-spare$"]')
        wait(lambda: reads(driver, "OFF TASK", "ON TASK"), TRUTH_WITHIN, "OFF TASK on the other terminal")
        sway.focus(f'[app_id="{APP_ID}"]')
        wait(lambda: reads(driver, "ON TASK", "OFF TASK"), TRUTH_WITHIN, "ON TASK with Pestrel itself in front")
        print("sway: wlroots backend, own window io.pestrel.Pestrel, OFF TASK, phrase, ON TASK")
    finally:
        if driver:
            driver.close()
        sink.close()
        clients.stop()
        sway.stop()
        shutil.rmtree(data_home, ignore_errors=True)


def on_weston(program):
    runtime = tempfile.mkdtemp(prefix="pestrel-e2e-weston-")
    os.chmod(runtime, 0o700)
    data_home = tempfile.mkdtemp(prefix="pestrel-e2e-wayland-")
    log_path = os.path.join(data_home, "stderr.log")
    weston = subprocess.Popen(["weston", "--backend=headless-backend.so", "--use-pixman", "--socket=pestrel-weston",
                               "--idle-time=0", "--width=1280", "--height=800"],
                              env=dict(os.environ, XDG_RUNTIME_DIR=runtime), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    display = os.path.join(runtime, "pestrel-weston")
    clients = Clients(display)
    driver = None
    try:
        wait(lambda: os.path.exists(display), 20, "weston's socket")
        write_settings(data_home)
        with open(log_path, "w") as log:
            driver = PestrelDriver(program, data_home=data_home, drop_env=("DISPLAY",), stderr=log,
                                   extra_env={"WAYLAND_DISPLAY": display, "XDG_SESSION_TYPE": "wayland",
                                              "XDG_CURRENT_DESKTOP": "weston"})
        line = chosen_backend(log_path)
        assert line.startswith("Pestrel window system: none (Wayland session (weston) whose compositor offers no "
                               "window protocol Pestrel supports"), line
        wait(lambda: driver.shows("Window watching isn't available in this session"), 30, "the limit line")
        driver.wait_for("Ready \u2014 press Start", timeout=10)
        assert not driver.shows("Tap the windows that count as focus")
        assert not driver.shows("Enable window previews")
        driver.press("Start focus")
        driver.wait_for("FOCUS", timeout=10)
        # Other windows come to the front; nothing claims anything about them.
        clients.start(["foot", "--title", "weston-elsewhere", "sleep", "600"])
        end = time.monotonic() + 12
        while time.monotonic() < end:
            assert not driver.exists("OFF TASK"), "OFF TASK without anything watched"
            assert not driver.exists("ON TASK"), "ON TASK without anything watched"
            time.sleep(0.2)
        assert driver.exists("FOCUS")
        print("weston: no backend, the limit shown, a plain timer, no OFF TASK")
    finally:
        if driver:
            driver.close()
        clients.stop()
        weston.terminate()
        try:
            weston.wait(10)
        except subprocess.TimeoutExpired:
            weston.kill()
            weston.wait()
        shutil.rmtree(runtime, ignore_errors=True)
        shutil.rmtree(data_home, ignore_errors=True)


def main(program):
    passed, failed = 0, 0
    for scenario in (on_sway, on_weston):
        try:
            scenario(program)
            passed += 1
        except AssertionError as error:
            print(f"FAIL {scenario.__name__}: {error!r}")
            traceback.print_exc()
            failed += 1
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
