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

    measure_session(program)


def measure_session(program):
    """CPU and memory while a one-minute test session runs, started through the accessibility bus (which the
    program then keeps serving, so the figure includes that work). The program is stopped before the minute
    ends, so no summary is posted."""
    driver = PestrelDriver(program)
    proc = driver.process
    try:
        driver.wait_for("Pick your focus windows below", timeout=20)
        driver.press("1-min test")
        driver.wait_for("ON TASK", timeout=10)
        time.sleep(2)
        cpu0, t0 = cpu_seconds(proc.pid), time.monotonic()
        time.sleep(45)
        cpu1, t1 = cpu_seconds(proc.pid), time.monotonic()
        share = 100 * (cpu1 - cpu0) / (t1 - t0)
        print(f"CPU during a focus session: {share:.2f} % of one core over {t1 - t0:.0f} s")
        print(f"RSS: peak {memory_kib(proc.pid, 'VmHWM') / 1024:.1f} MiB, "
              f"settled {memory_kib(proc.pid, 'VmRSS') / 1024:.1f} MiB")
    finally:
        driver.close()


if __name__ == "__main__":
    main(sys.argv[1])
