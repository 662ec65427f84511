<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>Autostart</name>
    <message>
        <source>Cannot remove %1</source>
        <translation>%1 kann nicht entfernt werden</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>unknown option %1</source>
        <extracomment>%1 is the option as it was given, in quotes.</extracomment>
        <translation>unbekannte Option %1</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>unerwartetes Argument %1</translation>
    </message>
    <message>
        <source>%1 cannot be combined with another command</source>
        <translation>%1 lässt sich nicht mit einem anderen Befehl kombinieren</translation>
    </message>
    <message>
        <source>--extend takes a whole number of minutes, not %1</source>
        <translation>--extend erwartet eine ganze Zahl von Minuten, nicht %1</translation>
    </message>
    <message>
        <source>--start needs a name or none</source>
        <translation>--start braucht einen Namen oder gar keinen</translation>
    </message>
    <message>
        <source>--follow goes with --status</source>
        <translation>--follow geht nur zusammen mit --status</translation>
    </message>
    <message>
        <source>Usage: Pestrel [COMMAND]

Without a command, starts Pestrel, or shows the one already running.

Commands:
  --start [NAME]     start the saved timer or stream called NAME, else the active one
  --pause            pause the running session
  --resume           resume the paused session
  --toggle           pause or resume
  --skip             skip to the next segment
  --extend [MINUTES] add MINUTES (5 when not given) to the focus window running now
  --abort            end the session without a record (no confirmation)
  --show             show and raise the window
  --status           print the state as one JSON line
  --status --follow  print a JSON line on every change, and every second while running
  --help             print this text
  --version          print the version

--start and --show start Pestrel when it is not running; the other commands need it running.
Exit status: 0 done, 1 not done (no running Pestrel, or nothing to act on), 2 bad command line.
</source>
        <extracomment>The output of Pestrel --help. The options (--start, --follow ...), NAME and MINUTES stay as they are; the descriptions may be longer, as long as each stays on its line.</extracomment>
        <translation>Aufruf: Pestrel [BEFEHL]

Ohne Befehl wird Pestrel gestartet oder das bereits laufende Pestrel gezeigt.

Befehle:
  --start [NAME]     den gespeicherten Timer oder die Abfolge namens NAME starten, sonst die aktive Auswahl
  --pause            die laufende Sitzung anhalten
  --resume           die angehaltene Sitzung fortsetzen
  --toggle           anhalten oder fortsetzen
  --skip             zum nächsten Abschnitt springen
  --extend [MINUTES] MINUTES (ohne Angabe 5) zur laufenden Fokusphase hinzufügen
  --abort            die Sitzung ohne Eintrag beenden (ohne Rückfrage)
  --show             das Fenster zeigen und nach vorn holen
  --status           den Zustand als eine JSON-Zeile ausgeben
  --status --follow  bei jeder Änderung eine JSON-Zeile ausgeben, während einer Sitzung jede Sekunde
  --help             diesen Text ausgeben
  --version          die Version ausgeben

--start und --show starten Pestrel, wenn es nicht läuft; die anderen Befehle brauchen ein laufendes Pestrel.
Exit-Status: 0 erledigt, 1 nicht erledigt (kein laufendes Pestrel oder nichts zu tun), 2 fehlerhafte Befehlszeile.
</translation>
    </message>
</context>
<context>
    <name>ControlClient</name>
    <message>
        <source>Pestrel is not running</source>
        <translation>Pestrel läuft nicht</translation>
    </message>
    <message>
        <source>Pestrel is not running (no session bus: %1)</source>
        <extracomment>%1 is the reason the bus gives, as it gives it.</extracomment>
        <translation>Pestrel läuft nicht (kein Sitzungsbus: %1)</translation>
    </message>
</context>
<context>
    <name>GnomeShellWindowSystem</name>
    <message>
        <source>Pestrel&apos;s GNOME Shell extension is not installed</source>
        <translation>Die GNOME-Shell-Erweiterung von Pestrel ist nicht installiert</translation>
    </message>
    <message>
        <source>Log out and back in to turn on window watching (Pestrel&apos;s GNOME Shell extension is new to this session)</source>
        <translation>Melden Sie sich ab und wieder an, um die Fensterbeobachtung einzuschalten (die GNOME-Shell-Erweiterung von Pestrel ist in dieser Sitzung neu)</translation>
    </message>
    <message>
        <source>Pestrel&apos;s GNOME Shell extension is off</source>
        <translation>Die GNOME-Shell-Erweiterung von Pestrel ist ausgeschaltet</translation>
    </message>
    <message>
        <source>Log out and back in to finish turning on window watching</source>
        <translation>Melden Sie sich ab und wieder an, um das Einschalten der Fensterbeobachtung abzuschließen</translation>
    </message>
    <message>
        <source>Pestrel&apos;s GNOME Shell extension does not run in this GNOME Shell (state %1)</source>
        <extracomment>%1 is the extension&apos;s state as GNOME Shell reports it, a number.</extracomment>
        <translation>Die GNOME-Shell-Erweiterung von Pestrel läuft in dieser GNOME Shell nicht (Zustand %1)</translation>
    </message>
    <message>
        <source>gnome-extensions could not turn on Pestrel&apos;s GNOME Shell extension</source>
        <translation>gnome-extensions konnte die GNOME-Shell-Erweiterung von Pestrel nicht einschalten</translation>
    </message>
</context>
<context>
    <name>LocalStore</name>
    <message>
        <source>Unable to read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Unable to move the damaged %1 aside: %2</source>
        <translation>Die beschädigte Datei %1 kann nicht beiseitegelegt werden: %2</translation>
    </message>
    <message>
        <source>Unable to write %1: %2</source>
        <extracomment>%1 is the path of a file, %2 the system&apos;s reason.</extracomment>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Unable to replace %1: %2</source>
        <translation>%1 kann nicht ersetzt werden: %2</translation>
    </message>
    <message>
        <source>Unable to flush the folder of %1: %2</source>
        <translation>Der Ordner von %1 kann nicht auf den Datenträger geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Unexpected failure in the local store</source>
        <translation>Unerwarteter Fehler im lokalen Speicher</translation>
    </message>
    <message>
        <source>Unable to get application support directory</source>
        <translation>Der Datenordner des Programms ist nicht verfügbar</translation>
    </message>
    <message>
        <source>The history cannot be read, so it was not exported</source>
        <translation>Der Verlauf kann nicht gelesen werden und wurde daher nicht exportiert</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 existiert nicht</translation>
    </message>
    <message>
        <source>%1 cannot be read: it is not a readable file of at most 256 MiB</source>
        <translation>%1 kann nicht gelesen werden: Es ist keine lesbare Datei von höchstens 256 MiB</translation>
    </message>
    <message>
        <source>%1 is not a Pestrel history: it is not one list of sessions in JSON</source>
        <translation>%1 ist kein Pestrel-Verlauf: Es ist keine Liste von Sitzungen in JSON</translation>
    </message>
    <message>
        <source>%1 was not imported: with its sessions the history would be larger than 256 MiB, more than Pestrel can read.</source>
        <translation>%1 wurde nicht importiert: Mit seinen Sitzungen wäre der Verlauf größer als 256 MiB, mehr als Pestrel lesen kann.</translation>
    </message>
</context>
<context>
    <name>OnTaskReason</name>
    <message>
        <source>On task</source>
        <translation>Fokussiert</translation>
    </message>
    <message>
        <source>On task: Pestrel is in front</source>
        <translation>Fokussiert: Pestrel ist im Vordergrund</translation>
    </message>
    <message>
        <source>Off task: %1</source>
        <extracomment>%1 is the distraction found in the title of the window in front, %2 the application showing it.</extracomment>
        <translation>Abgelenkt: %1</translation>
    </message>
    <message>
        <source>Off task: %1 in %2</source>
        <translation>Abgelenkt: %1 in %2</translation>
    </message>
    <message>
        <source>On task: no window is picked</source>
        <translation>Fokussiert: kein Fenster ausgewählt</translation>
    </message>
    <message>
        <source>On task: one of your windows</source>
        <translation>Fokussiert: eines Ihrer Fenster</translation>
    </message>
    <message>
        <source>On task: %1 is one of your windows</source>
        <translation>Fokussiert: %1 ist eines Ihrer Fenster</translation>
    </message>
    <message>
        <source>On task: title contains &apos;%1&apos;</source>
        <extracomment>%1 is the task word found in the title of the window in front.</extracomment>
        <translation>Fokussiert: Titel enthält „%1“</translation>
    </message>
    <message>
        <source>Off task: not one of your windows</source>
        <translation>Abgelenkt: keines Ihrer Fenster</translation>
    </message>
    <message>
        <source>Off task: %1 is not one of your windows</source>
        <translation>Abgelenkt: %1 ist keines Ihrer Fenster</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>Pestrel is already running (process %1 on %2) with the same data folder, out of reach of this session&apos;s bus, so it cannot be shown from here</source>
        <extracomment>%1 is a process id, %2 the name of the computer it runs on.</extracomment>
        <translation>Pestrel läuft bereits (Prozess %1 auf %2) mit demselben Datenordner, aber außer Reichweite des Busses dieser Sitzung, und kann daher nicht von hier aus gezeigt werden</translation>
    </message>
    <message>
        <source>Pestrel is already running with the same data folder, out of reach of this session&apos;s bus, so it cannot be shown from here</source>
        <translation>Pestrel läuft bereits mit demselben Datenordner, aber außer Reichweite des Busses dieser Sitzung, und kann daher nicht von hier aus gezeigt werden</translation>
    </message>
</context>
<context>
    <name>WindowListing</name>
    <message>
        <source>Unknown application</source>
        <translation>Unbekannte Anwendung</translation>
    </message>
</context>
<context>
    <name>pestrel::ChartWidget</name>
    <message>
        <source>1 minute</source>
        <translation>1 Minute</translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <translation>
            <numerusform>%n Minute</numerusform>
            <numerusform>%n Minuten</numerusform>
        </translation>
    </message>
    <message>
        <source>1 session</source>
        <translation>1 Sitzung</translation>
    </message>
    <message numerus="yes">
        <source>%n sessions</source>
        <translation>
            <numerusform>%n Sitzung</numerusform>
            <numerusform>%n Sitzungen</numerusform>
        </translation>
    </message>
    <message>
        <source>dddd, MMMM d</source>
        <extracomment>The date format of a day in the charts&apos; spoken descriptions (see QDate::toString)</extracomment>
        <translation>dddd, d. MMMM</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 Min.</translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation>%1 Std.</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 Std. %2 Min.</translation>
    </message>
</context>
<context>
    <name>pestrel::DailyFocusChart</name>
    <message>
        <source>Focus minutes per day, last %1 days: %2 in total</source>
        <translation>Fokusminuten pro Tag, letzte %1 Tage: insgesamt %2</translation>
    </message>
    <message>
        <source>%1: %2 in %3</source>
        <extracomment>A day of the chart: its date, its focus minutes and the sessions they took</extracomment>
        <translation>%1: %2 in %3</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A day of the chart: its date and its focus minutes</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 m</source>
        <translation>%1 Min.</translation>
    </message>
    <message>
        <source>%1 h</source>
        <extracomment>Hours and minutes on the scale of the daily chart, kept short</extracomment>
        <translation>%1 Std.</translation>
    </message>
</context>
<context>
    <name>pestrel::DesktopPresence</name>
    <message>
        <source>%1 min</source>
        <translation>%1 Min.</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 Min. %2 s</translation>
    </message>
    <message>
        <source>Focus — %1 left
%2</source>
        <extracomment>%1 is the time left (12:34), %2 the line that says what decided whether the window in front is on task (&quot;Off task: YouTube in Chromium&quot;).</extracomment>
        <translation>Fokus — noch %1
%2</translation>
    </message>
    <message>
        <source>Focus — %1 left, on task</source>
        <extracomment>%1 is the time left (12:34).</extracomment>
        <translation>Fokus — noch %1, fokussiert</translation>
    </message>
    <message>
        <source>Focus — %1 left, off task</source>
        <translation>Fokus — noch %1, abgelenkt</translation>
    </message>
    <message>
        <source>Rest — %1 left</source>
        <translation>Pause — noch %1</translation>
    </message>
    <message>
        <source>Paused — Focus, %1 left</source>
        <translation>Angehalten — Fokus, noch %1</translation>
    </message>
    <message>
        <source>Paused — Rest, %1 left</source>
        <translation>Angehalten — Pause, noch %1</translation>
    </message>
    <message>
        <source>Pestrel — ready</source>
        <translation>Pestrel — bereit</translation>
    </message>
    <message>
        <source>Pestrel is still running</source>
        <translation>Pestrel läuft weiter</translation>
    </message>
    <message>
        <source>The session goes on in the panel. Quit from the panel icon&apos;s menu.</source>
        <translation>Die Sitzung läuft im Panel weiter. Beenden können Sie über das Menü des Panel-Symbols.</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Focus ends in a minute</source>
        <translation>Der Fokus endet in einer Minute</translation>
    </message>
    <message>
        <source>+5 min</source>
        <translation>+5 Min.</translation>
    </message>
    <message>
        <source>Rest over — back to %1</source>
        <extracomment>%1 is the name of the focus window that begins now.</extracomment>
        <translation>Pause vorbei — zurück zu %1</translation>
    </message>
    <message>
        <source>Focus done — next up: %1</source>
        <extracomment>%1 is the name of the focus window that begins now.</extracomment>
        <translation>Fokus geschafft — als Nächstes: %1</translation>
    </message>
    <message>
        <source>Focus done — rest %1</source>
        <extracomment>%1 is how long the rest that begins now lasts (&quot;5 min&quot;).</extracomment>
        <translation>Fokus geschafft — %1 Pause</translation>
    </message>
    <message>
        <source>Skip rest</source>
        <translation>Pause überspringen</translation>
    </message>
    <message numerus="yes">
        <source>%1 · %n focus windows · #%2 all time</source>
        <extracomment>%1 is the session&apos;s name; %n how many focus windows it had.</extracomment>
        <translation>
            <numerusform>%1 · %n Fokusphase · Platz %2 der Bestenliste</numerusform>
            <numerusform>%1 · %n Fokusphasen · Platz %2 der Bestenliste</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 · %n focus windows</source>
        <extracomment>%1 is the session&apos;s name; %n how many focus windows it had.</extracomment>
        <translation>
            <numerusform>%1 · %n Fokusphase</numerusform>
            <numerusform>%1 · %n Fokusphasen</numerusform>
        </translation>
    </message>
    <message>
        <source>Session complete — %1% on task</source>
        <extracomment>%1 is the session&apos;s on-task score in percent (0 to 100).</extracomment>
        <translation>Sitzung abgeschlossen — %1&#xa0;% fokussiert</translation>
    </message>
</context>
<context>
    <name>pestrel::DesktopSettingsSection</name>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message numerus="yes">
        <source>%n min</source>
        <translation>
            <numerusform>%n Min.</numerusform>
            <numerusform>%n Min.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n s</source>
        <translation>
            <numerusform>%n s</numerusform>
            <numerusform>%n s</numerusform>
        </translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Benachrichtigungen</translation>
    </message>
    <message>
        <source>When a focus window or a rest ends while Pestrel is in the background</source>
        <translation>Wenn eine Fokusphase oder Pause endet, während Pestrel im Hintergrund ist</translation>
    </message>
    <message>
        <source>Do not disturb while focus runs</source>
        <translation>Nicht stören während des Fokus</translation>
    </message>
    <message>
        <source>Other programs&apos; notifications wait while a focus window runs</source>
        <translation>Benachrichtigungen anderer Programme warten, solange eine Fokusphase läuft</translation>
    </message>
    <message>
        <source>This desktop has no do-not-disturb Pestrel can reach.</source>
        <translation>Diese Arbeitsumgebung hat kein „Nicht stören“, das Pestrel erreichen kann.</translation>
    </message>
    <message>
        <source>Keep running in the panel</source>
        <translation>Im Panel weiterlaufen</translation>
    </message>
    <message>
        <source>Closing the window during a session leaves it running in the panel</source>
        <translation>Wird das Fenster während einer Sitzung geschlossen, läuft sie im Panel weiter</translation>
    </message>
    <message>
        <source>Offer “+5 min” while focus runs</source>
        <translation>„+5 Min.“ während des Fokus anbieten</translation>
    </message>
    <message>
        <source>On the home screen, in the panel menu and in a notification a minute before focus ends</source>
        <translation>Auf dem Startbildschirm, im Panel-Menü und in einer Benachrichtigung eine Minute vor Fokusende</translation>
    </message>
    <message>
        <source>Pause music during rests</source>
        <translation>Musik in Pausen anhalten</translation>
    </message>
    <message>
        <source>Music players that are playing pause when a rest begins and play again when focus returns</source>
        <translation>Laufende Musikplayer halten zu Beginn einer Pause an und spielen weiter, wenn der Fokus zurückkehrt</translation>
    </message>
    <message>
        <source>Pause when away for</source>
        <translation>Anhalten bei Abwesenheit von</translation>
    </message>
    <message>
        <source>This desktop does not tell Pestrel when you are away.</source>
        <translation>Diese Arbeitsumgebung teilt Pestrel nicht mit, wann Sie abwesend sind.</translation>
    </message>
    <message>
        <source>Pause when the computer sleeps</source>
        <translation>Anhalten, wenn der Computer schläft</translation>
    </message>
    <message>
        <source>A focus window pauses as the computer goes to sleep</source>
        <translation>Eine Fokusphase hält an, sobald der Computer in den Ruhezustand geht</translation>
    </message>
</context>
<context>
    <name>pestrel::DoNotDisturb</name>
    <message>
        <source>Focus</source>
        <extracomment>Why notifications are held back, as Plasma shows it beside Pestrel&apos;s name.</extracomment>
        <translation>Fokus</translation>
    </message>
</context>
<context>
    <name>pestrel::EditTimerScreen</name>
    <message>
        <source>Taunt</source>
        <translation>Spott</translation>
    </message>
    <message>
        <source>Encourage</source>
        <translation>Anfeuern</translation>
    </message>
    <message>
        <source>Drill Sergeant</source>
        <translation>Drill-Ausbilder</translation>
    </message>
    <message>
        <source>Explicit</source>
        <translation>Explizit</translation>
    </message>
    <message>
        <source>Edit Timer</source>
        <translation>Timer bearbeiten</translation>
    </message>
    <message>
        <source>New Timer</source>
        <translation>Neuer Timer</translation>
    </message>
    <message>
        <source>Timer name</source>
        <translation>Name des Timers</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Duration in minutes</source>
        <translation>Dauer in Minuten</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <source>Tick sound</source>
        <translation>Tickgeräusch</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Preview %1</source>
        <translation>%1 anhören</translation>
    </message>
    <message>
        <source>Duration, %1. Tap to set exact value.</source>
        <translation>Dauer, %1. Tippen, um einen genauen Wert festzulegen.</translation>
    </message>
    <message>
        <source>Set duration</source>
        <translation>Dauer festlegen</translation>
    </message>
    <message>
        <source>e.g. 25 or 12:30</source>
        <translation>z. B. 25 oder 12:30</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Enter minutes (e.g. 25) or mm:ss (e.g. 12:30)</source>
        <translation>Minuten (z. B. 25) oder mm:ss (z. B. 12:30) eingeben</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Festlegen</translation>
    </message>
    <message>
        <source>Delete timer?</source>
        <translation>Timer löschen?</translation>
    </message>
    <message>
        <source>This cannot be undone.</source>
        <translation>Das lässt sich nicht rückgängig machen.</translation>
    </message>
    <message>
        <source>Clock tick</source>
        <translation>Uhrticken</translation>
    </message>
    <message>
        <source>Metronome</source>
        <translation>Metronom</translation>
    </message>
    <message>
        <source>Soft beep</source>
        <translation>Leiser Piepton</translation>
    </message>
    <message>
        <source>Bell</source>
        <translation>Glocke</translation>
    </message>
    <message>
        <source>Chime</source>
        <translation>Gong</translation>
    </message>
    <message>
        <source>Horn</source>
        <translation>Hupe</translation>
    </message>
</context>
<context>
    <name>pestrel::EndingsHeatMap</name>
    <message>
        <source>When sessions end, by weekday and hour: no sessions</source>
        <translation>Wann Sitzungen enden, nach Wochentag und Uhrzeit: keine Sitzungen</translation>
    </message>
    <message>
        <source>When sessions end, by weekday and hour: %1, most on %2 from %3:00 (%4)</source>
        <translation>Wann Sitzungen enden, nach Wochentag und Uhrzeit: %1, die meisten %2 ab %3:00 Uhr (%4)</translation>
    </message>
    <message>
        <source>%1 %2:00 to %3:00: %4</source>
        <extracomment>A cell of the heat map: the weekday, the hour from %2:00 to %3:00 and the sessions that ended then</extracomment>
        <translation>%1 %2:00 bis %3:00 Uhr: %4</translation>
    </message>
</context>
<context>
    <name>pestrel::HistoryScreen</name>
    <message>
        <source>Delete session?</source>
        <translation>Sitzung löschen?</translation>
    </message>
    <message>
        <source>This removes &quot;%1&quot; from your history.</source>
        <translation>Damit wird „%1“ aus Ihrem Verlauf entfernt.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>No sessions yet — finish a focus session to get on the board.</source>
        <translation>Noch keine Sitzungen — schließen Sie eine Fokussitzung ab, um auf die Bestenliste zu kommen.</translation>
    </message>
    <message>
        <source>Top 10</source>
        <translation>Top 10</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Zuletzt</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Stats</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistiken</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Mehr</translation>
    </message>
    <message>
        <source>Export or import</source>
        <translation>Exportieren oder importieren</translation>
    </message>
    <message>
        <source>Export as CSV…</source>
        <translation>Als CSV exportieren…</translation>
    </message>
    <message>
        <source>Export as JSON…</source>
        <translation>Als JSON exportieren…</translation>
    </message>
    <message>
        <source>Import…</source>
        <translation>Importieren…</translation>
    </message>
</context>
<context>
    <name>pestrel::HistoryScreenLoader</name>
    <message>
        <source>The operation did not finish.</source>
        <translation>Der Vorgang wurde nicht abgeschlossen.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Export history as CSV</source>
        <translation>Verlauf als CSV exportieren</translation>
    </message>
    <message>
        <source>Export history as JSON</source>
        <translation>Verlauf als JSON exportieren</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation>JSON-Dateien (*.json)</translation>
    </message>
    <message>
        <source>History exported</source>
        <translation>Verlauf exportiert</translation>
    </message>
    <message>
        <source>Saved to %1.</source>
        <translation>Gespeichert als %1.</translation>
    </message>
    <message>
        <source>Export failed</source>
        <translation>Export fehlgeschlagen</translation>
    </message>
    <message>
        <source>Import history</source>
        <translation>Verlauf importieren</translation>
    </message>
    <message>
        <source>Pestrel history (*.json);;All files (*)</source>
        <translation>Pestrel-Verlauf (*.json);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>1 session added</source>
        <translation>1 Sitzung hinzugefügt</translation>
    </message>
    <message numerus="yes">
        <source>%n sessions added</source>
        <translation>
            <numerusform>%n Sitzung hinzugefügt</numerusform>
            <numerusform>%n Sitzungen hinzugefügt</numerusform>
        </translation>
    </message>
    <message>
        <source>1 was already in your history</source>
        <translation>1 war bereits im Verlauf</translation>
    </message>
    <message numerus="yes">
        <source>%n were already in your history</source>
        <translation>
            <numerusform>%n war bereits im Verlauf</numerusform>
            <numerusform>%n waren bereits im Verlauf</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n could not be read</source>
        <translation>
            <numerusform>%n konnte nicht gelesen werden</numerusform>
            <numerusform>%n konnten nicht gelesen werden</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2, %3.</source>
        <extracomment>The parts of an import&apos;s report: sessions added, already there, unreadable</extracomment>
        <translation>%1, %2, %3.</translation>
    </message>
    <message>
        <source>%1, %2.</source>
        <extracomment>The parts of an import&apos;s report: sessions added, and already there or unreadable</extracomment>
        <translation>%1, %2.</translation>
    </message>
    <message>
        <source>%1.</source>
        <extracomment>An import&apos;s report: the sessions added</extracomment>
        <translation>%1.</translation>
    </message>
    <message>
        <source>Import finished</source>
        <translation>Import abgeschlossen</translation>
    </message>
    <message>
        <source>Import failed</source>
        <extracomment>%1 says why the import failed</extracomment>
        <translation>Import fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 Your history was not changed.</source>
        <translation>%1 Ihr Verlauf wurde nicht geändert.</translation>
    </message>
</context>
<context>
    <name>pestrel::LeaderboardRow</name>
    <message>
        <source>%1%</source>
        <extracomment>A session&apos;s on-task score in percent</extracomment>
        <translation>%1&#xa0;%</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Add label</source>
        <translation>Label hinzufügen</translation>
    </message>
    <message>
        <source>#%1</source>
        <translation>#%1</translation>
    </message>
    <message>
        <source>Rename %1</source>
        <translation>%1 umbenennen</translation>
    </message>
    <message>
        <source>Edit label, currently %1</source>
        <translation>Label bearbeiten, derzeit %1</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Label</translation>
    </message>
</context>
<context>
    <name>pestrel::ModeCard</name>
    <message>
        <source>6 voices, 30 phrases</source>
        <translation>6 Stimmen, 30 Sätze (auf Englisch)</translation>
    </message>
    <message>
        <source>Preview %1</source>
        <translation>%1 anhören</translation>
    </message>
</context>
<context>
    <name>pestrel::ModePicker</name>
    <message>
        <source>Taunt</source>
        <translation>Spott</translation>
    </message>
    <message>
        <source>Sassy, funny mockery.</source>
        <translation>Frecher, witziger Spott.</translation>
    </message>
    <message>
        <source>Encourage</source>
        <translation>Anfeuern</translation>
    </message>
    <message>
        <source>Warm, positive cheerleading.</source>
        <translation>Herzliches, positives Anfeuern.</translation>
    </message>
    <message>
        <source>Drill Sergeant</source>
        <translation>Drill-Ausbilder</translation>
    </message>
    <message>
        <source>Loud, no-nonsense orders.</source>
        <translation>Laute Befehle ohne Widerrede.</translation>
    </message>
    <message>
        <source>Explicit</source>
        <translation>Explizit</translation>
    </message>
    <message>
        <source>Sassy mockery, uncensored.</source>
        <translation>Frecher Spott, unzensiert.</translation>
    </message>
    <message>
        <source>Choose a mode</source>
        <translation>Modus wählen</translation>
    </message>
</context>
<context>
    <name>pestrel::PageBar</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
</context>
<context>
    <name>pestrel::PanelIcon</name>
    <message>
        <source>Show Pestrel</source>
        <translation>Pestrel anzeigen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>+5 min</source>
        <translation>+5 Min.</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Aufgeben</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
</context>
<context>
    <name>pestrel::PhraseChipsEditor</name>
    <message>
        <source>Remove %1</source>
        <translation>%1 entfernen</translation>
    </message>
    <message>
        <source>+ %1</source>
        <translation>+ %1</translation>
    </message>
    <message>
        <source>Add %1</source>
        <translation>%1 hinzufügen</translation>
    </message>
    <message>
        <source>Suggested for %1</source>
        <translation>Vorgeschlagen für %1</translation>
    </message>
    <message>
        <source>Add a word or phrase</source>
        <translation>Wort oder Ausdruck hinzufügen</translation>
    </message>
    <message>
        <source>Add to %1</source>
        <translation>Zu %1 hinzufügen</translation>
    </message>
</context>
<context>
    <name>pestrel::ReadyStreamRow</name>
    <message>
        <source>× 1 window</source>
        <translation>× 1 Phase</translation>
    </message>
    <message numerus="yes">
        <source>× %n windows</source>
        <translation>
            <numerusform>× %n Phase</numerusform>
            <numerusform>× %n Phasen</numerusform>
        </translation>
    </message>
    <message>
        <source>Focus %1</source>
        <extracomment>The focus length of the ready session, such as 25 min</extracomment>
        <translation>Fokus %1</translation>
    </message>
    <message>
        <source>Rest %1</source>
        <extracomment>The rest length between focus windows, such as 5 min</extracomment>
        <translation>Pause %1</translation>
    </message>
</context>
<context>
    <name>pestrel::RecentRow</name>
    <message>
        <source>Press Delete to remove it from your history.</source>
        <translation>Drücken Sie Entf, um sie aus dem Verlauf zu entfernen.</translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <extracomment>A recent session: its name, score and date</extracomment>
        <translation>%1, %2, %3</translation>
    </message>
</context>
<context>
    <name>pestrel::RemoteControl</name>
    <message>
        <source>Only the user running Pestrel may control it</source>
        <translation>Nur der Benutzer, unter dem Pestrel läuft, darf es steuern</translation>
    </message>
</context>
<context>
    <name>pestrel::ReorderableList</name>
    <message>
        <source>Moved to position %1 of %2</source>
        <translation>An Position %1 von %2 verschoben</translation>
    </message>
</context>
<context>
    <name>pestrel::ScoreTrendChart</name>
    <message>
        <source>On-task score per session, last %1 days: no sessions</source>
        <translation>Fokuswert pro Sitzung, letzte %1 Tage: keine Sitzungen</translation>
    </message>
    <message>
        <source>On-task score per session, last %1 days: %2, from %3% to %4%, latest %5%, %6-session average %7%</source>
        <extracomment>%1 days, %2 sessions, scores from %3 to %4 percent, the latest %5, the average of the last %6 sessions %7</extracomment>
        <translation>Fokuswert pro Sitzung, letzte %1 Tage: %2, von %3&#xa0;% bis %4&#xa0;%, zuletzt %5&#xa0;%, Durchschnitt der letzten %6 Sitzungen %7&#xa0;%</translation>
    </message>
    <message>
        <source>%1: %2%, average %3%</source>
        <extracomment>A session of the score chart: when it ended, its score and the moving average there</extracomment>
        <translation>%1: %2&#xa0;%, Durchschnitt %3&#xa0;%</translation>
    </message>
    <message>
        <source>MMMM d, HH:mm</source>
        <translation>d. MMMM, HH:mm</translation>
    </message>
    <message>
        <source>%1%</source>
        <extracomment>A score on the chart&apos;s scale, in percent</extracomment>
        <translation>%1&#xa0;%</translation>
    </message>
    <message>
        <source>No sessions in the last %1 days</source>
        <translation>Keine Sitzungen in den letzten %1 Tagen</translation>
    </message>
    <message>
        <source>MMM d</source>
        <extracomment>The short date format under the score chart (see QDate::toString)</extracomment>
        <translation>d. MMM</translation>
    </message>
</context>
<context>
    <name>pestrel::SessionControl</name>
    <message>
        <source>No session is running</source>
        <translation>Keine Sitzung läuft</translation>
    </message>
    <message>
        <source>A session is already running</source>
        <translation>Es läuft bereits eine Sitzung</translation>
    </message>
    <message>
        <source>No saved timer or stream is called “%1”</source>
        <translation>Kein gespeicherter Timer und keine Abfolge heißt „%1“</translation>
    </message>
    <message>
        <source>No session is paused</source>
        <translation>Keine Sitzung ist angehalten</translation>
    </message>
    <message>
        <source>Extend takes 1 to %1 minutes</source>
        <translation>Verlängern geht um 1 bis %1 Minuten</translation>
    </message>
    <message>
        <source>No focus window is running</source>
        <translation>Keine Fokusphase läuft</translation>
    </message>
</context>
<context>
    <name>pestrel::SessionController</name>
    <message>
        <source>Paused — you were away for under a minute</source>
        <translation>Angehalten — Sie waren weniger als eine Minute abwesend</translation>
    </message>
    <message numerus="yes">
        <source>Paused — you were away for %n min</source>
        <translation>
            <numerusform>Angehalten — Sie waren %n Min. abwesend</numerusform>
            <numerusform>Angehalten — Sie waren %n Min. abwesend</numerusform>
        </translation>
    </message>
    <message>
        <source>Paused — you were away for %1 h %2 min</source>
        <extracomment>%1 hours and %2 minutes away from the keyboard</extracomment>
        <translation>Angehalten — Sie waren %1 Std. %2 Min. abwesend</translation>
    </message>
    <message>
        <source>Paused — the computer slept</source>
        <translation>Angehalten — der Computer war im Ruhezustand</translation>
    </message>
    <message>
        <source>Couldn&apos;t save this session — Pestrel will keep trying</source>
        <translation>Diese Sitzung konnte nicht gespeichert werden — Pestrel versucht es weiter</translation>
    </message>
    <message>
        <source>Focus duration</source>
        <translation>Fokusdauer</translation>
    </message>
    <message>
        <source>Rest between windows</source>
        <translation>Pause zwischen den Phasen</translation>
    </message>
</context>
<context>
    <name>pestrel::SessionNavigation</name>
    <message>
        <source>Abort session?</source>
        <translation>Sitzung aufgeben?</translation>
    </message>
    <message>
        <source>This ends the current session and cannot be undone.</source>
        <translation>Damit endet die laufende Sitzung; das lässt sich nicht rückgängig machen.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Aufgeben</translation>
    </message>
    <message>
        <source>Edit session</source>
        <translation>Sitzung bearbeiten</translation>
    </message>
    <message>
        <source>Session name</source>
        <translation>Name der Sitzung</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>%1% on task — #%2 all time</source>
        <translation>%1&#xa0;% fokussiert — Platz %2 der Bestenliste</translation>
    </message>
    <message>
        <source>%1% on task</source>
        <translation>%1&#xa0;% fokussiert</translation>
    </message>
    <message>
        <source>Session complete</source>
        <translation>Sitzung abgeschlossen</translation>
    </message>
    <message>
        <source>View History</source>
        <translation>Verlauf ansehen</translation>
    </message>
</context>
<context>
    <name>pestrel::SoundSettingsSheet</name>
    <message>
        <source>%1%</source>
        <extracomment>A volume in percent</extracomment>
        <translation>%1&#xa0;%</translation>
    </message>
    <message>
        <source>Master</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>Ticking</source>
        <translation>Ticken</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Voice phrases</source>
        <translation>Gesprochene Sätze</translation>
    </message>
    <message>
        <source>Attention sounds</source>
        <translation>Effektgeräusche</translation>
    </message>
    <message>
        <source>Sounds</source>
        <translation>Töne</translation>
    </message>
    <message>
        <source>Preview %1</source>
        <translation>%1 anhören</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Anhören</translation>
    </message>
    <message>
        <source>%1 volume</source>
        <translation>Lautstärke: %1</translation>
    </message>
</context>
<context>
    <name>pestrel::StartupNotice</name>
    <message>
        <source>Settings could not be read and were kept aside as %1.</source>
        <translation>Die Einstellungen konnten nicht gelesen werden und wurden als %1 beiseitegelegt.</translation>
    </message>
    <message>
        <source>Settings could not be read; the defaults are used.</source>
        <translation>Die Einstellungen konnten nicht gelesen werden; es gelten die Standardwerte.</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Ausblenden</translation>
    </message>
</context>
<context>
    <name>pestrel::StatsScreen</name>
    <message>
        <source>No sessions</source>
        <translation>Keine Sitzungen</translation>
    </message>
    <message>
        <source>1 session</source>
        <translation>1 Sitzung</translation>
    </message>
    <message numerus="yes">
        <source>%n sessions</source>
        <translation>
            <numerusform>%n Sitzung</numerusform>
            <numerusform>%n Sitzungen</numerusform>
        </translation>
    </message>
    <message>
        <source>1 day</source>
        <translation>1 Tag</translation>
    </message>
    <message numerus="yes">
        <source>%n days</source>
        <translation>
            <numerusform>%n Tag</numerusform>
            <numerusform>%n Tage</numerusform>
        </translation>
    </message>
    <message>
        <source>14 days</source>
        <translation>14 Tage</translation>
    </message>
    <message>
        <source>Last 14 days</source>
        <translation>Letzte 14 Tage</translation>
    </message>
    <message>
        <source>30 days</source>
        <translation>30 Tage</translation>
    </message>
    <message>
        <source>Last 30 days</source>
        <translation>Letzte 30 Tage</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistiken</translation>
    </message>
    <message>
        <source>TODAY</source>
        <translation>HEUTE</translation>
    </message>
    <message>
        <source>THIS WEEK</source>
        <translation>DIESE WOCHE</translation>
    </message>
    <message>
        <source>CURRENT STREAK</source>
        <translation>AKTUELLE SERIE</translation>
    </message>
    <message>
        <source>LONGEST STREAK</source>
        <translation>LÄNGSTE SERIE</translation>
    </message>
    <message>
        <source>Focus per day</source>
        <translation>Fokus pro Tag</translation>
    </message>
    <message>
        <source>Days shown</source>
        <translation>Angezeigte Tage</translation>
    </message>
    <message>
        <source>On-task score</source>
        <translation>Fokuswert</translation>
    </message>
    <message>
        <source>each session</source>
        <translation>jede Sitzung</translation>
    </message>
    <message>
        <source>average of the last %1</source>
        <translation>Durchschnitt der letzten %1</translation>
    </message>
    <message>
        <source>Grey dots: each session; amber line: the average of the last %1</source>
        <translation>Graue Punkte: jede Sitzung; bernsteinfarbene Linie: Durchschnitt der letzten %1</translation>
    </message>
    <message>
        <source>When sessions end</source>
        <translation>Wann Sitzungen enden</translation>
    </message>
    <message>
        <source>%1: %2 of focus</source>
        <extracomment>%1 is Today or This week, %2 a time such as 1 h 15 min</extracomment>
        <translation>%1: %2 Fokus</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>%1 is Today or This week, %2 the number of sessions</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1
%2% on task</source>
        <extracomment>The second line under the number of sessions</extracomment>
        <translation>%1
%2 % fokussiert</translation>
    </message>
    <message>
        <source>%1: %2, average on-task score %3%</source>
        <extracomment>%1 is Today or This week, %2 the number of sessions, %3 the score</extracomment>
        <translation>%1: %2, durchschnittlich %3 % fokussiert</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Diese Woche</translation>
    </message>
    <message>
        <source>Current streak: %1</source>
        <translation>Aktuelle Serie: %1</translation>
    </message>
    <message>
        <source>Longest streak: %1</source>
        <translation>Längste Serie: %1</translation>
    </message>
    <message>
        <source>1 session has a completion time that cannot be read; it is not counted.</source>
        <translation>1 Sitzung hat eine unlesbare Endzeit und wird nicht mitgezählt.</translation>
    </message>
    <message numerus="yes">
        <source>%n sessions have a completion time that cannot be read; they are not counted.</source>
        <translation>
            <numerusform>%n Sitzung hat eine unlesbare Endzeit und wird nicht mitgezählt.</numerusform>
            <numerusform>%n Sitzungen haben eine unlesbare Endzeit und werden nicht mitgezählt.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>pestrel::StreamBuilderScreen</name>
    <message>
        <source>Drag to reorder</source>
        <translation>Zum Umsortieren ziehen</translation>
    </message>
    <message>
        <source>Window name</source>
        <translation>Name der Fokusphase</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Anhören</translation>
    </message>
    <message>
        <source>Rename %1</source>
        <translation>%1 umbenennen</translation>
    </message>
    <message>
        <source>%1. Tap to change.</source>
        <translation>%1. Tippen zum Ändern.</translation>
    </message>
    <message>
        <source>Focus duration</source>
        <translation>Fokusdauer</translation>
    </message>
    <message>
        <source>Rest %1</source>
        <translation>Pause %1</translation>
    </message>
    <message>
        <source>Rest, %1. Tap to change.</source>
        <translation>Pause, %1. Tippen zum Ändern.</translation>
    </message>
    <message>
        <source>Rest duration</source>
        <translation>Pausendauer</translation>
    </message>
    <message numerus="yes">
        <source>%n min</source>
        <translation>
            <numerusform>%n Min.</numerusform>
            <numerusform>%n Min.</numerusform>
        </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Build a stream</source>
        <translation>Abfolge erstellen</translation>
    </message>
    <message>
        <source>Stream name</source>
        <translation>Name der Abfolge</translation>
    </message>
    <message>
        <source>No focus windows yet — add one below.</source>
        <translation>Noch keine Fokusphasen — fügen Sie unten eine hinzu.</translation>
    </message>
    <message>
        <source>Add focus window</source>
        <translation>Fokusphase hinzufügen</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
</context>
<context>
    <name>pestrel::Theme</name>
    <message>
        <source>TAUNT</source>
        <translation>SPOTT</translation>
    </message>
    <message>
        <source>ENCOURAGE</source>
        <translation>ANFEUERN</translation>
    </message>
    <message>
        <source>DRILL</source>
        <translation>DRILL</translation>
    </message>
    <message>
        <source>EXPLICIT</source>
        <translation>EXPLIZIT</translation>
    </message>
</context>
<context>
    <name>pestrel::TimerListSheet</name>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>Just now</source>
        <translation>Gerade eben</translation>
    </message>
    <message numerus="yes">
        <source>%nm ago</source>
        <translation>
            <numerusform>vor %n Min.</numerusform>
            <numerusform>vor %n Min.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%nd ago</source>
        <translation>
            <numerusform>vor %n T.</numerusform>
            <numerusform>vor %n T.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%nh ago</source>
        <translation>
            <numerusform>vor %n Std.</numerusform>
            <numerusform>vor %n Std.</numerusform>
        </translation>
    </message>
    <message>
        <source>Your timers</source>
        <translation>Ihre Timer</translation>
    </message>
    <message>
        <source>%1, active</source>
        <translation>%1, aktiv</translation>
    </message>
    <message numerus="yes">
        <source>%n min</source>
        <translation>
            <numerusform>%n Min.</numerusform>
            <numerusform>%n Min.</numerusform>
        </translation>
    </message>
    <message>
        <source>Edit %1</source>
        <translation>%1 bearbeiten</translation>
    </message>
    <message>
        <source>New timer</source>
        <translation>Neuer Timer</translation>
    </message>
</context>
<context>
    <name>pestrel::TimerScreen</name>
    <message>
        <source>Sound settings</source>
        <translation>Toneinstellungen</translation>
    </message>
    <message>
        <source>1-min test</source>
        <translation>1-Min.-Test</translation>
    </message>
    <message>
        <source>Timers…</source>
        <translation>Timer…</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Mehr</translation>
    </message>
    <message>
        <source>Build stream</source>
        <translation>Abfolge erstellen</translation>
    </message>
    <message>
        <source>Start at log-in</source>
        <translation>Bei Anmeldung starten</translation>
    </message>
    <message>
        <source>Start focus</source>
        <translation>Fokus starten</translation>
    </message>
    <message>
        <source>Select at least one focus window</source>
        <translation>Wählen Sie mindestens ein Fokusfenster</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>+5 min</source>
        <translation>+5 Min.</translation>
    </message>
    <message>
        <source>Add five minutes of focus</source>
        <translation>Fünf Minuten Fokus hinzufügen</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Aufgeben</translation>
    </message>
    <message>
        <source>Start over</source>
        <translation>Neu beginnen</translation>
    </message>
    <message>
        <source>Distractions</source>
        <translation>Ablenkungen</translation>
    </message>
    <message>
        <source>A window whose title holds one of these counts as off task, even a picked one</source>
        <translation>Ein Fenster, dessen Titel einen dieser Begriffe enthält, gilt als Ablenkung, auch wenn es ausgewählt ist</translation>
    </message>
    <message>
        <source>Task words</source>
        <translation>Aufgabenbegriffe</translation>
    </message>
    <message>
        <source>A window whose title holds one of these counts as on task for this timer, picked or not</source>
        <translation>Ein Fenster, dessen Titel einen dieser Begriffe enthält, zählt für diesen Timer als fokussiert, ob ausgewählt oder nicht</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n focus windows complete</source>
        <translation>
            <numerusform>%1 von %n Fokusphase geschafft</numerusform>
            <numerusform>%1 von %n Fokusphasen geschafft</numerusform>
        </translation>
    </message>
    <message>
        <source>Ready — press Start</source>
        <translation>Bereit — Start drücken</translation>
    </message>
    <message>
        <source>Pick your focus windows below</source>
        <translation>Wählen Sie unten Ihre Fokusfenster</translation>
    </message>
    <message>
        <source>REST</source>
        <translation>PAUSE</translation>
    </message>
    <message>
        <source>FOCUS</source>
        <translation>FOKUS</translation>
    </message>
    <message>
        <source>ON TASK</source>
        <translation>FOKUSSIERT</translation>
    </message>
    <message>
        <source>OFF TASK</source>
        <translation>ABGELENKT</translation>
    </message>
    <message>
        <source>Runs as a plain timer — no window is watched</source>
        <translation>Läuft als einfacher Timer — kein Fenster wird beobachtet</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
</context>
<context>
    <name>pestrel::ValueDialogs</name>
    <message>
        <source>Tap to type a value</source>
        <translation>Tippen, um einen Wert einzugeben</translation>
    </message>
    <message numerus="yes">
        <source>%n min</source>
        <translation>
            <numerusform>%n Min.</numerusform>
            <numerusform>%n Min.</numerusform>
        </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Enter duration</source>
        <translation>Dauer eingeben</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Minutes (e.g. 25) or mm:ss (e.g. 12:30)</source>
        <translation>Minuten (z. B. 25) oder mm:ss (z. B. 12:30)</translation>
    </message>
    <message>
        <source>Enter minutes (e.g. 25) or mm:ss (e.g. 12:30)</source>
        <translation>Minuten (z. B. 25) oder mm:ss (z. B. 12:30) eingeben</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Festlegen</translation>
    </message>
    <message>
        <source>Number of focus windows</source>
        <translation>Anzahl der Fokusphasen</translation>
    </message>
    <message>
        <source>Enter a value</source>
        <translation>Wert eingeben</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
</context>
<context>
    <name>pestrel::WindowCarousel</name>
    <message>
        <source>Tap the windows that count as focus</source>
        <translation>Tippen Sie auf die Fenster, die als Fokus zählen</translation>
    </message>
    <message>
        <source>Refresh window list</source>
        <translation>Fensterliste aktualisieren</translation>
    </message>
    <message>
        <source>Granted — restart to load previews</source>
        <translation>Erlaubt — neu starten, um Vorschauen zu laden</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Enable window previews</source>
        <translation>Fenstervorschauen aktivieren</translation>
    </message>
    <message>
        <source>Turning on…</source>
        <translation>Wird eingeschaltet…</translation>
    </message>
    <message>
        <source>Turn on window watching</source>
        <translation>Fensterbeobachtung einschalten</translation>
    </message>
    <message>
        <source>Window watching isn&apos;t available in this session</source>
        <translation>Fensterbeobachtung ist in dieser Sitzung nicht verfügbar</translation>
    </message>
    <message>
        <source>Pestrel sees windows in X11 sessions, on KDE Plasma (KWin), on GNOME Shell with Pestrel&apos;s Shell extension turned on, and on compositors built on wlroots (sway, Hyprland, river, Wayfire, labwc). Here Start focus runs a plain timer and nothing is watched.</source>
        <translation>Pestrel sieht Fenster in X11-Sitzungen, unter KDE Plasma (KWin), unter GNOME Shell mit eingeschalteter Shell-Erweiterung von Pestrel und unter Compositoren auf Basis von wlroots (sway, Hyprland, river, Wayfire, labwc). Hier startet „Fokus starten“ einen einfachen Timer, und kein Fenster wird beobachtet.</translation>
    </message>
</context>
<context>
    <name>pestrel::WindowPreviewCard</name>
    <message>
        <source>Preview of %1</source>
        <translation>Vorschau von %1</translation>
    </message>
    <message>
        <source>Granted — restart Pestrel to load previews</source>
        <translation>Erlaubt — Pestrel neu starten, um Vorschauen zu laden</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Enable window previews</source>
        <translation>Fenstervorschauen aktivieren</translation>
    </message>
</context>
</TS>
