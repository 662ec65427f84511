"""Runs one Google Benchmark executable several times over and prints one line per benchmark: the median of its
repetitions (time and every counter), how widely they spread, and the machine's load average beside it, so a figure
taken on a busy machine shows as such. Extra arguments go to the executable (--benchmark_filter=...).

Usage: medians.py <executable> [repetitions] [args...]"""
import json
import os
import subprocess
import sys
import tempfile


def load_average():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def time_text(value, unit):
    """A time in the benchmark's own unit, shown in the largest unit that keeps it above one."""
    ns = value * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[unit]
    for scale, name in ((1e9, "s"), (1e6, "ms"), (1e3, "us")):
        if ns >= scale:
            return f"{ns / scale:.3g} {name}"
    return f"{ns:.3g} ns"


def main(executable, repetitions="5", *args):
    load_before = load_average()
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        done = subprocess.run([executable, f"--benchmark_repetitions={repetitions}", f"--benchmark_out={out.name}",
                               "--benchmark_out_format=json", "--benchmark_report_aggregates_only=true", *args],
                              capture_output=True, text=True)
        sys.stderr.write(done.stderr)
        if done.returncode != 0:
            print(f"  {os.path.basename(executable)} failed (exit {done.returncode})")
            return done.returncode
        report = json.load(open(out.name, encoding="utf-8"))
    # What the benchmark printed of its own (figures no benchmark row holds), without the table of every run.
    names = tuple(entry["name"] for entry in report.get("benchmarks", []))
    for line in done.stdout.splitlines():
        if line.strip() and not line.startswith(("---", "Benchmark ")) and not line.startswith(names):
            print(f"  {line.strip()}")
    load = f"load {load_before}-{load_average()}"
    rows = {}
    for entry in report.get("benchmarks", []):
        aggregate = entry.get("aggregate_name")
        if aggregate in ("median", "cv"):
            rows.setdefault(entry["run_name"], {})[aggregate] = entry
    skipped = {"name", "run_name", "run_type", "family_index", "per_family_instance_index", "repetitions",
               "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "aggregate_name",
               "aggregate_unit", "error_occurred", "error_message"}
    for name, row in rows.items():
        median = row.get("median")
        if not median:
            continue
        spread = row.get("cv", {}).get("real_time")
        line = f"  {name}: median {time_text(median['real_time'], median['time_unit'])}"
        if spread is not None:
            line += f" (spread {100 * spread:.0f} %)"
        counters = [f"{key} {value:.4g}" for key, value in median.items()
                    if key not in skipped and isinstance(value, (int, float))]
        if counters:
            line += "; " + ", ".join(counters)
        print(f"{line}; {repetitions} runs, {load}")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
