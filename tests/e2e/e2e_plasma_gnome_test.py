"""The real program in the two large desktops' Wayland sessions, each compositor headless with a D-Bus session bus
of its own (Pestrel, its accessibility bus and the compositor all on it).

KDE Plasma: KWin (tests/support/kwin-session) with two Qt windows of our own (pestrel_wayland_client). Pestrel
chooses the KWin backend and says so once, the strip lists the windows, one is picked and a one-minute focus
session started; focusing the other window (through a KWin script) shows OFF TASK and after 10 s a phrase reaches
the PulseAudio null sink; focusing the picked window or Pestrel itself shows ON TASK again. SIGTERM quits Pestrel
cleanly, its script unloaded; a Pestrel killed with its script in KWin leaves it there, and the next start replaces
it and lists the windows again.

GNOME: GNOME Shell (tests/support/gnome-session) with Pestrel's extension installed and enabled for the session's
user, foot and a Qt window; the same session, focus driven through the Shell's Eval interface.

Usage: e2e_plasma_gnome_test.py <Pestrel>; PESTREL_WAYLAND_CLIENT names the Qt test client, PESTREL_GNOME_EXTENSION
the built extension folder. Each desktop runs in a
child process of this script whose session bus is the compositor's."""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
KWIN_SESSION = os.path.join(HERE, "..", "support", "kwin-session")
GNOME_SESSION = os.path.join(HERE, "..", "support", "gnome-session")
SCRIPT_NAME = "io.pestrel.Pestrel.windows"
TRUTH_WITHIN = 2.0


def start_pestrel(program, data_home, log_path, desktop):
    """Pestrel as a native client of the session, its standard error in `log_path`; the backend it chose."""
    from e2e_wayland_test import chosen_backend
    from pestrel_driver import PestrelDriver
    with open(log_path, "w") as log:
        driver = PestrelDriver(program, data_home=data_home, drop_env=("DISPLAY",), stderr=log,
                               extra_env={"XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": desktop})
    return driver, chosen_backend(log_path, timeout=20)


def focus_session(driver, sink, desktop, work_title):
    """Picks the work window and starts focus; the compositor's focus then decides: ON TASK on the work window,
    OFF TASK (and a phrase at the sink after 10 s) elsewhere, ON TASK again on the work window and on Pestrel."""
    from e2e_off_task_test import assert_phrase_after_ten_seconds
    from e2e_wayland_test import reads
    from pestrel_driver import wait

    driver.wait_for("Pick your focus windows below", timeout=30)
    driver.press("Refresh window list")
    tile = driver.find(f"io.pestrel.test.work \u2014 {work_title}", timeout=20)
    assert driver.exists("io.pestrel.test.elsewhere \u2014 Elsewhere"), "the other window has no tile"
    assert not driver.shows("Window watching isn't available in this session")
    driver.activate(tile)
    driver.wait_for("Ready \u2014 press Start", timeout=10)
    # The session starts with Pestrel in front: a window that maps after Pestrel's may have taken the focus.
    desktop.focus("Pestrel")
    driver.press("Start focus")
    driver.wait_for("ON TASK", timeout=10)

    desktop.focus(work_title)
    wait(lambda: reads(driver, "ON TASK", "OFF TASK"), TRUTH_WITHIN, "ON TASK with the picked window")
    off_at = time.monotonic()  # before the focus call: off task no later than this
    desktop.focus("Elsewhere")
    wait(lambda: reads(driver, "OFF TASK", "ON TASK"), TRUTH_WITHIN, "OFF TASK with the other window in front")
    assert_phrase_after_ten_seconds(sink, driver.process.pid, off_at)

    desktop.focus(work_title)
    wait(lambda: reads(driver, "ON TASK", "OFF TASK"), TRUTH_WITHIN, "ON TASK back on the picked window")
    desktop.focus("Pestrel")
    wait(lambda: reads(driver, "ON TASK", "OFF TASK"), TRUTH_WITHIN, "ON TASK with Pestrel itself in front")


class Desktop:
    """A compositor started by one of the session scripts, stopped by pid."""
    script = None

    def __init__(self, folder=None, env=None):
        if folder:  # started by the parent process
            self.dir = folder
            return
        self.dir = tempfile.mkdtemp(prefix="pestrel-e2e-desktop-")
        out = subprocess.run(["bash", self.script, "start", self.dir], capture_output=True, text=True, timeout=150,
                             env=dict(os.environ, **(env or {})))
        if out.returncode != 0:
            raise AssertionError(f"{self.script} did not start: {out.stderr}")
        self.values = dict(line.split("=", 1) for line in out.stdout.split())

    def _run(self, *args):
        return subprocess.run(["bash", self.script, args[0], self.dir, *args[1:]], capture_output=True, text=True,
                              timeout=30)

    def windows(self):
        """{"active": title or None, "windows": [title, ...]}: what the compositor has mapped and in front."""
        out = self._run("windows")
        assert out.returncode == 0, f"could not list the windows: {out.stderr}"
        return json.loads(out.stdout)

    def wait_mapped(self, titles, timeout=30):
        """Waits until the compositor has mapped a window of each title."""
        from pestrel_driver import wait
        wait(lambda: set(titles) <= set(self.windows()["windows"]), timeout, f"{sorted(titles)} mapped")

    def focus(self, title, timeout=20):
        """Activates the window titled `title` and waits until the compositor has it in front: the window may not
        be mapped yet, and an activation may be overtaken by a window that maps just then."""
        from pestrel_driver import wait

        def front():
            out = self._run("focus", title)
            return out.returncode == 0 and self.windows()["active"] == title
        wait(front, timeout, f"{title!r} in front", interval=0.2)

    def stop(self):
        subprocess.run(["bash", self.script, "stop", self.dir], timeout=60)


class KWin(Desktop):
    script = KWIN_SESSION

    def script_loaded(self, name):
        return self._run("loaded", name).stdout.strip() == "true"


class GnomeShell(Desktop):
    script = GNOME_SESSION


def on_kwin(program):
    """The scenario itself, in the child whose session bus is KWin's."""
    sys.path.insert(0, HERE)
    from e2e_off_task_test import SinkMonitor
    from e2e_wayland_test import Clients, write_settings

    kwin = KWin(os.environ["PESTREL_E2E_DESKTOP_DIR"])
    display = os.environ["WAYLAND_DISPLAY"]
    clients = Clients(display)
    data_home = tempfile.mkdtemp(prefix="pestrel-e2e-plasma-")
    log_path = os.path.join(data_home, "stderr.log")
    driver = None
    sink = SinkMonitor()
    try:
        write_settings(data_home)
        client = os.environ["PESTREL_WAYLAND_CLIENT"]
        for app_id, title in (("io.pestrel.test.work", "Plasma work"), ("io.pestrel.test.elsewhere", "Elsewhere")):
            clients.start([client, "--app-id", app_id, "--title", title], stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE)
        kwin.wait_mapped({"Plasma work", "Elsewhere"})
        driver, line = start_pestrel(program, data_home, log_path, "KDE")
        assert line.startswith("Pestrel window system: kwin (Wayland session (KDE)"), line
        assert kwin.script_loaded(SCRIPT_NAME), "Pestrel's script is not loaded in KWin"
        focus_session(driver, sink, kwin, "Plasma work")

        # SIGTERM, as at log-out, quits Pestrel with its clean-up: its script leaves KWin.
        driver.process.send_signal(signal.SIGTERM)
        assert driver.process.wait(10) == 0, "Pestrel did not quit cleanly on SIGTERM"
        driver = None
        assert not kwin.script_loaded(SCRIPT_NAME), "the script stayed after a clean quit"
        # A killed Pestrel (a crash) leaves its script behind until the script's next report finds its Pestrel gone
        # and unloads it, or the next start replaces it, whichever comes first. Either way the next Pestrel's own
        # script reports to it.
        driver, line = start_pestrel(program, data_home, log_path, "KDE")
        assert line.startswith("Pestrel window system: kwin (Wayland session (KDE)"), line
        assert kwin.script_loaded(SCRIPT_NAME), "Pestrel's script is not loaded in KWin"
        driver.process.kill()
        driver.process.wait(10)
        driver = None
        driver, line = start_pestrel(program, data_home, log_path, "KDE")
        assert line.startswith("Pestrel window system: kwin (Wayland session (KDE)"), line
        assert kwin.script_loaded(SCRIPT_NAME), "the next Pestrel's script is not loaded in KWin"
        driver.wait_for("Pick your focus windows below", timeout=30)
        driver.press("Refresh window list")
        driver.find("io.pestrel.test.work \u2014 Plasma work", timeout=20)
        print("kwin: KWin backend, OFF TASK, phrase, ON TASK, own window, script gone after SIGTERM, a killed "
              "Pestrel's script replaced")
    finally:
        if driver:
            driver.close()
        sink.close()
        clients.stop()
        shutil.rmtree(data_home, ignore_errors=True)


def on_gnome(program):
    """The GNOME scenario, in the child whose session bus is the Shell's."""
    sys.path.insert(0, HERE)
    from e2e_off_task_test import SinkMonitor
    from e2e_wayland_test import Clients, write_settings

    shell = GnomeShell(os.environ["PESTREL_E2E_DESKTOP_DIR"])
    clients = Clients(os.environ["WAYLAND_DISPLAY"])
    data_home = tempfile.mkdtemp(prefix="pestrel-e2e-gnome-")
    log_path = os.path.join(data_home, "stderr.log")
    driver = None
    sink = SinkMonitor()
    try:
        write_settings(data_home)
        clients.start(["foot", "--app-id", "io.pestrel.test.work", "--title", "Gnome work", "sleep", "600"])
        clients.start([os.environ["PESTREL_WAYLAND_CLIENT"], "--app-id", "io.pestrel.test.elsewhere", "--title",
                       "Elsewhere"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        shell.wait_mapped({"Gnome work", "Elsewhere"})
        driver, line = start_pestrel(program, data_home, log_path, "GNOME")
        assert line.startswith("Pestrel window system: gnome (Wayland session (GNOME)"), line
        focus_session(driver, sink, shell, "Gnome work")
        print("gnome: GNOME Shell backend, OFF TASK, phrase, ON TASK, own window")
    finally:
        if driver:
            driver.close()
        sink.close()
        clients.stop()
        shutil.rmtree(data_home, ignore_errors=True)


def run_child(scenario, program, env):
    """Runs `scenario` in a child on the compositor's bus; its verdict."""
    child = subprocess.run([sys.executable, os.path.abspath(__file__), "--scenario", scenario, program], env=env,
                           timeout=200)
    return child.returncode == 0


def in_child(desktop, scenario, program):
    """Runs `scenario` in a child on `desktop`'s buses and display; its verdict. The desktop is stopped after."""
    try:
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=desktop.values["DBUS_SESSION_BUS_ADDRESS"],
                   WAYLAND_DISPLAY=desktop.values["WAYLAND_DISPLAY"],
                   XDG_RUNTIME_DIR=desktop.values["XDG_RUNTIME_DIR"], PESTREL_E2E_DESKTOP_DIR=desktop.dir)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        return run_child(scenario, program, env)
    finally:
        desktop.stop()


def kwin_scenario(program):
    return in_child(KWin(), "kwin", program)


def gnome_scenario(program):
    # The extension installed and enabled for the session's user before the Shell starts.
    return in_child(GnomeShell(env={"PESTREL_GNOME_EXTENSION": os.environ["PESTREL_GNOME_EXTENSION"]}), "gnome",
                    program)


def main(argv):
    if len(argv) == 4 and argv[1] == "--scenario":
        try:
            {"kwin": on_kwin, "gnome": on_gnome}[argv[2]](argv[3])
            return 0
        except AssertionError as error:
            print(f"FAIL {argv[2]}: {error!r}")
            traceback.print_exc()
            return 1
    program = argv[1]
    passed, failed = 0, 0
    for name, scenario in (("kwin", kwin_scenario), ("gnome", gnome_scenario)):
        if scenario(program):
            passed += 1
        else:
            print(f"FAIL {name}")
            failed += 1
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
