"""The real program taunts the user for real: two xterm windows on the X server, one of them picked in the window
strip as the focus window, a one-minute saved timer started; bringing the other xterm to the front shows OFF TASK,
after 10 s off task a phrase reaches the PulseAudio null sink, coming back plays the return sound, and the
finished session scores below 100.

The data folder is fresh and holds a settings file with a 1-minute saved timer and the tick turned off, so what
reaches the sink while off task is the feedback, not the tick."""
import array
import json
import math
import os
import shutil
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
from pestrel_driver import PestrelDriver  # noqa: E402  (first: it sees that the system's Python runs this)

import pyatspi  # noqa: E402

WORK_TITLE = "pestrel-e2e-work"
OTHER_TITLE = "pestrel-e2e-other"
RATE = 16000


class SinkMonitor:
    """Records the null sink's monitor (16-bit mono) and tells when sound was heard."""

    def __init__(self):
        self.samples = array.array("h")
        self.started = time.monotonic()
        self.process = subprocess.Popen(
            ["parec", "-d", "pestrel_null.monitor", "--raw", "--format=s16le", "--channels=1", f"--rate={RATE}",
             "--latency-msec=20"], stdout=subprocess.PIPE)
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            chunk = self.process.stdout.read(3200)
            if not chunk:
                return
            with self.lock:
                self.samples.frombytes(chunk[: len(chunk) // 2 * 2])

    def now(self):
        """Seconds of sink time recorded so far."""
        with self.lock:
            return len(self.samples) / RATE

    def loud_since(self, since, threshold=300.0):
        """Whether any 50 ms window after `since` (sink seconds) has an RMS level above `threshold`."""
        with self.lock:
            data = self.samples[int(since * RATE):]
        step = RATE // 20
        for i in range(0, len(data) - step, step):
            window = data[i:i + step]
            if math.sqrt(sum(s * s for s in window) / step) > threshold:
                return True
        return False

    def wait_loud(self, since, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.loud_since(since):
                return True
            time.sleep(0.2)
        return False

    def wait_quiet(self, span, timeout):
        """Waits until the last `span` seconds recorded are silent; whether they were within `timeout` s."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            recorded = self.now()
            if recorded >= span and not self.loud_since(recorded - span):
                return True
            time.sleep(0.2)
        return False

    def close(self):
        self.process.terminate()
        self.process.wait(5)


def pestrel_streams(pid):
    """The sink inputs PulseAudio holds for the process `pid` (its audio players while they play)."""
    out = subprocess.run(["pactl", "list", "sink-inputs"], capture_output=True, text=True).stdout
    return out.count(f'application.process.id = "{pid}"')


def assert_phrase_after_ten_seconds(sink, pid, off_at):
    """Nothing but silence until the 10-second mark off task (`off_at`, monotonic), then an audio player of the
    process `pid` and a phrase heard at the sink."""
    quiet_from = sink.now()
    time.sleep(max(0.0, 8.5 - (time.monotonic() - off_at)))
    assert not sink.loud_since(quiet_from), "sound before 10 s off task"
    phrase_from = sink.now()
    saw_player = False
    end = time.monotonic() + 6
    while time.monotonic() < end and not saw_player:
        saw_player = pestrel_streams(pid) > 0
        time.sleep(0.1)
    heard = sink.wait_loud(phrase_from, 6)
    assert saw_player, "no audio player of Pestrel played after 10 s off task"
    assert heard, "the phrase was not heard at the sink"


def xterm(title):
    process = subprocess.Popen(["xterm", "-T", title, "-geometry", "80x20", "-e", "sleep", "600"])
    for _ in range(100):
        found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], capture_output=True, text=True)
        if found.stdout.strip():
            return process, found.stdout.split()[0]
        time.sleep(0.1)
    raise AssertionError(f"xterm {title} did not map")


def snapshot(name, extents, margin):
    """Saves the screen around `extents` to $PESTREL_E2E_SHOTS/<name>.png when that folder is given."""
    folder = os.environ.get("PESTREL_E2E_SHOTS")
    if not folder:
        return
    x, y, w, h = extents
    left, top = max(0, x - margin), max(0, y - margin)
    subprocess.run(["import", "-window", "root", "-crop", f"{w + 2 * margin}x{h + 2 * margin}+{left}+{top}",
                    os.path.join(folder, name + ".png")], check=False)


def activate(window_id):
    subprocess.run(["xdotool", "windowactivate", "--sync", window_id], check=True, timeout=10)


def main(program):
    data_home = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"pestrel-e2e-off-task-{os.getpid()}")
    app_dir = os.path.join(data_home, "io.pestrel.Pestrel")
    os.makedirs(app_dir, exist_ok=True)
    with open(os.path.join(app_dir, "settings.json"), "w", encoding="utf-8") as f:
        json.dump({"savedTimers": [{"name": "E2E focus", "minutes": 1, "mode": "taunt"}], "vol.tick": 0.0}, f)

    work, work_id = xterm(WORK_TITLE)
    other, other_id = xterm(OTHER_TITLE)
    sink = SinkMonitor()
    driver = PestrelDriver(program, data_home=data_home)
    try:
        driver.wait_for("Pick your focus windows below", timeout=20)
        # The strip lists both xterms; pick the work one (the refresh button reloads the list at once).
        driver.press("Refresh window list")
        tile = driver.find(f"XTerm \u2014 {WORK_TITLE}", timeout=20)
        assert driver.exists(f"XTerm \u2014 {OTHER_TITLE}"), "the other xterm has no tile"
        driver.activate(tile)
        driver.wait_for("Ready \u2014 press Start", timeout=10)

        # Resting the pointer on the other tile opens its preview card; moving away closes it.
        other_tile = driver.find(f"XTerm \u2014 {OTHER_TITLE}")
        x, y, w, h = other_tile.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)], check=True)
        card = driver.find(f"Preview of XTerm \u2014 {OTHER_TITLE}", timeout=5)
        snapshot("carousel-preview", card.queryComponent().getExtents(pyatspi.DESKTOP_COORDS), margin=70)
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(max(0, y - 400))], check=True)
        end = time.monotonic() + 5
        while driver.exists(f"Preview of XTerm \u2014 {OTHER_TITLE}") and time.monotonic() < end:
            time.sleep(0.1)
        assert not driver.exists(f"Preview of XTerm \u2014 {OTHER_TITLE}"), "the preview card stayed open"
        snapshot("carousel-strip", other_tile.queryComponent().getExtents(pyatspi.DESKTOP_COORDS), margin=200)
        driver.press("Start focus")
        driver.wait_for("ON TASK", timeout=10)

        off_at = time.monotonic()  # before the activation: off task no later than this
        activate(other_id)
        driver.wait_for("OFF TASK", timeout=10)
        assert_phrase_after_ten_seconds(sink, driver.process.pid, off_at)

        # The phrase ends before the next one is due (20 s off task), so that what follows is the return sound.
        assert sink.wait_quiet(1.0, 8), "the phrase did not end"
        back_from = sink.now()
        activate(work_id)
        driver.wait_for("ON TASK", timeout=10)
        assert sink.wait_loud(back_from, 5), "the return sound was not heard at the sink"

        driver.wait_for("Session complete", timeout=75)
        with open(os.path.join(app_dir, "sessions.json"), encoding="utf-8") as f:
            records = json.load(f)
        assert len(records) == 1, records
        assert records[0]["name"] == "E2E focus", records
        assert records[0]["scorePercent"] < 100, records
        print(f"score {records[0]['scorePercent']}")
    finally:
        driver.close()
        sink.close()
        for p in (work, other):
            p.terminate()
        shutil.rmtree(data_home, ignore_errors=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1])
