"""Music during rests with the real program: an mpv player (with its MPRIS plug-in) plays into the test desktop's
null sink, and with "Pause music during rests" on in the settings file, each rest reached with --skip pauses it, the
next focus window plays it again, and quitting Pestrel during a rest plays it again too. playerctl reads the
player, as a user's media keys would."""
import json
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(__file__))
from pestrel_driver import PestrelDriver, wait  # noqa: E402

SETTINGS = {
    "savedTimers": [{"name": "Focus Session", "minutes": 20, "mode": "taunt"}],
    "savedStream": {"name": "Sprint", "segments": [
        {"focus": {"name": "Write", "minutes": 25, "mode": "drill"}},
        {"restMinutes": 5},
        {"focus": {"name": "Write", "minutes": 25, "mode": "drill"}},
        {"restMinutes": 5},
        {"focus": {"name": "Write", "minutes": 25, "mode": "drill"}}]},
    "musicFollowsSegments": True,
}


def write_tone(path):
    """A quiet 440 Hz tone of four seconds, for the player to loop."""
    rate = 8000
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(b"".join(struct.pack("<h", int(300 * math.sin(2 * math.pi * 440 * i / rate)))
                                 for i in range(rate * 4)))


def control(program, env, *args):
    done = subprocess.run([program, *args], env=env, capture_output=True, text=True, timeout=40)
    assert done.returncode == 0, f"{args}: exit {done.returncode}\n{done.stderr}"


def segment(program, env):
    done = subprocess.run([program, "--status"], env=env, capture_output=True, text=True, timeout=40)
    return json.loads(done.stdout)["segment"] if done.returncode == 0 else None


def players(env):
    """What playerctl says of each player: {instance: status}."""
    done = subprocess.run(["playerctl", "-a", "-f", "{{playerInstance}} {{status}}", "status"], env=env,
                          capture_output=True, text=True, timeout=20)
    return dict(line.split(" ", 1) for line in done.stdout.splitlines() if " " in line)


def main(program):
    data_home = tempfile.mkdtemp(prefix="pestrel-music-")
    os.makedirs(os.path.join(data_home, "io.pestrel.Pestrel"))
    with open(os.path.join(data_home, "io.pestrel.Pestrel", "settings.json"), "w", encoding="utf-8") as f:
        json.dump(SETTINGS, f)
    env = dict(os.environ, XDG_DATA_HOME=data_home)
    env.pop("QT_QPA_PLATFORM", None)
    tone = os.path.join(data_home, "tone.wav")
    write_tone(tone)

    music = subprocess.Popen(["mpv", "--no-config", "--script=/etc/mpv/scripts/mpris.so", "--no-video",
                              "--loop-file=inf", "--really-quiet", "--ao=pulse,null", tone])
    driver = None
    try:
        wait(lambda: players(env).get("mpv") == "Playing", 20, "mpv playing on the session bus")

        def heard(status, what):
            try:
                wait(lambda: players(env).get("mpv") == status, 20, what)
            except AssertionError as failure:
                raise AssertionError(f"{failure}; the players now: {players(env)}") from None

        # Pestrel says what it did to each player, should the music not come back.
        driver = PestrelDriver(program, data_home=data_home, extra_env={"QT_LOGGING_RULES": "pestrel.music.debug=true"})
        driver.wait_for("Pick your focus windows below", timeout=20)
        control(program, env, "--start", "Sprint")
        wait(lambda: segment(program, env) == "focus", 10, "the first focus window")
        assert players(env).get("mpv") == "Playing"

        control(program, env, "--skip")
        wait(lambda: segment(program, env) == "rest", 10, "the first rest")
        heard("Paused", "the music paused at the rest")

        control(program, env, "--skip")
        wait(lambda: segment(program, env) == "focus", 10, "the second focus window")
        heard("Playing", "the music playing again at the next focus window")

        # Quitting during a rest gives the music back before Pestrel is gone.
        control(program, env, "--skip")
        wait(lambda: segment(program, env) == "rest", 10, "the second rest")
        heard("Paused", "the music paused at the second rest")
        driver.process.terminate()
        assert driver.process.wait(20) == 0
        heard("Playing", "the music playing again after quitting")
    finally:
        if driver:
            driver.close()
        music.terminate()
        music.wait(10)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1])
