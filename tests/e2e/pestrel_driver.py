"""Drives the real Pestrel program the way a screen reader does: through the accessibility bus (AT-SPI).

Used by the end-to-end tests. Starts the program with a fresh data folder, finds controls by role and accessible
name, presses them and reads labels.
"""
import os
import subprocess
import sys
import tempfile
import time

try:
    import pyatspi  # the accessibility bindings come with the system's Python
except ImportError:
    # Run by another Python (a virtual environment's): the test starts again under the system's, before it has
    # done anything, as every end-to-end test imports this module first.
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    raise


def wait(probe, timeout, what, interval=0.05):
    """Calls `probe` until it gives a true value and returns that; fails after `timeout` s, naming `what`."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = probe()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError(f"timed out waiting for {what}")


def descendants(acc):
    """Every accessible below `acc`, depth first."""
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def stop_processes(processes):
    """Ends the processes a test started, the last started first: terminated, then killed after 5 s."""
    for process in reversed(processes):
        if process.poll() is None:
            process.terminate()
    for process in reversed(processes):
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class PestrelDriver:
    def __init__(self, program, data_home=None, extra_env=None, drop_env=(), stderr=None, args=()):
        self.data_home = data_home or tempfile.mkdtemp(prefix="pestrel-e2e-")
        env = dict(os.environ)
        env["XDG_DATA_HOME"] = self.data_home
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env.pop("QT_QPA_PLATFORM", None)
        env.update(extra_env or {})
        for name in drop_env:
            env.pop(name, None)
        self.env = env
        self.process = subprocess.Popen([program, *args], env=env, stderr=stderr)
        self.app = self._wait(lambda: self._find_app(), 20, "the Pestrel application on the accessibility bus")

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            # On GNOME, Qt's GTK platform theme registers a second, empty application for the same process.
            if app is not None and app.get_process_id() == self.process.pid and (app.toolkitName or "").lower() != "gtk":
                return app
        return None

    @staticmethod
    def _wait(probe, timeout, what):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                value = probe()
            except Exception:  # the tree changes under us while the program builds its screens
                value = None
            if value:
                return value
            time.sleep(0.1)
        raise AssertionError(f"timed out waiting for {what}")

    def find(self, name, role=None, timeout=10):
        def probe():
            return pyatspi.findDescendant(
                self.app,
                lambda a: a is not None and a.name == name and (role is None or a.getRoleName() == role))
        return self._wait(probe, timeout, f"{role or 'control'} named {name!r}")

    def exists(self, name, role=None):
        try:
            return pyatspi.findDescendant(
                self.app,
                lambda a: a is not None and a.name == name and (role is None or a.getRoleName() == role)) is not None
        except Exception:
            return False

    def shows(self, name, role=None):
        """Whether a control of that name is on screen (hidden ones stay in the accessibility tree)."""
        try:
            found = pyatspi.findDescendant(
                self.app,
                lambda a: a is not None and a.name == name and (role is None or a.getRoleName() == role)
                and a.getState().contains(pyatspi.STATE_SHOWING))
            return found is not None
        except Exception:
            return False

    def press(self, name, role=None, timeout=10):
        # A control found a moment ago may be gone by the time it is pressed (a screen rebuilt its buttons): the
        # bus then answers that the object does not exist, and the control is looked up again.
        end = time.monotonic() + timeout
        while True:
            control = self.find(name, role, max(0.1, end - time.monotonic()))
            try:
                self.activate(control)
                return
            except Exception as e:  # pyatspi raises GLib.GError
                if "No such object" not in str(e) or time.monotonic() >= end:
                    raise
                time.sleep(0.1)

    @staticmethod
    def activate(control):
        """Runs the control's press or toggle action (a focusable control lists SetFocus first)."""
        action = control.queryAction()
        for i in range(action.nActions):
            if action.getName(i) in ("Press", "press", "click", "activate", "Toggle", "toggle"):
                action.doAction(i)
                return
        action.doAction(0)

    def wait_for(self, name, role=None, timeout=10):
        return self.find(name, role, timeout)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
