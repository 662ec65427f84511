"""The first window fits a scaled screen, and the home screen's start control is on it.

For each screen of the table: a fresh Xvfb display of that size in device pixels with openbox on it (both started
here and stopped by pid), and the real Pestrel program with QT_SCALE_FACTOR at the screen's scale, driven through
the accessibility bus. The window, title bar and borders included, must lie inside the screen as X11 reports it,
and "Start focus" must show inside the window. The rows cover 100 %, 125 %, 150 % and 200 %, among them a 1280 x 720
logical screen and a 960 x 600 one (1440 x 900 at 150 %) that is shorter than the window's default size.

Usage: e2e_scaled_screen_test.py <Pestrel> [row...]; PESTREL_E2E_SHOTS (optional) names a folder for a picture of
the window on each screen."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from pestrel_driver import PestrelDriver, stop_processes, wait  # noqa: E402

# name: (screen width, height in device pixels, scale)
SCREENS = {
    "1440x900-100": (1440, 900, "1"),
    "1800x1125-125": (1800, 1125, "1.25"),
    "1920x1080-150": (1920, 1080, "1.5"),  # 1280 x 720 logical
    "1440x900-150": (1440, 900, "1.5"),  # 960 x 600 logical: shorter than the default size
    "2560x1440-200": (2560, 1440, "2"),  # 1280 x 720 logical
}


class Screen:
    """An Xvfb display of one size with openbox on it; stop() ends what it started, by pid."""

    def __init__(self, width, height):
        self.home = tempfile.mkdtemp(prefix="pestrel-scaled-")
        self.processes = []
        self.display = self._start_server(width, height)
        self.env = dict(os.environ, DISPLAY=self.display, HOME=self.home)
        log = open(os.path.join(self.home, "openbox.log"), "w")
        self.processes.append(subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=log, stderr=log))
        wait(self._managed, 20, "openbox to manage the display")

    def _start_server(self, width, height):
        for n in range(200, 260):
            if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
                continue
            server = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
                                       "-noreset"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if server.poll() is not None:
                    break
                if subprocess.run(["xdpyinfo", "-display", f":{n}"], capture_output=True).returncode == 0:
                    self.processes.append(server)
                    return f":{n}"
                time.sleep(0.05)
            if server.poll() is None:
                server.kill()
            server.wait()
        raise AssertionError("no free X display")

    def _managed(self):
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True,
                             text=True).stdout
        return "window id" in out

    def window_of(self, pid):
        """The id of the program's mapped window titled Pestrel."""
        def probe():
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "^Pestrel$"],
                                 env=self.env, capture_output=True, text=True).stdout.split()
            return out[0] if out else None
        return wait(probe, 20, "the Pestrel window to map")

    def frame_of(self, window):
        """(x, y, width, height) of the window with its title bar and borders, in device pixels; None until the
        window manager has framed it."""
        extents = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], env=self.env, capture_output=True,
                                 text=True).stdout
        found = re.search(r"=\s*(\d+), (\d+), (\d+), (\d+)", extents)
        if not found:
            return None
        left, right, top, bottom = (int(v) for v in found.groups())
        out = subprocess.run(["xwininfo", "-id", window], env=self.env, capture_output=True, text=True).stdout
        x, y, width, height = (int(re.search(rf"{key}:\s+(-?\d+)", out).group(1))
                               for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
        return (x - left, y - top, width + left + right, height + top + bottom)

    def stop(self):
        stop_processes(self.processes)
        shutil.rmtree(self.home, ignore_errors=True)


def extents(accessible):
    import pyatspi
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


def inside(inner, outer):
    return (inner[0] >= outer[0] and inner[1] >= outer[1] and inner[0] + inner[2] <= outer[0] + outer[2]
            and inner[1] + inner[3] <= outer[1] + outer[3])


def run_screen(program, name, shots):
    width, height, scale = SCREENS[name]
    screen = Screen(width, height)
    driver = None
    try:
        driver = PestrelDriver(program, extra_env={"DISPLAY": screen.display, "QT_SCALE_FACTOR": scale})
        window = screen.window_of(driver.process.pid)
        start = driver.find("Start focus", timeout=30)
        frame = wait(lambda: screen.frame_of(window), 10, "the window manager's frame")
        assert inside(frame, (0, 0, width, height)), f"the window {frame} is not inside the screen {width}x{height}"
        # The start control and the window in the accessibility bus's own coordinates, whatever unit it reports in.
        top = driver.app.getChildAtIndex(0)
        button = wait(lambda: (b := extents(start)) and b[3] > 0 and b, 10, "the start control's place")
        assert inside(button, extents(top)), f"Start focus {button} is not inside the window {extents(top)}"
        assert driver.shows("Start focus"), "Start focus is not showing"
        if shots:
            subprocess.run(["import", "-display", screen.display, "-window", window,
                            os.path.join(shots, f"home-{name}.png")], env=screen.env, check=False)
        print(f"{name}: window frame {frame[2]}x{frame[3]} at {frame[0]},{frame[1]} on {width}x{height} at {scale}")
    finally:
        if driver:
            driver.close()
        screen.stop()


def main(program, names):
    shots = os.environ.get("PESTREL_E2E_SHOTS")
    failed = 0
    for name in names:
        try:
            run_screen(program, name, shots)
        except AssertionError as error:
            print(f"FAIL {name}: {error}")
            failed += 1
    print(f"{len(names) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:] or list(SCREENS)))
