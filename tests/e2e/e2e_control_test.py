"""The command line against the real program on the test desktop: each command changes what the home screen shows
(read through the accessibility bus), --status prints the state as JSON, --status --follow prints a line a second
with the right remaining time, and bad options and a missing program give their exit codes."""
import json
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.path.insert(0, os.path.dirname(__file__))
from pestrel_driver import PestrelDriver  # noqa: E402

SETTINGS = {
    "savedTimers": [{"name": "Focus Session", "minutes": 20, "mode": "taunt"}],
    "savedStream": {"name": "Sprint", "segments": [
        {"focus": {"name": "Write", "minutes": 25, "mode": "drill"}},
        {"restMinutes": 5},
        {"focus": {"name": "Write", "minutes": 25, "mode": "drill"}}]},
}


def run(program, env, *args, expect):
    done = subprocess.run([program, *args], env=env, capture_output=True, text=True, timeout=40)
    assert done.returncode == expect, f"{args}: exit {done.returncode}, expected {expect}\n{done.stderr}"
    return done


def status(program, env):
    line = run(program, env, "--status", expect=0).stdout
    assert line.endswith("\n") and line.count("\n") == 1, repr(line)
    return json.loads(line)


def check_without_program(program, env):
    for command in (["--pause"], ["--status"], ["--status", "--follow"], ["--abort"]):
        assert "not running" in run(program, env, *command, expect=1).stderr
    for bad in (["--bogus"], ["--follow"], ["--pause", "--skip"], ["word"], ["--extend", "0"], ["--extend=soon"]):
        err = run(program, env, *bad, expect=2).stderr
        assert "Usage: Pestrel" in err, err
    assert "--status" in run(program, env, "--help", expect=0).stdout


def wait_status(program, env, predicate, what, timeout=10):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        s = status(program, env)
        if predicate(s):
            return s
        time.sleep(0.1)
    raise AssertionError(f"timed out waiting for {what}: last {s}")


def check_follow(program, env):
    follower = subprocess.Popen([program, "--status", "--follow"], env=env, stdout=subprocess.PIPE, text=True)
    lines = []
    try:
        start = time.monotonic()
        while time.monotonic() - start < 4.5:
            line = follower.stdout.readline()
            lines.append((time.monotonic(), json.loads(line)))
    finally:
        follower.terminate()
        follower.wait(5)
    running = [(t, s) for t, s in lines if s["state"] == "running"]
    assert len(running) >= 4, lines
    # One line per second (the first, read when the follower starts, falls anywhere in its second), and each says
    # what the countdown says: the time left plus the time gone stays the same.
    for (t0, s0), (t1, s1) in zip(running, running[1:]):
        assert s1["remaining"] == s0["remaining"] - 1, (s0, s1)
    for (t0, s0), (t1, s1) in zip(running[1:], running[2:]):
        assert 0.5 <= t1 - t0 <= 1.5, (t1 - t0, s0, s1)
    t_first, first = running[1]
    for t, s in running[1:]:
        assert abs((first["remaining"] - s["remaining"]) - (t - t_first)) <= 1.2, (first, s, t - t_first)
    assert all(s["session"] == "Sprint" and s["segment"] == "focus" and s["onTask"] for _, s in running)
    # No window is picked, so nothing is watched and the reason says so.
    assert all(s["reason"] == "not-watching" for _, s in running), running


def extend_over_the_bus(minutes, env):
    """Calls Extend(u) as a script would; returns (exit status, stderr)."""
    done = subprocess.run(["gdbus", "call", "--session", "--dest", "io.pestrel.Pestrel", "--object-path",
                           "/io/pestrel/Pestrel", "--method", "io.pestrel.Pestrel.Control.Extend", str(minutes)],
                          env=env, capture_output=True, text=True, timeout=40)
    return done.returncode, done.stderr


def check_extend(program, env, driver):
    """--extend, the bus method and the screen's "+5 min" each lengthen the focus window that runs."""
    before = status(program, env)["remaining"]
    run(program, env, "--extend", expect=0)
    s = status(program, env)
    assert before + 295 <= s["remaining"] <= before + 300, (before, s)
    run(program, env, "--extend", "10", expect=0)
    assert before + 895 <= status(program, env)["remaining"] <= before + 900
    code, err = extend_over_the_bus(2, env)
    assert code == 0, err
    code, err = extend_over_the_bus(100000, env)
    assert code != 0 and "Extend takes 1 to 240 minutes" in err, err
    s = status(program, env)
    assert before + 1015 <= s["remaining"] <= before + 1020, (before, s)
    driver.press("Add five minutes of focus", role="push button")
    wait_status(program, env, lambda s: s["remaining"] >= before + 1310, "the button's five minutes")


def main(program):
    data_home = tempfile.mkdtemp(prefix="pestrel-control-")
    os.makedirs(os.path.join(data_home, "io.pestrel.Pestrel"))
    with open(os.path.join(data_home, "io.pestrel.Pestrel", "settings.json"), "w", encoding="utf-8") as f:
        json.dump(SETTINGS, f)
    env = dict(os.environ, XDG_DATA_HOME=data_home)
    env.pop("QT_QPA_PLATFORM", None)
    check_without_program(program, env)

    driver = PestrelDriver(program, data_home=data_home)
    try:
        driver.wait_for("Pick your focus windows below", timeout=20)
        s = status(program, env)
        assert s == {"state": "idle", "segment": "focus", "remaining": 1500, "onTask": True,
                     "reason": "not-watching", "session": "Sprint", "score": 100}, s

        assert "No saved timer or stream is called" in run(program, env, "--start", "Nope", expect=1).stderr
        run(program, env, "--start", "Sprint", expect=0)
        driver.wait_for("ON TASK")
        driver.wait_for("Pause", role="push button")
        s = status(program, env)
        assert s["state"] == "running" and 1490 <= s["remaining"] <= 1500, s
        assert "already running" in run(program, env, "--start", expect=1).stderr

        run(program, env, "--pause", expect=0)
        driver.wait_for("Resume", role="push button")
        assert status(program, env)["state"] == "paused"
        run(program, env, "--pause", expect=0)  # already paused: nothing to do, nothing wrong
        run(program, env, "--resume", expect=0)
        driver.wait_for("Pause", role="push button")
        run(program, env, "--toggle", expect=0)
        driver.wait_for("Resume", role="push button")
        run(program, env, "--toggle", expect=0)
        driver.wait_for("Pause", role="push button")

        check_follow(program, env)
        check_extend(program, env, driver)

        run(program, env, "--skip", expect=0)
        driver.wait_for("REST")
        s = wait_status(program, env, lambda s: s["segment"] == "rest", "the rest")
        assert s["state"] == "running" and 295 <= s["remaining"] <= 300, s
        assert "No focus window is running" in run(program, env, "--extend", expect=1).stderr

        run(program, env, "--abort", expect=0)
        wait_status(program, env, lambda s: s["state"] == "aborted", "the abort")
        # The home screen offers "Start over" in place of the session controls.
        driver._wait(lambda: driver.shows("Start over", role="push button"), 10, "Start over after the abort")
        assert "No session is running" in run(program, env, "--skip", expect=1).stderr

        # Starting again after an abort loads a fresh session of the active selection.
        run(program, env, "--start", "Focus Session", expect=0)
        driver.wait_for("ON TASK")
        s = wait_status(program, env, lambda s: s["state"] == "running", "the new session")
        assert s["session"] == "Focus Session" and 1190 <= s["remaining"] <= 1200, s
        run(program, env, "--abort", expect=0)
        # Nothing aborted goes into the history.
        assert not os.path.exists(os.path.join(data_home, "io.pestrel.Pestrel", "sessions.json"))
    finally:
        driver.close()
    check_without_program(program, env)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1])
