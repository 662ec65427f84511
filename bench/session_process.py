"""Measures the running Pestrel program: launch to first frame, CPU over a one-minute test session, and for a focus
session with a picked window in front, once with the tick sounding and once with it silenced: CPU per thread and
in total, resident memory, and wake-ups per second (context switches). With a second argument, also the bare Qt
window of bench/redraw_reference.cpp, the floor those figures stand on. Prints the figures; asserts nothing.

PESTREL_BENCH_RUNS (default 3) and PESTREL_BENCH_SECONDS (default 60) set how many runs of how long the running
session is measured for; the figures are the medians of the runs.

PESTREL_BENCH_FRONT=chromium measures only what a browser in front costs: focus sessions with the tick off and a
distraction set, with the picked window in front, alternately an xterm and a Chromium window showing a static local page, and prints
both medians and their difference. Runs alternate so that a change in the machine's other load falls on both."""
import json
import re
import statistics
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from pestrel_driver import PestrelDriver, wait  # noqa: E402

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


def thread_switches(pid):
    """Context switches of each thread so far, by thread id: every one is a wake-up of that thread."""
    switches = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
            switches[tid] = int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"])
        except (FileNotFoundError, ProcessLookupError, KeyError, ValueError):
            pass
    return switches


# Threads that exist for sound: Qt Multimedia's player and output threads, PulseAudio client loops.
AUDIO_THREAD = re.compile(r"audio|demux|pulse|threaded-ml|loop-stream|decod", re.IGNORECASE)


def memory_kib(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def first_frame_ms(program):
    """Launch to the first frame with the home screen in it: wall time since the process began and the CPU time
    it used until then, in ms, as the program's own start-up trace reports them (PESTREL_TRACE_START). The trace
    counts from the kernel's record of the process's start and needs no polling, which on a small machine would
    compete with the program for the processor. Also returns every mark of the trace, for the breakdown."""
    env = dict(os.environ, XDG_DATA_HOME=tempfile.mkdtemp(prefix="pestrel-bench-"), PESTREL_TRACE_START="1")
    env.pop("QT_QPA_PLATFORM", None)
    proc = subprocess.Popen([program], env=env, stderr=subprocess.PIPE, text=True)
    marks = {}
    try:
        deadline = time.monotonic() + 30
        for line in proc.stderr:
            found = re.match(r"pestrel start: (.+?)\s+([\d.]+) ms wall\s+([\d.]+) ms cpu", line)
            if found:
                marks[found.group(1)] = (float(found.group(2)), float(found.group(3)))
                if found.group(1) == "first frame":
                    return marks["first frame"][0], marks["first frame"][1], marks
            if time.monotonic() > deadline:
                break
        raise TimeoutError("no first frame within 30 s")
    finally:
        proc.terminate()
        proc.wait(10)


def load_average():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def main(program, reference=None):
    runs = int(os.environ.get("PESTREL_BENCH_RUNS", "3"))
    seconds = float(os.environ.get("PESTREL_BENCH_SECONDS", "60"))
    if os.environ.get("PESTREL_BENCH_FRONT") == "chromium":
        compare_fronts(program, runs, seconds)
        return
    load = load_average()
    launches = [first_frame_ms(program) for _ in range(5)]
    walls = sorted(wall for wall, _, _ in launches)
    cpus = sorted(cpu for _, cpu, _ in launches)
    print(f"launch to first frame: median {statistics.median(walls):.0f} ms "
          f"(runs: {', '.join(f'{x:.0f}' for x in walls)}); "
          f"CPU until then: median {statistics.median(cpus):.0f} ms; load average {load}")
    # Where the time goes: the median of each mark of the trace, in the order they came.
    for name in launches[0][2]:
        wall = statistics.median(m[name][0] for _, _, m in launches if name in m)
        cpu = statistics.median(m[name][1] for _, _, m in launches if name in m)
        print(f"    {name:<24} {wall:6.0f} ms wall {cpu:6.0f} ms cpu")

    measure_session(program)
    for tick in (True, False):
        what = "picked window in front, " + ("tick on (0.5)" if tick else "tick off")
        report_running(what, [measure_running(program, tick, seconds) for _ in range(runs)], seconds)
    if reference and os.path.exists(reference):
        report_reference([measure_reference(reference, seconds) for _ in range(runs)], seconds)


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




class XtermFront:
    """The picked window: an xterm running nothing."""

    title = "pestrel-bench-work"
    tile = f"XTerm \u2014 {title}"

    def __init__(self):
        self.process = subprocess.Popen(["xterm", "-T", self.title, "-geometry", "80x20+600+100", "-e", "sleep",
                                         "600"])

    def window(self):
        return wait(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{self.title}$"],
                                           capture_output=True, text=True).stdout.split(), 20, "the xterm")[0]

    def close(self):
        self.process.terminate()


class ChromiumFront:
    """The picked window: Chromium with a fresh profile showing one static local page (the browser end-to-end
    test's way of starting it)."""

    title = "Pestrel bench page"
    tile = f"Chromium \u2014 {title} - Chromium"

    def __init__(self):
        from e2e_browser_tabs_test import chromium_command, stop_chromium
        self.stop = stop_chromium
        self.folder = tempfile.mkdtemp(prefix="pestrel-bench-browser-")
        page = os.path.join(self.folder, "page.html")
        with open(page, "w", encoding="utf-8") as f:
            f.write(f'<!doctype html><meta charset="utf-8"><title>{self.title}</title><p>A page that never changes.\n')
        self.process = subprocess.Popen(chromium_command(os.path.join(self.folder, "profile"), ["file://" + page]),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)

    def window(self):
        return wait(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                            f"^{self.title} - Chromium$"], capture_output=True, text=True
                                           ).stdout.split(), 60, "the Chromium window")[0]

    def close(self):
        self.stop(self.process)
        shutil.rmtree(self.folder, ignore_errors=True)


def measure_running(program, tick, seconds, front_kind=XtermFront, distractions=()):
    """One run: a ten-minute focus session with a picked window in front (an xterm unless told), the tick at 0.5
    or silenced, and the distractions given (titles are read and judged only when there are some). Returns the CPU share of each thread name (% of one core), the total, the audio threads' share,
    RSS and wake-ups."""
    data_home = tempfile.mkdtemp(prefix="pestrel-bench-")
    app_dir = os.path.join(data_home, "io.pestrel.Pestrel")
    os.makedirs(app_dir)
    with open(os.path.join(app_dir, "settings.json"), "w", encoding="utf-8") as f:
        settings = {"savedTimers": [{"name": "Bench focus", "minutes": 10, "mode": "taunt"}],
                    "vol.tick": 0.5 if tick else 0.0}
        if distractions:
            settings["distractions"] = list(distractions)
        json.dump(settings, f)
    front = front_kind()
    driver = None
    try:
        window = front.window()
        driver = PestrelDriver(program, data_home=data_home)
        proc = driver.process
        driver.wait_for("Pick your focus windows below", timeout=20)
        driver.press("Refresh window list")
        driver.activate(driver.find(front.tile, timeout=20))
        driver.press("Start focus")
        driver.wait_for("ON TASK", timeout=10)
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
        driver.wait_for("ON TASK", timeout=10)
        time.sleep(3)
        before, switches0, t0 = thread_cpu_seconds(proc.pid), thread_switches(proc.pid), time.monotonic()
        time.sleep(seconds)
        after, switches1, t1 = thread_cpu_seconds(proc.pid), thread_switches(proc.pid), time.monotonic()
        wall = t1 - t0
        by_name = {}
        for tid, (name, cpu) in after.items():
            used = cpu - before.get(tid, (name, 0.0))[1]
            by_name[name] = by_name.get(name, 0.0) + 100 * used / wall
        wakeups = {}
        for tid, count in switches1.items():
            name = after.get(tid, before.get(tid, ("?", 0)))[0]
            wakeups[name] = wakeups.get(name, 0.0) + (count - switches0.get(tid, 0)) / wall
        return {
            "threads": by_name,
            "total": sum(by_name.values()),
            "audio": sum(v for k, v in by_name.items() if AUDIO_THREAD.search(k)),
            "rss": memory_kib(proc.pid, "VmRSS") / 1024,
            "wakeups": wakeups,
            "wakeups_total": sum(wakeups.values()),
        }
    finally:
        if driver:
            driver.close()
        front.close()
        shutil.rmtree(data_home, ignore_errors=True)


def compare_fronts(program, runs, seconds):
    """What a browser in front costs the running session: runs with the xterm and with Chromium in front, taken
    in turn, the tick off, with a distraction that neither title holds (so that titles are read and judged)."""
    results = {XtermFront: [], ChromiumFront: []}
    for _ in range(runs):
        for kind in results:
            results[kind].append(measure_running(program, False, seconds, kind, distractions=["YouTube"]))
    report_running("tick off, xterm in front", results[XtermFront], seconds)
    report_running("tick off, Chromium (a static page) in front", results[ChromiumFront], seconds)
    xterm = statistics.median(r["total"] for r in results[XtermFront])
    chromium = statistics.median(r["total"] for r in results[ChromiumFront])
    print(f"Chromium in front instead of the xterm: {chromium - xterm:+.3f} % of one core "
          f"(medians of {runs} runs each; load average {load_average()})")


def measure_reference(reference, seconds):
    """One run of the bare Qt window that redraws a label once a second: its CPU share and wake-ups."""
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    proc = subprocess.Popen([reference], env=env)
    try:
        time.sleep(3)
        before, switches0, t0 = thread_cpu_seconds(proc.pid), thread_switches(proc.pid), time.monotonic()
        time.sleep(seconds)
        after, switches1, t1 = thread_cpu_seconds(proc.pid), thread_switches(proc.pid), time.monotonic()
        used = sum(cpu - before.get(tid, (name, 0.0))[1] for tid, (name, cpu) in after.items())
        woken = sum(count - switches0.get(tid, 0) for tid, count in switches1.items())
        return 100 * used / (t1 - t0), woken / (t1 - t0)
    finally:
        proc.terminate()
        proc.wait(10)


def report_reference(runs, seconds):
    shares = [share for share, _ in runs]
    print(f"Reference: a bare Qt window that changes one label once a second, median of {len(runs)} runs of "
          f"{seconds:.0f} s")
    print(f"  {'all threads':<20} {statistics.median(shares):7.3f} % of one core"
          f"  (runs: {', '.join('%.3f' % x for x in shares)})")
    print(f"  {'wake-ups':<20} {statistics.median(w for _, w in runs):7.1f} per second")


def report_running(what, runs, seconds):
    def median(values):
        return statistics.median(values) if values else 0.0

    print(f"Focus session, {what}: median of {len(runs)} runs of {seconds:.0f} s")
    print(f"  {'all threads':<20} {median([r['total'] for r in runs]):7.3f} % of one core"
          f"  (runs: {', '.join('%.3f' % r['total'] for r in runs)})")
    print(f"  {'audio threads':<20} {median([r['audio'] for r in runs]):7.3f} % of one core")
    print(f"  {'RSS':<20} {median([r['rss'] for r in runs]):7.1f} MiB")
    print(f"  {'wake-ups':<20} {median([r['wakeups_total'] for r in runs]):7.1f} per second")
    names = sorted({n for r in runs for n in r["threads"]}, key=lambda n: -median([r["threads"].get(n, 0) for r in runs]))
    for name in names:
        cpu = median([r["threads"].get(name, 0.0) for r in runs])
        wake = median([r["wakeups"].get(name, 0.0) for r in runs])
        if cpu > 0.0005 or wake > 0.05:
            print(f"    {name:<18} {cpu:7.3f} % {wake:7.1f} wake-ups/s")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
