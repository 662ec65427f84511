"""Measures the running Pestrel program: launch to first frame, CPU over a one-minute test session, and for a focus
session with a picked window in front, once with the tick sounding and once with it silenced: CPU per thread and
in total, resident memory, and wake-ups per second (context switches). With a second argument, also the bare Qt
window of bench/redraw_reference.cpp, the floor those figures stand on: it is measured in every round, beside the
two sessions, and each session's CPU is also given as its ratio to the reference of its round. Prints the figures;
asserts nothing.

PESTREL_BENCH_RUNS (default 5) and PESTREL_BENCH_SECONDS (default 30) set how many rounds of how long the running
session and the reference are measured for; the figures are the medians of the rounds, each with the median of the
machine's one-minute load average at the end of its runs. PESTREL_BENCH_LAUNCH=0 leaves out the launch and
one-minute-session figures.

CPU is counted in clock ticks (10 ms) per minute, from the kernel's per-thread run time in nanoseconds. A wake-up is
a context switch of a thread, voluntary (it slept and was woken) or not (another task took the processor); both are
counted, and the voluntary ones are also given apart, since the others grow with the machine's load.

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
    """Context switches of each thread so far, by thread id: (voluntary, not voluntary). A voluntary one is a
    wake-up of that thread; the others are the processor taken from it, more of them the busier the machine."""
    switches = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
            switches[tid] = (int(fields["voluntary_ctxt_switches"]), int(fields["nonvoluntary_ctxt_switches"]))
        except (FileNotFoundError, ProcessLookupError, KeyError, ValueError):
            pass
    return switches


def sample(pid):
    """What the figures of a run are taken from: CPU and switches of each thread, and the time."""
    return thread_cpu_seconds(pid), thread_switches(pid), time.monotonic()


def usage(pid, first, last):
    """CPU and wake-ups between two samples of process `pid`: the total CPU share (% of one core) and by thread
    name, the wake-ups per second of the main thread and of all the others together (each split into voluntary
    and all), by thread name, and the number of threads at each end. A thread that began in between counts from
    zero; one that ended counts the one wake-up it ended with."""
    (cpu0, switches0, t0), (cpu1, switches1, t1) = first, last
    wall = t1 - t0
    main = str(pid)
    by_name = {}
    for tid, (name, cpu) in cpu1.items():
        used = cpu - cpu0.get(tid, (name, 0.0))[1]
        by_name[name] = by_name.get(name, 0.0) + 100 * used / wall
    wakeups = {}
    main_wakeups = [0.0, 0.0]
    other_wakeups = [0.0, 0.0]
    for tid, (voluntary, forced) in switches1.items():
        name = cpu1.get(tid, cpu0.get(tid, ("?", 0)))[0]
        v0, f0 = switches0.get(tid, (0, 0))
        voluntary_rate = (voluntary - v0) / wall
        all_rate = (voluntary - v0 + forced - f0) / wall
        wakeups[name] = wakeups.get(name, 0.0) + all_rate
        into = main_wakeups if tid == main else other_wakeups
        into[0] += voluntary_rate
        into[1] += all_rate
    # A thread that ended in between (a pool's idle thread expiring) woke at least once, to end.
    ended = [tid for tid in switches0 if tid not in switches1]
    for tid in ended:
        name = cpu0.get(tid, ("?", 0))[0]
        wakeups[name] = wakeups.get(name, 0.0) + 1 / wall
        other_wakeups[0] += 1 / wall
        other_wakeups[1] += 1 / wall
    return {
        "threads": by_name,
        "total": sum(by_name.values()),
        "audio": sum(v for k, v in by_name.items() if AUDIO_THREAD.search(k)),
        "wakeups": wakeups,
        "wakeups_total": sum(wakeups.values()),
        "main_voluntary": main_wakeups[0],
        "main_wakeups": main_wakeups[1],
        "other_voluntary": other_wakeups[0],
        "other_wakeups": other_wakeups[1],
        "thread_count": (len(cpu0), len(cpu1)),
    }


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
    runs = int(os.environ.get("PESTREL_BENCH_RUNS", "5"))
    seconds = float(os.environ.get("PESTREL_BENCH_SECONDS", "30"))
    if os.environ.get("PESTREL_BENCH_FRONT") == "chromium":
        compare_fronts(program, runs, seconds)
        return
    # A build tree that was built without its assets has no tick to sound (and draws in fallback typefaces): its
    # figures would not be the program's.
    if not os.path.isdir(os.path.join(os.path.dirname(program), "assets", "audio", "tick")):
        print(f"warning: no sounds beside {program}: build the target pestrel_assets; the tick cannot sound")
    if os.environ.get("PESTREL_BENCH_LAUNCH", "1") != "0":
        measure_launch(program)
        measure_session(program)
    if not (reference and os.path.exists(reference)):
        reference = None
    # Rounds of the reference window and the two sessions, one after the other, so that a change in the machine's
    # other load falls on all three; each session is set against the reference of its own round.
    rounds = []
    for _ in range(runs):
        rounds.append({
            "reference": measure_reference(reference, seconds) if reference else None,
            "on": measure_running(program, True, seconds),
            "off": measure_running(program, False, seconds),
        })
    for key, what in (("on", "tick on (0.5)"), ("off", "tick off")):
        report_running("picked window in front, " + what, [r[key] for r in rounds], seconds)
    if reference:
        report_reference([r["reference"] for r in rounds], seconds)
        report_ratios(rounds)


def measure_launch(program):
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
        first = sample(proc.pid)
        time.sleep(seconds)
        figures = usage(proc.pid, first, sample(proc.pid))
        figures["rss"] = memory_kib(proc.pid, "VmRSS") / 1024
        figures["load"] = float(load_average())
        return figures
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
    """One run of the bare Qt window that redraws a label once a second, with the same xterm in front as the
    sessions have: its CPU, wake-ups and memory."""
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    front = XtermFront()
    proc = None
    try:
        window = front.window()
        proc = subprocess.Popen([reference], env=env)
        wait(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid)],
                                    capture_output=True, text=True).stdout.split(), 20, "the reference window")
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
        time.sleep(3)
        first = sample(proc.pid)
        time.sleep(seconds)
        figures = usage(proc.pid, first, sample(proc.pid))
        figures["rss"] = memory_kib(proc.pid, "VmRSS") / 1024
        figures["load"] = float(load_average())
        return figures
    finally:
        if proc:
            proc.terminate()
            proc.wait(10)
        front.close()


def median(values):
    values = list(values)
    return statistics.median(values) if values else 0.0


def ticks_per_minute(share):
    """A CPU share in % of one core as clock ticks (10 ms) per minute."""
    return share / 100 * 60 * TICKS


def figure(name, value, unit, runs, precision=2, extra=""):
    """One figure line: the median, its unit, the machine's load beside it and what else is worth knowing."""
    load = median(r["load"] for r in runs)
    print(f"{name}: {value:.{precision}f} {unit} (load {load:.2f}{extra})")


def report_reference(runs, seconds):
    print(f"Reference: a bare Qt window that changes one label once a second, median of {len(runs)} runs of "
          f"{seconds:.0f} s")
    share = median(r["total"] for r in runs)
    figure("reference CPU", ticks_per_minute(share), "ticks/min", runs,
           extra=f"; {share:.3f} % of one core; runs: {', '.join('%.2f' % ticks_per_minute(r['total']) for r in runs)}")
    figure("reference wake-ups, main thread", median(r["main_wakeups"] for r in runs), "per second", runs,
           extra=f"; voluntary {median(r['main_voluntary'] for r in runs):.2f}")
    figure("reference wake-ups, other threads", median(r["other_wakeups"] for r in runs), "per second", runs,
           extra=f"; voluntary {median(r['other_voluntary'] for r in runs):.2f}")
    figure("reference RSS", median(r["rss"] for r in runs), "MiB", runs, precision=1)


def report_ratios(rounds):
    """Each session's CPU over the reference's of the same round; the median of the rounds."""
    for key, what in (("on", "tick on"), ("off", "tick off")):
        ratios = [r[key]["total"] / r["reference"]["total"] for r in rounds if r["reference"]["total"] > 0]
        loads = [r[key] for r in rounds]
        figure(f"CPU ratio to the reference, {what}", median(ratios), "x", loads,
               extra=f"; runs: {', '.join('%.2f' % x for x in ratios)}")


def report_running(what, runs, seconds):
    print(f"Focus session, {what}: median of {len(runs)} runs of {seconds:.0f} s")
    short = what.split(", ")[-1].replace(" (0.5)", "")
    share = median(r["total"] for r in runs)
    figure(f"Pestrel CPU, {short}", ticks_per_minute(share), "ticks/min", runs,
           extra=f"; {share:.3f} % of one core; runs: {', '.join('%.2f' % ticks_per_minute(r['total']) for r in runs)}")
    figure(f"Pestrel wake-ups, main thread, {short}", median(r["main_wakeups"] for r in runs), "per second", runs,
           extra=f"; voluntary {median(r['main_voluntary'] for r in runs):.2f}")
    figure(f"Pestrel wake-ups, other threads, {short}", median(r["other_wakeups"] for r in runs), "per second", runs,
           extra=f"; voluntary {median(r['other_voluntary'] for r in runs):.2f}")
    figure(f"Pestrel RSS, {short}", median(r["rss"] for r in runs), "MiB", runs, precision=1)
    print(f"  {'audio threads':<20} {median([r['audio'] for r in runs]):7.3f} % of one core")
    print(f"  {'threads':<20} {median(r['thread_count'][0] for r in runs):7.0f} at the start, "
          f"{median(r['thread_count'][1] for r in runs):.0f} at the end")
    names = sorted({n for r in runs for n in r["threads"]}, key=lambda n: -median([r["threads"].get(n, 0) for r in runs]))
    for name in names:
        cpu = median([r["threads"].get(name, 0.0) for r in runs])
        wake = median([r["wakeups"].get(name, 0.0) for r in runs])
        if cpu > 0.0005 or wake > 0.05:
            print(f"    {name:<18} {cpu:7.3f} % {wake:7.2f} wake-ups/s")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
