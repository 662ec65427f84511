"""The real program in German and in French: started with LANGUAGE=de and then LANGUAGE=fr, the home screen's main
controls carry their names in that language on the accessibility bus, while ready and while a session runs, and the
command line answers in it too (its help is printed before any window exists, so it needs its own translations).
Usage: e2e_languages_test.py <Pestrel>."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from pestrel_driver import PestrelDriver, descendants  # noqa: E402
import pyatspi  # noqa: E402  (the driver has made sure the system's Python runs this)

# What each language shows: the names are those of the program's translations.
LANGUAGES = {
    "de": {
        "pick": "Wählen Sie unten Ihre Fokusfenster",
        "ready_controls": ["Fokus starten", "Timer\u2026", "Verlauf", "Toneinstellungen", "Mehr", "1-Min.-Test",
                           "Fensterliste aktualisieren", "SPOTT"],
        "idle_row": ["Fokus ", "Pause ", "\u00d7 "],
        "one_minute": "1-Min.-Test",
        "on_task": "FOKUSSIERT",
        "running_controls": ["Anhalten", "\u00dcberspringen", "Aufgeben"],
        "abort_title": "Sitzung aufgeben?",
        "abort": "Aufgeben",
        "abort_buttons": ["Abbrechen", "Aufgeben"],
        "start_over": "Neu beginnen",
        "usage": "Aufruf: Pestrel",
        "unknown_option": "unbekannte Option '--bogus'",
        "nothing_running": "Keine Sitzung l\u00e4uft",
        "english": ["Start focus", "History", "Pick your focus windows below"],
    },
    "fr": {
        "pick": "Choisissez vos fen\u00eatres de travail ci-dessous",
        "ready_controls": ["D\u00e9marrer le focus", "Minuteurs\u2026", "Historique", "R\u00e9glages du son", "Plus",
                           "Test 1\u00a0min", "Actualiser la liste des fen\u00eatres", "MOQUERIE"],
        "idle_row": ["Focus ", "Repos ", "\u00d7 "],
        "one_minute": "Test 1\u00a0min",
        "on_task": "SUR LA T\u00c2CHE",
        "running_controls": ["Pause", "Passer", "Abandonner"],
        "abort_title": "Abandonner la s\u00e9ance\u00a0?",
        "abort": "Abandonner",
        "abort_buttons": ["Annuler", "Abandonner"],
        "start_over": "Recommencer",
        "usage": "Utilisation : Pestrel",
        "unknown_option": "option inconnue '--bogus'",
        "nothing_running": "Aucune s\u00e9ance en cours",
        "english": ["Start focus", "History", "Pick your focus windows below"],
    },
}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def showing_names(driver, role):
    """The names of the controls of `role` on screen now."""
    names = []
    for acc in descendants(driver.app):
        try:
            if acc.getRole() == role and acc.getState().contains(pyatspi.STATE_SHOWING):
                names.append(acc.name or "")
        except Exception:  # the tree changed under the walk
            continue
    return names


def buttons_with(driver, wanted):
    """The names of the push buttons on screen when all of `wanted` are among them, else None."""
    names = showing_names(driver, pyatspi.ROLE_PUSH_BUTTON)
    return names if all(w in names for w in wanted) else None


def until(driver, probe, what, timeout=10):
    try:
        return driver._wait(probe, timeout, what)
    except AssertionError:
        return None


def check_command_line(program, language, texts):
    env = dict(os.environ, LANGUAGE=language)
    helped = subprocess.run([program, "--help"], env=env, capture_output=True, text=True, timeout=40)
    check(helped.returncode == 0 and helped.stdout.startswith(texts["usage"]),
          f"{language}: --help begins {helped.stdout[:40]!r}")
    check("--status --follow" in helped.stdout, f"{language}: --help lost its options")
    bad = subprocess.run([program, "--bogus"], env=env, capture_output=True, text=True, timeout=40)
    check(bad.returncode == 2 and texts["unknown_option"] in bad.stderr and texts["usage"] in bad.stderr,
          f"{language}: a bad option says {bad.stderr[:80]!r}")


def check_language(program, language, texts):
    check_command_line(program, language, texts)
    driver = PestrelDriver(program, extra_env={"LANGUAGE": language})
    try:
        check(until(driver, lambda: driver.shows(texts["pick"]), "the state strip", 20),
              f"{language}: the state strip does not read {texts['pick']!r}")
        names = (until(driver, lambda: buttons_with(driver, texts["ready_controls"]), "the ready controls")
                 or showing_names(driver, pyatspi.ROLE_PUSH_BUTTON))
        for control in texts["ready_controls"]:
            check(control in names, f"{language}: no button {control!r} on the home screen (buttons: {names})")
        for prefix in texts["idle_row"]:
            check(any(n.startswith(prefix) for n in names), f"{language}: no idle-row button {prefix!r}... ({names})")
        for english in texts["english"]:
            check(not driver.shows(english), f"{language}: {english!r} is still in English")

        # The remote control refuses in the running program's language: nothing runs yet.
        refused = subprocess.run([program, "--skip"], env=driver.env, capture_output=True, text=True, timeout=40)
        check(refused.returncode == 1 and texts["nothing_running"] in refused.stderr,
              f"{language}: --skip with nothing running says {refused.stderr!r}")

        driver.press(texts["one_minute"])
        check(until(driver, lambda: driver.shows(texts["on_task"]), "the running session"),
              f"{language}: the running session does not read {texts['on_task']!r}")
        running = until(driver, lambda: buttons_with(driver, texts["running_controls"]), "the running controls")
        check(running, f"{language}: the running controls are not "
                       f"{texts['running_controls']} ({showing_names(driver, pyatspi.ROLE_PUSH_BUTTON)})")

        driver.press(texts["abort"])
        dialog = driver.find(texts["abort_title"], "dialog")
        in_dialog = [c for c in descendants(dialog) if c.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        names = [c.name for c in in_dialog]
        check(all(b in names for b in texts["abort_buttons"]), f"{language}: the abort dialog's buttons are {names}")
        confirm = [c for c in in_dialog if c.name == texts["abort"]]
        if confirm:
            driver.activate(confirm[0])
            check(until(driver, lambda: driver.shows(texts["start_over"]), "the ended session"),
                  f"{language}: no {texts['start_over']!r} after aborting")
    finally:
        driver.close()


def main(program):
    for language, texts in LANGUAGES.items():
        try:
            check_language(program, language, texts)
        except AssertionError as e:  # a wait that timed out: the other language is still worth reading
            check(False, f"{language}: {e}")
    if failures:
        print(f"{len(failures)} failed")
        sys.exit(1)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1])
