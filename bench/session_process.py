"""Measures the running Pestrel program: launch to first frame, CPU over a 60 s focus session, peak and settled
RSS. Prints the figures; asserts nothing."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from pestrel_driver import PestrelDriver  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def memory_kib(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def first_frame_ms(program):
    """Launch to the main window being mapped and viewable, in ms."""
    env = dict(os.environ, XDG_DATA_HOME=tempfile.mkdtemp(prefix="pestrel-bench-"))
    env.pop("QT_QPA_PLATFORM", None)
    start = time.monotonic()
    proc = subprocess.Popen([program], env=env)
    try:
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Pestrel$"],
                       check=True, stdout=subprocess.DEVNULL, timeout=30)
        return (time.monotonic() - start) * 1000
    finally:
        proc.terminate()
        proc.wait(10)


def main(program):
    launches = sorted(first_frame_ms(program) for _ in range(5))
    print(f"launch to first frame: median {launches[2]:.0f} ms (runs: {', '.join(f'{x:.0f}' for x in launches)})")

    for accessibility in (False, True):
        measure_session(program, accessibility)


def window_shot(window):
    return subprocess.run(["import", "-window", window, "png:-"], capture_output=True, check=True).stdout


def measure_session(program, accessibility):
    """CPU and memory while a one-minute test session runs. Without the accessibility bus the session is
    started by a click on the "1-min test" button at the bottom centre of the window."""
    if accessibility:
        driver = PestrelDriver(program)
        proc = driver.process
        driver.wait_for("Pick your focus windows below", timeout=20)
        driver.press("1-min test")
        driver.wait_for("ON TASK", timeout=10)
    else:
        env = dict(os.environ, XDG_DATA_HOME=tempfile.mkdtemp(prefix="pestrel-bench-"),
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="0", QT_ACCESSIBILITY="0")
        env.pop("QT_QPA_PLATFORM", None)
        proc = subprocess.Popen([program], env=env)
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Pestrel$"],
                                capture_output=True, text=True, timeout=30).stdout.split()[0]
        time.sleep(1.5)
        geometry = dict(line.split("=") for line in subprocess.run(
            ["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True).stdout.split())
        x = int(geometry["X"]) + int(geometry["WIDTH"]) // 2
        y = int(geometry["Y"]) + int(geometry["HEIGHT"]) - 22
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)
        before = window_shot(window)
        time.sleep(2)
        if window_shot(window) == before:
            raise SystemExit("the session did not start (the countdown did not move)")
    try:
        pid = proc.pid
        time.sleep(2)
        cpu0, t0 = cpu_seconds(pid), time.monotonic()
        time.sleep(55)
        cpu1, t1 = cpu_seconds(pid), time.monotonic()
        share = 100 * (cpu1 - cpu0) / (t1 - t0)
        label = "with the accessibility bus on" if accessibility else "accessibility off"
        print(f"CPU during a focus session ({label}): {share:.2f} % of one core over {t1 - t0:.0f} s")
        print(f"RSS ({label}): peak {memory_kib(pid, 'VmHWM') / 1024:.1f} MiB, "
              f"settled {memory_kib(pid, 'VmRSS') / 1024:.1f} MiB")
    finally:
        proc.terminate()
        proc.wait(10)


if __name__ == "__main__":
    main(sys.argv[1])
