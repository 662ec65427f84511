"""Measures the running Pestrel program: launch to first frame, CPU over a one-minute test session, CPU per thread
over 60 s of a focus session with a picked window in front and the tick silenced, peak and settled RSS. Prints
the figures; asserts nothing."""
import json
import os
import shutil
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


def thread_cpu_seconds(pid):
    """CPU seconds of each thread of the process, by thread id: (name, seconds). schedstat counts nanoseconds,
    where stat counts 10 ms ticks, too coarse for a thread that works a few milliseconds a minute."""
    threads = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                threads[tid] = (name, int(f.read().split()[0]) / 1e9)
        except (FileNotFoundError, ProcessLookupError, IndexError, ValueError):
            pass
    return threads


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
    measure_watching(program)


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


def measure_watching(program, seconds=60):
    """CPU per thread while a focus session runs with its picked window in front and the tick silenced: the
    watcher's work is what is left on the main thread besides the 200 ms ticker."""
    data_home = tempfile.mkdtemp(prefix="pestrel-bench-")
    app_dir = os.path.join(data_home, "io.pestrel.Pestrel")
    os.makedirs(app_dir)
    with open(os.path.join(app_dir, "settings.json"), "w", encoding="utf-8") as f:
        json.dump({"savedTimers": [{"name": "Bench focus", "minutes": 10, "mode": "taunt"}], "vol.tick": 0.0}, f)
    title = "pestrel-bench-work"
    work = subprocess.Popen(["xterm", "-T", title, "-geometry", "80x20+600+100", "-e", "sleep", "600"])
    driver = PestrelDriver(program, data_home=data_home)
    proc = driver.process
    try:
        driver.wait_for("Pick your focus windows below", timeout=20)
        driver.press("Refresh window list")
        driver.activate(driver.find(f"XTerm \u2014 {title}", timeout=20))
        driver.press("Start focus")
        driver.wait_for("ON TASK", timeout=10)
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], capture_output=True,
                                text=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
        driver.wait_for("ON TASK", timeout=10)
        time.sleep(2)
        before, t0 = thread_cpu_seconds(proc.pid), time.monotonic()
        time.sleep(seconds)
        after, t1 = thread_cpu_seconds(proc.pid), time.monotonic()
        wall = t1 - t0
        total = 0.0
        print(f"CPU per thread, focus session with the picked window in front, tick silenced, over {wall:.0f} s:")
        for tid, (name, cpu) in sorted(after.items(), key=lambda item: -(item[1][1] - before.get(item[0], ("", 0))[1])):
            used = cpu - before.get(tid, (name, 0.0))[1]
            total += used
            if used > 0:
                print(f"  {name:<20} {100 * used / wall:7.3f} % of one core")
        print(f"  {'all threads':<20} {100 * total / wall:7.3f} % of one core")
    finally:
        driver.close()
        work.terminate()
        shutil.rmtree(data_home, ignore_errors=True)
