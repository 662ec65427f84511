"""The desktop's do-not-disturb with a real dunst, the notification service on the test desktop, and the real program
driven from its command line. A quick stream of two 10-second focus windows with a 10-second rest:
- dunst is paused while focus runs (start, resume, the second focus window after the rest) and not while paused,
  resting, or after the end of a focus window;
- while it is paused the state from before is kept in the data folder;
- Pestrel killed (SIGKILL) while holding leaves dunst paused, and the next start unpauses it and removes the file;
- a damaged state file at start: dunst is unpaused (notifications shown), nothing crashes.
"""
import json
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from pestrel_driver import PestrelDriver, wait  # noqa: E402

SETTINGS = {
    "savedTimers": [{"name": "Essay", "minutes": 1, "mode": "taunt"}],
    "idleFocusSeconds": 10, "idleRestSeconds": 10, "idleWindows": 2,
}


def dunst_paused():
    answer = subprocess.run(["dunstctl", "is-paused"], capture_output=True, text=True, timeout=10).stdout.strip()
    assert answer in ("true", "false"), answer
    return answer == "true"


def wait_paused(value, what, timeout=15):
    wait(lambda: dunst_paused() == value, timeout, f"dunst {'paused' if value else 'not paused'} {what}")


def run(program, env, *args):
    done = subprocess.run([program, *args], env=env, capture_output=True, text=True, timeout=40)
    assert done.returncode == 0, f"{args}: exit {done.returncode}\n{done.stderr}"
    return done.stdout


def status(program, env):
    return json.loads(run(program, env, "--status"))


def wait_status(program, env, predicate, what, timeout=30):
    return wait(lambda: predicate(status(program, env)), timeout, what, interval=0.2)


def main(program):
    work = tempfile.mkdtemp(prefix="pestrel-dnd-")
    data_home = os.path.join(work, "data")
    app_dir = os.path.join(data_home, "io.pestrel.Pestrel")
    os.makedirs(app_dir)
    with open(os.path.join(app_dir, "settings.json"), "w", encoding="utf-8") as f:
        json.dump(SETTINGS, f)
    state_file = os.path.join(app_dir, "do-not-disturb.json")
    env = dict(os.environ, XDG_DATA_HOME=data_home)
    env.pop("QT_QPA_PLATFORM", None)

    dunst = subprocess.Popen(["dunst"], stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "dunst.log"), "w"))
    driver = None
    try:
        # Asked of the bus, not of dunst: a call to the service would have the bus start a dunst of its own.
        wait(lambda: "true" in subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
             "--method", "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.Notifications"],
            capture_output=True, text=True).stdout, 10, "dunst on the bus")
        assert not dunst_paused()

        driver = PestrelDriver(program, data_home=data_home)
        wait_status(program, env, lambda s: s["state"] == "idle", "the ready session")
        run(program, env, "--start")
        wait_paused(True, "once focus runs")
        with open(state_file, encoding="utf-8") as f:
            assert json.load(f) == {"backend": "dunst", "before": False}

        run(program, env, "--pause")
        wait_paused(False, "while paused")
        assert not os.path.exists(state_file)
        run(program, env, "--resume")
        wait_paused(True, "after the resume")

        wait_status(program, env, lambda s: s["segment"] == "rest", "the rest")
        wait_paused(False, "during the rest")
        wait_status(program, env, lambda s: s["segment"] == "focus" and s["state"] == "running",
                    "the second focus window")
        wait_paused(True, "in the second focus window")

        # Killed while holding: nothing puts it back, the file says what to.
        driver.process.send_signal(signal.SIGKILL)
        driver.process.wait(10)
        driver = None
        assert dunst_paused()
        with open(state_file, encoding="utf-8") as f:
            assert json.load(f) == {"backend": "dunst", "before": False}

        driver = PestrelDriver(program, data_home=data_home)
        wait_paused(False, "after the next start")
        wait(lambda: not os.path.exists(state_file), 10, "the state file removed")
        driver.close()
        driver = None

        # A damaged file: notifications shown is what comes back.
        subprocess.run(["dunstctl", "set-paused", "true"], check=True, timeout=10)
        with open(state_file, "wb") as f:
            f.write(b'{"backend":"dun\xff')
        driver = PestrelDriver(program, data_home=data_home)
        wait_paused(False, "after a start with a damaged file")
        wait(lambda: not os.path.exists(state_file), 10, "the damaged file removed")
        assert driver.process.poll() is None
    finally:
        if driver is not None:
            driver.close()
        dunst.terminate()
        dunst.wait(5)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1])
