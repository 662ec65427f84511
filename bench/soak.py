"""A long run of the real program, to show that nothing creeps: a stream of one-minute focus windows and one-minute
rests, with the window in front changing every few seconds between the picked xterm and one that is not picked, so
that phrases and sound effects play. Resident memory is read every 30 s; it should grow by less than 2 MB after the
first minutes. The program's open files and threads are counted at the end of the warm-up and again at the end of
the run, at the same point of a focus window, and once more back on the home screen. Prints the figures; asserts
nothing.

PESTREL_SOAK_MINUTES (default 30) sets the length of the run, PESTREL_SOAK_WARMUP (default 5) the minutes before
the first count."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from pestrel_driver import PestrelDriver, wait  # noqa: E402
from session_process import XtermFront, load_average, memory_kib  # noqa: E402

SEGMENT_SECONDS = 60
# How often the window in front changes, and how long of each focus window the picked one stays in front.
SWITCH_SECONDS = 5


def counts(pid):
    """Open file descriptors and threads of the process."""
    return len(os.listdir(f"/proc/{pid}/fd")), len(os.listdir(f"/proc/{pid}/task"))


def state(program, env):
    """The running program's state word from --status ("running", "paused", "idle", ...)."""
    done = subprocess.run([program, "--status"], env=env, capture_output=True, text=True, timeout=60)
    return json.loads(done.stdout).get("state") if done.returncode == 0 else None


def xterm(title, geometry):
    process = subprocess.Popen(["xterm", "-T", title, "-geometry", geometry, "-e", "sleep", "86400"])
    window = wait(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                         capture_output=True, text=True).stdout.split(), 20, title)[0]
    return process, window


def main(program):
    minutes = float(os.environ.get("PESTREL_SOAK_MINUTES", "30"))
    warmup = float(os.environ.get("PESTREL_SOAK_WARMUP", "5"))
    cycles = int(minutes * 60 // (2 * SEGMENT_SECONDS)) + 2
    segments = []
    for _ in range(cycles):
        segments.append({"focus": {"name": "Soak", "minutes": SEGMENT_SECONDS // 60, "mode": "taunt"}})
        segments.append({"restMinutes": SEGMENT_SECONDS // 60})
    data_home = tempfile.mkdtemp(prefix="pestrel-soak-")
    os.makedirs(os.path.join(data_home, "io.pestrel.Pestrel"))
    with open(os.path.join(data_home, "io.pestrel.Pestrel", "settings.json"), "w", encoding="utf-8") as f:
        # Nobody touches the test desktop: being away must not pause the stream.
        json.dump({"savedStream": {"name": "Soak stream", "segments": segments[:-1]}, "awayAfterSeconds": 0,
                   "notifications": False}, f)

    work, work_window = xterm(XtermFront.title, "80x20+600+100")
    other, other_window = xterm("pestrel-soak-elsewhere", "80x20+100+400")
    driver = PestrelDriver(program, data_home=data_home)
    pid = driver.process.pid
    try:
        driver.wait_for("Pick your focus windows below", timeout=20)
        driver.press("Refresh window list")
        driver.activate(driver.find(XtermFront.tile, timeout=20))
        subprocess.run([program, "--start", "Soak stream"], env=driver.env, check=True, timeout=60)
        start = time.monotonic()
        samples = []
        at_warmup = None
        front = 0
        next_sample = start
        while time.monotonic() - start < minutes * 60:
            # Two switches in three leave the picked window in front: on task most of the time, off now and then.
            front += 1
            window = other_window if front % 3 == 0 else work_window
            subprocess.run(["xdotool", "windowactivate", window], check=False, timeout=20)
            now = time.monotonic()
            if now >= next_sample:
                samples.append((now - start, memory_kib(pid, "VmRSS")))
                next_sample += 30
            if at_warmup is None and now - start >= warmup * 60:
                at_warmup = (memory_kib(pid, "VmRSS"), *counts(pid))
            time.sleep(SWITCH_SECONDS)
        at_end = (memory_kib(pid, "VmRSS"), *counts(pid))
        running_at_end = state(program, driver.env)
        subprocess.run([program, "--abort"], env=driver.env, check=False, timeout=60)
        wait(lambda: state(program, driver.env) in ("idle", "aborted", "finished"), 30, "the stream to end")
        home = counts(pid)
    finally:
        driver.close()
        for process in (work, other):
            process.terminate()
        shutil.rmtree(data_home, ignore_errors=True)

    if running_at_end != "running":
        print(f"  the stream was not running at the end ({running_at_end}): the figures below cover less")
    after_warmup = [kib for t, kib in samples if t >= warmup * 60]
    print(f"Soak: {minutes:.0f} min of one-minute focus windows and rests, the window in front changing every "
          f"{SWITCH_SECONDS} s; load average {load_average()}")
    if at_warmup is None:
        print("  the run was shorter than the warm-up: nothing to compare")
        return
    print(f"  resident memory: {at_warmup[0] / 1024:.1f} MiB after {warmup:.0f} min, {at_end[0] / 1024:.1f} MiB at "
          f"the end: growth {(at_end[0] - at_warmup[0]) / 1024:+.2f} MiB (highest after the warm-up "
          f"{max(after_warmup) / 1024:.1f} MiB)")
    print(f"  open files: {at_warmup[1]} after the warm-up, {at_end[1]} at the end, {home[0]} back home")
    print(f"  threads: {at_warmup[2]} after the warm-up, {at_end[2]} at the end, {home[1]} back home")
    print("  memory every 30 s (MiB): " + " ".join(f"{kib / 1024:.1f}" for _, kib in samples))


if __name__ == "__main__":
    main(sys.argv[1])
