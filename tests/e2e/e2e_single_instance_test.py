"""One Pestrel per user: a second launch raises the first and exits 0; two launches at the same moment leave one
program running; without a session bus the lock file in the data folder keeps a second program out, and a lock
left by a killed program is taken over; two session buses sharing one data folder still get one program."""
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from pestrel_driver import PestrelDriver, wait  # noqa: E402


def fresh_env(**extra):
    env = dict(os.environ, XDG_DATA_HOME=tempfile.mkdtemp(prefix="pestrel-instance-"), **extra)
    env.pop("QT_QPA_PLATFORM", None)
    return env


def active_pid():
    done = subprocess.run(["xdotool", "getactivewindow", "getwindowpid"], capture_output=True, text=True)
    return int(done.stdout) if done.returncode == 0 and done.stdout.strip() else None


def window_of(pid, title="Pestrel"):
    """The visible window of process `pid` titled `title`."""
    done = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", f"^{title}$"],
                          capture_output=True, text=True)
    return done.stdout.split()[0] if done.returncode == 0 and done.stdout.split() else None


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def second_launch_raises_the_first(program):
    driver = PestrelDriver(program)
    xterm = subprocess.Popen(["xterm", "-title", "elsewhere"])
    try:
        driver.wait_for("Pick your focus windows below", timeout=20)
        window = wait(lambda: window_of(xterm.pid, "elsewhere"), 10, "the xterm window")
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
        wait(lambda: active_pid() == xterm.pid, 5, "the xterm in front")
        second = subprocess.run([program], env=driver.env, capture_output=True, text=True, timeout=30)
        assert second.returncode == 0, second.stderr
        wait(lambda: active_pid() == driver.process.pid, 5, "the first Pestrel raised in front")
        assert driver.process.poll() is None
    finally:
        stop(xterm)
        driver.close()


def simultaneous_launches_leave_one(program):
    env = fresh_env()
    launches = [subprocess.Popen([program], env=env, stderr=subprocess.PIPE, text=True) for _ in range(2)]
    try:
        finished = wait(lambda: [p for p in launches if p.poll() is not None], 30, "one launch to hand over")
        assert len(finished) == 1 and finished[0].returncode == 0, finished[0].stderr.read()

        # The one left owns the name and answers once its home screen is up; by then it has settled.
        def status():
            done = subprocess.run([program, "--status"], env=env, capture_output=True, text=True, timeout=30)
            return done if done.returncode == 0 else None
        answer = wait(status, 30, "the running Pestrel to answer --status", interval=0.2)
        assert '"state":"idle"' in answer.stdout, answer
        running = [p for p in launches if p.poll() is None]
        assert len(running) == 1, "both launches ended"
    finally:
        for p in launches:
            stop(p)


def lock_without_a_bus(program):
    env = fresh_env(DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/pestrel-test-bus")
    lock = os.path.join(env["XDG_DATA_HOME"], "io.pestrel.Pestrel", "pestrel.lock")
    first = subprocess.Popen([program], env=env)
    third = None
    try:
        wait(lambda: window_of(first.pid), 20, "the first window without a bus")
        assert os.path.exists(lock)
        second = subprocess.run([program], env=env, capture_output=True, text=True, timeout=30)
        assert second.returncode == 1 and "already running" in second.stderr, second
        status = subprocess.run([program, "--status"], env=env, capture_output=True, text=True, timeout=30)
        assert status.returncode == 1 and "not running" in status.stderr, status
        assert first.poll() is None

        # A program killed outright leaves its lock; the next launch takes it over.
        first.send_signal(signal.SIGKILL)
        first.wait()
        assert os.path.exists(lock)
        third = subprocess.Popen([program], env=env)
        wait(lambda: window_of(third.pid), 20, "a launch after the killed one")
        with open(lock, encoding="utf-8") as f:
            assert f.readline().strip() == str(third.pid)
    finally:
        stop(first)
        if third:
            stop(third)


def two_buses_one_data_folder(program):
    env = fresh_env()
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                           text=True)
    first = subprocess.Popen([program], env=env)
    try:
        other_bus = bus.stdout.readline().strip()
        wait(lambda: window_of(first.pid), 20, "the first window")
        other = subprocess.run([program], env=dict(env, DBUS_SESSION_BUS_ADDRESS=other_bus), capture_output=True,
                               text=True, timeout=30)
        assert other.returncode == 1 and "already running" in other.stderr, other
        assert first.poll() is None
    finally:
        stop(first)
        stop(bus)


def main(program):
    second_launch_raises_the_first(program)
    simultaneous_launches_leave_one(program)
    lock_without_a_bus(program)
    two_buses_one_data_folder(program)
    print("4 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1])
