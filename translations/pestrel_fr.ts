<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>Autostart</name>
    <message>
        <source>Cannot remove %1</source>
        <translation>Impossible de supprimer %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>unknown option %1</source>
        <extracomment>%1 is the option as it was given, in quotes.</extracomment>
        <translation>option inconnue %1</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>argument inattendu %1</translation>
    </message>
    <message>
        <source>%1 cannot be combined with another command</source>
        <translation>%1 ne peut pas être combiné à une autre commande</translation>
    </message>
    <message>
        <source>--extend takes a whole number of minutes, not %1</source>
        <translation>--extend attend un nombre entier de minutes, pas %1</translation>
    </message>
    <message>
        <source>--start needs a name or none</source>
        <translation>--start attend un nom, ou aucun</translation>
    </message>
    <message>
        <source>--follow goes with --status</source>
        <translation>--follow s’utilise avec --status</translation>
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
        <translation>Utilisation : Pestrel [COMMANDE]

Sans commande, démarre Pestrel, ou affiche celui qui est déjà lancé.

Commandes :
  --start [NAME]     démarrer le minuteur ou la séquence enregistrés sous le nom NAME, sinon la sélection active
  --pause            mettre en pause la séance en cours
  --resume           reprendre la séance en pause
  --toggle           mettre en pause ou reprendre
  --skip             passer à l’étape suivante
  --extend [MINUTES] ajouter MINUTES (5 par défaut) à la période de focus en cours
  --abort            terminer la séance sans l’enregistrer (sans confirmation)
  --show             afficher la fenêtre et la mettre au premier plan
  --status           afficher l’état sur une ligne JSON
  --status --follow  afficher une ligne JSON à chaque changement, et chaque seconde pendant une séance
  --help             afficher ce texte
  --version          afficher la version

--start et --show démarrent Pestrel s’il n’est pas lancé ; les autres commandes ont besoin d’un Pestrel lancé.
Code de sortie : 0 fait, 1 pas fait (aucun Pestrel lancé, ou rien à faire), 2 ligne de commande incorrecte.
</translation>
    </message>
</context>
<context>
    <name>ControlClient</name>
    <message>
        <source>Pestrel is not running</source>
        <translation>Pestrel n’est pas lancé</translation>
    </message>
    <message>
        <source>Pestrel is not running (no session bus: %1)</source>
        <extracomment>%1 is the reason the bus gives, as it gives it.</extracomment>
        <translation>Pestrel n’est pas lancé (pas de bus de session&#xa0;: %1)</translation>
    </message>
</context>
<context>
    <name>GnomeShellWindowSystem</name>
    <message>
        <source>Pestrel&apos;s GNOME Shell extension is not installed</source>
        <translation>L’extension GNOME Shell de Pestrel n’est pas installée</translation>
    </message>
    <message>
        <source>Log out and back in to turn on window watching (Pestrel&apos;s GNOME Shell extension is new to this session)</source>
        <translation>Déconnectez-vous puis reconnectez-vous pour activer le suivi des fenêtres (l’extension GNOME Shell de Pestrel est nouvelle dans cette session)</translation>
    </message>
    <message>
        <source>Pestrel&apos;s GNOME Shell extension is off</source>
        <translation>L’extension GNOME Shell de Pestrel est désactivée</translation>
    </message>
    <message>
        <source>Log out and back in to finish turning on window watching</source>
        <translation>Déconnectez-vous puis reconnectez-vous pour terminer l’activation du suivi des fenêtres</translation>
    </message>
    <message>
        <source>Pestrel&apos;s GNOME Shell extension does not run in this GNOME Shell (state %1)</source>
        <extracomment>%1 is the extension&apos;s state as GNOME Shell reports it, a number.</extracomment>
        <translation>L’extension GNOME Shell de Pestrel ne fonctionne pas dans ce GNOME Shell (état %1)</translation>
    </message>
    <message>
        <source>gnome-extensions could not turn on Pestrel&apos;s GNOME Shell extension</source>
        <translation>gnome-extensions n’a pas pu activer l’extension GNOME Shell de Pestrel</translation>
    </message>
</context>
<context>
    <name>LocalStore</name>
    <message>
        <source>Unable to read %1: %2</source>
        <translation>Impossible de lire %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Unable to move the damaged %1 aside: %2</source>
        <translation>Impossible de mettre de côté le fichier endommagé %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Unable to write %1: %2</source>
        <extracomment>%1 is the path of a file, %2 the system&apos;s reason.</extracomment>
        <translation>Impossible d’écrire %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Unable to replace %1: %2</source>
        <translation>Impossible de remplacer %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Unable to flush the folder of %1: %2</source>
        <translation>Impossible d’écrire sur le disque le dossier de %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Unexpected failure in the local store</source>
        <translation>Échec inattendu du stockage local</translation>
    </message>
    <message>
        <source>Unable to get application support directory</source>
        <translation>Impossible d’obtenir le dossier de données de l’application</translation>
    </message>
    <message>
        <source>The history cannot be read, so it was not exported</source>
        <translation>L’historique est illisible, il n’a donc pas été exporté</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 n’existe pas</translation>
    </message>
    <message>
        <source>%1 cannot be read: it is not a readable file of at most 256 MiB</source>
        <translation>%1 est illisible&#xa0;: ce n’est pas un fichier lisible d’au plus 256&#xa0;Mio</translation>
    </message>
    <message>
        <source>%1 is not a Pestrel history: it is not one list of sessions in JSON</source>
        <translation>%1 n’est pas un historique Pestrel&#xa0;: ce n’est pas une liste de séances en JSON</translation>
    </message>
    <message>
        <source>%1 was not imported: with its sessions the history would be larger than 256 MiB, more than Pestrel can read.</source>
        <translation>%1 n’a pas été importé&#xa0;: avec ses séances, l’historique dépasserait 256&#xa0;Mio, plus que Pestrel ne peut en lire.</translation>
    </message>
</context>
<context>
    <name>OnTaskReason</name>
    <message>
        <source>On task</source>
        <translation>Sur la tâche</translation>
    </message>
    <message>
        <source>On task: Pestrel is in front</source>
        <translation>Sur la tâche&#xa0;: Pestrel est au premier plan</translation>
    </message>
    <message>
        <source>Off task: %1</source>
        <extracomment>%1 is the distraction found in the title of the window in front, %2 the application showing it.</extracomment>
        <translation>Hors tâche&#xa0;: %1</translation>
    </message>
    <message>
        <source>Off task: %1 in %2</source>
        <translation>Hors tâche&#xa0;: %1 dans %2</translation>
    </message>
    <message>
        <source>On task: no window is picked</source>
        <translation>Sur la tâche&#xa0;: aucune fenêtre choisie</translation>
    </message>
    <message>
        <source>On task: one of your windows</source>
        <translation>Sur la tâche&#xa0;: une de vos fenêtres</translation>
    </message>
    <message>
        <source>On task: %1 is one of your windows</source>
        <translation>Sur la tâche&#xa0;: %1 fait partie de vos fenêtres</translation>
    </message>
    <message>
        <source>On task: title contains &apos;%1&apos;</source>
        <extracomment>%1 is the task word found in the title of the window in front.</extracomment>
        <translation>Sur la tâche&#xa0;: le titre contient «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>Off task: not one of your windows</source>
        <translation>Hors tâche&#xa0;: pas une de vos fenêtres</translation>
    </message>
    <message>
        <source>Off task: %1 is not one of your windows</source>
        <translation>Hors tâche&#xa0;: %1 ne fait pas partie de vos fenêtres</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>Pestrel is already running (process %1 on %2) with the same data folder, out of reach of this session&apos;s bus, so it cannot be shown from here</source>
        <extracomment>%1 is a process id, %2 the name of the computer it runs on.</extracomment>
        <translation>Pestrel est déjà lancé (processus %1 sur %2) avec le même dossier de données, hors de portée du bus de cette session&#xa0;: impossible de l’afficher d’ici</translation>
    </message>
    <message>
        <source>Pestrel is already running with the same data folder, out of reach of this session&apos;s bus, so it cannot be shown from here</source>
        <translation>Pestrel est déjà lancé avec le même dossier de données, hors de portée du bus de cette session&#xa0;: impossible de l’afficher d’ici</translation>
    </message>
</context>
<context>
    <name>WindowListing</name>
    <message>
        <source>Unknown application</source>
        <translation>Application inconnue</translation>
    </message>
</context>
<context>
    <name>pestrel::ChartWidget</name>
    <message>
        <source>1 minute</source>
        <translation>1 minute</translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message>
        <source>1 session</source>
        <translation>1 séance</translation>
    </message>
    <message numerus="yes">
        <source>%n sessions</source>
        <translation>
            <numerusform>%n séance</numerusform>
            <numerusform>%n séances</numerusform>
        </translation>
    </message>
    <message>
        <source>dddd, MMMM d</source>
        <extracomment>The date format of a day in the charts&apos; spoken descriptions (see QDate::toString)</extracomment>
        <translation>dddd d MMMM</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1&#xa0;min</translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation>%1&#xa0;h</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1&#xa0;h %2&#xa0;min</translation>
    </message>
</context>
<context>
    <name>pestrel::DailyFocusChart</name>
    <message>
        <source>Focus minutes per day, last %1 days: %2 in total</source>
        <translation>Minutes de focus par jour, %1 derniers jours&#xa0;: %2 au total</translation>
    </message>
    <message>
        <source>%1: %2 in %3</source>
        <extracomment>A day of the chart: its date, its focus minutes and the sessions they took</extracomment>
        <translation>%1&#xa0;: %2 en %3</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A day of the chart: its date and its focus minutes</extracomment>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message>
        <source>%1 m</source>
        <translation>%1&#xa0;min</translation>
    </message>
    <message>
        <source>%1 h</source>
        <extracomment>Hours and minutes on the scale of the daily chart, kept short</extracomment>
        <translation>%1&#xa0;h</translation>
    </message>
</context>
<context>
    <name>pestrel::DesktopPresence</name>
    <message>
        <source>%1 min</source>
        <translation>%1&#xa0;min</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1&#xa0;s</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1&#xa0;min %2&#xa0;s</translation>
    </message>
    <message>
        <source>Focus — %1 left
%2</source>
        <extracomment>%1 is the time left (12:34), %2 the line that says what decided whether the window in front is on task (&quot;Off task: YouTube in Chromium&quot;).</extracomment>
        <translation>Focus — reste %1
%2</translation>
    </message>
    <message>
        <source>Focus — %1 left, on task</source>
        <extracomment>%1 is the time left (12:34).</extracomment>
        <translation>Focus — reste %1, sur la tâche</translation>
    </message>
    <message>
        <source>Focus — %1 left, off task</source>
        <translation>Focus — reste %1, hors tâche</translation>
    </message>
    <message>
        <source>Rest — %1 left</source>
        <translation>Repos — reste %1</translation>
    </message>
    <message>
        <source>Paused — Focus, %1 left</source>
        <translation>En pause — focus, reste %1</translation>
    </message>
    <message>
        <source>Paused — Rest, %1 left</source>
        <translation>En pause — repos, reste %1</translation>
    </message>
    <message>
        <source>Pestrel — ready</source>
        <translation>Pestrel — prêt</translation>
    </message>
    <message>
        <source>Pestrel is still running</source>
        <translation>Pestrel tourne toujours</translation>
    </message>
    <message>
        <source>The session goes on in the panel. Quit from the panel icon&apos;s menu.</source>
        <translation>La séance continue dans la zone de notification. Pour quitter, passez par le menu de son icône.</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <source>Focus ends in a minute</source>
        <translation>Le focus se termine dans une minute</translation>
    </message>
    <message>
        <source>+5 min</source>
        <translation>+5&#xa0;min</translation>
    </message>
    <message>
        <source>Rest over — back to %1</source>
        <extracomment>%1 is the name of the focus window that begins now.</extracomment>
        <translation>Fin du repos — retour à %1</translation>
    </message>
    <message>
        <source>Focus done — next up: %1</source>
        <extracomment>%1 is the name of the focus window that begins now.</extracomment>
        <translation>Focus terminé — ensuite&#xa0;: %1</translation>
    </message>
    <message>
        <source>Focus done — rest %1</source>
        <extracomment>%1 is how long the rest that begins now lasts (&quot;5 min&quot;).</extracomment>
        <translation>Focus terminé — repos de %1</translation>
    </message>
    <message>
        <source>Skip rest</source>
        <translation>Passer le repos</translation>
    </message>
    <message numerus="yes">
        <source>%1 · %n focus windows · #%2 all time</source>
        <extracomment>%1 is the session&apos;s name; %n how many focus windows it had.</extracomment>
        <translation>
            <numerusform>%1 · %n période de focus · n°&#xa0;%2 du classement</numerusform>
            <numerusform>%1 · %n périodes de focus · n°&#xa0;%2 du classement</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 · %n focus windows</source>
        <extracomment>%1 is the session&apos;s name; %n how many focus windows it had.</extracomment>
        <translation>
            <numerusform>%1 · %n période de focus</numerusform>
            <numerusform>%1 · %n périodes de focus</numerusform>
        </translation>
    </message>
    <message>
        <source>Session complete — %1% on task</source>
        <extracomment>%1 is the session&apos;s on-task score in percent (0 to 100).</extracomment>
        <translation>Séance terminée — %1&#xa0;% sur la tâche</translation>
    </message>
</context>
<context>
    <name>pestrel::DesktopSettingsSection</name>
    <message>
        <source>Off</source>
        <translation>Désactivé</translation>
    </message>
    <message numerus="yes">
        <source>%n min</source>
        <translation>
            <numerusform>%n min</numerusform>
            <numerusform>%n min</numerusform>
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
        <translation>Bureau</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>When a focus window or a rest ends while Pestrel is in the background</source>
        <translation>Quand une période de focus ou un repos se termine alors que Pestrel est en arrière-plan</translation>
    </message>
    <message>
        <source>Do not disturb while focus runs</source>
        <translation>Ne pas déranger pendant le focus</translation>
    </message>
    <message>
        <source>Other programs&apos; notifications wait while a focus window runs</source>
        <translation>Les notifications des autres programmes attendent pendant une période de focus</translation>
    </message>
    <message>
        <source>This desktop has no do-not-disturb Pestrel can reach.</source>
        <translation>Ce bureau n’a pas de mode Ne pas déranger accessible à Pestrel.</translation>
    </message>
    <message>
        <source>Keep running in the panel</source>
        <translation>Continuer dans la zone de notification</translation>
    </message>
    <message>
        <source>Closing the window during a session leaves it running in the panel</source>
        <translation>Fermer la fenêtre pendant une séance la laisse continuer dans la zone de notification</translation>
    </message>
    <message>
        <source>Offer “+5 min” while focus runs</source>
        <translation>Proposer «&#xa0;+5&#xa0;min&#xa0;» pendant le focus</translation>
    </message>
    <message>
        <source>On the home screen, in the panel menu and in a notification a minute before focus ends</source>
        <translation>Sur l’écran d’accueil, dans le menu de la zone de notification et dans une notification une minute avant la fin du focus</translation>
    </message>
    <message>
        <source>Pause music during rests</source>
        <translation>Mettre la musique en pause pendant les repos</translation>
    </message>
    <message>
        <source>Music players that are playing pause when a rest begins and play again when focus returns</source>
        <translation>Les lecteurs de musique en cours se mettent en pause au début d’un repos et reprennent au retour du focus</translation>
    </message>
    <message>
        <source>Pause when away for</source>
        <translation>Mettre en pause après une absence de</translation>
    </message>
    <message>
        <source>This desktop does not tell Pestrel when you are away.</source>
        <translation>Ce bureau n’indique pas à Pestrel quand vous vous absentez.</translation>
    </message>
    <message>
        <source>Pause when the computer sleeps</source>
        <translation>Mettre en pause quand l’ordinateur se met en veille</translation>
    </message>
    <message>
        <source>A focus window pauses as the computer goes to sleep</source>
        <translation>Une période de focus se met en pause quand l’ordinateur passe en veille</translation>
    </message>
</context>
<context>
    <name>pestrel::DoNotDisturb</name>
    <message>
        <source>Focus</source>
        <extracomment>Why notifications are held back, as Plasma shows it beside Pestrel&apos;s name.</extracomment>
        <translation>Focus</translation>
    </message>
</context>
<context>
    <name>pestrel::EditTimerScreen</name>
    <message>
        <source>Taunt</source>
        <translation>Moquerie</translation>
    </message>
    <message>
        <source>Encourage</source>
        <translation>Soutien</translation>
    </message>
    <message>
        <source>Drill Sergeant</source>
        <translation>Sergent instructeur</translation>
    </message>
    <message>
        <source>Explicit</source>
        <translation>Explicite</translation>
    </message>
    <message>
        <source>Edit Timer</source>
        <translation>Modifier le minuteur</translation>
    </message>
    <message>
        <source>New Timer</source>
        <translation>Nouveau minuteur</translation>
    </message>
    <message>
        <source>Timer name</source>
        <translation>Nom du minuteur</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>Duration in minutes</source>
        <translation>Durée en minutes</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Tick sound</source>
        <translation>Tic-tac</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarme</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Preview %1</source>
        <translation>Écouter «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>Duration, %1. Tap to set exact value.</source>
        <translation>Durée, %1. Touchez pour saisir une valeur exacte.</translation>
    </message>
    <message>
        <source>Set duration</source>
        <translation>Définir la durée</translation>
    </message>
    <message>
        <source>e.g. 25 or 12:30</source>
        <translation>p.&#xa0;ex. 25 ou 12:30</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Enter minutes (e.g. 25) or mm:ss (e.g. 12:30)</source>
        <translation>Saisissez des minutes (p.&#xa0;ex. 25) ou mm:ss (p.&#xa0;ex. 12:30)</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Valider</translation>
    </message>
    <message>
        <source>Delete timer?</source>
        <translation>Supprimer le minuteur&#xa0;?</translation>
    </message>
    <message>
        <source>This cannot be undone.</source>
        <translation>Cette action est irréversible.</translation>
    </message>
    <message>
        <source>Clock tick</source>
        <translation>Tic-tac d’horloge</translation>
    </message>
    <message>
        <source>Metronome</source>
        <translation>Métronome</translation>
    </message>
    <message>
        <source>Soft beep</source>
        <translation>Bip doux</translation>
    </message>
    <message>
        <source>Bell</source>
        <translation>Cloche</translation>
    </message>
    <message>
        <source>Chime</source>
        <translation>Carillon</translation>
    </message>
    <message>
        <source>Horn</source>
        <translation>Klaxon</translation>
    </message>
</context>
<context>
    <name>pestrel::EndingsHeatMap</name>
    <message>
        <source>When sessions end, by weekday and hour: no sessions</source>
        <translation>Fin des séances, par jour et par heure&#xa0;: aucune séance</translation>
    </message>
    <message>
        <source>When sessions end, by weekday and hour: %1, most on %2 from %3:00 (%4)</source>
        <translation>Fin des séances, par jour et par heure&#xa0;: %1, le plus souvent le %2 à partir de %3:00 (%4)</translation>
    </message>
    <message>
        <source>%1 %2:00 to %3:00: %4</source>
        <extracomment>A cell of the heat map: the weekday, the hour from %2:00 to %3:00 and the sessions that ended then</extracomment>
        <translation>%1 de %2:00 à %3:00&#xa0;: %4</translation>
    </message>
</context>
<context>
    <name>pestrel::HistoryScreen</name>
    <message>
        <source>Delete session?</source>
        <translation>Supprimer la séance&#xa0;?</translation>
    </message>
    <message>
        <source>This removes &quot;%1&quot; from your history.</source>
        <translation>Cela retire «&#xa0;%1&#xa0;» de votre historique.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>No sessions yet — finish a focus session to get on the board.</source>
        <translation>Aucune séance pour l’instant — terminez une séance de focus pour entrer au classement.</translation>
    </message>
    <message>
        <source>Top 10</source>
        <translation>Top&#xa0;10</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Récentes</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Stats</source>
        <translation>Stats</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistiques</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Plus</translation>
    </message>
    <message>
        <source>Export or import</source>
        <translation>Exporter ou importer</translation>
    </message>
    <message>
        <source>Export as CSV…</source>
        <translation>Exporter en CSV…</translation>
    </message>
    <message>
        <source>Export as JSON…</source>
        <translation>Exporter en JSON…</translation>
    </message>
    <message>
        <source>Import…</source>
        <translation>Importer…</translation>
    </message>
</context>
<context>
    <name>pestrel::HistoryScreenLoader</name>
    <message>
        <source>The operation did not finish.</source>
        <translation>L’opération n’a pas abouti.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Export history as CSV</source>
        <translation>Exporter l’historique en CSV</translation>
    </message>
    <message>
        <source>Export history as JSON</source>
        <translation>Exporter l’historique en JSON</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Fichiers CSV (*.csv)</translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation>Fichiers JSON (*.json)</translation>
    </message>
    <message>
        <source>History exported</source>
        <translation>Historique exporté</translation>
    </message>
    <message>
        <source>Saved to %1.</source>
        <translation>Enregistré sous %1.</translation>
    </message>
    <message>
        <source>Export failed</source>
        <translation>Échec de l’export</translation>
    </message>
    <message>
        <source>Import history</source>
        <translation>Importer un historique</translation>
    </message>
    <message>
        <source>Pestrel history (*.json);;All files (*)</source>
        <translation>Historique Pestrel (*.json);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>1 session added</source>
        <translation>1 séance ajoutée</translation>
    </message>
    <message numerus="yes">
        <source>%n sessions added</source>
        <translation>
            <numerusform>%n séance ajoutée</numerusform>
            <numerusform>%n séances ajoutées</numerusform>
        </translation>
    </message>
    <message>
        <source>1 was already in your history</source>
        <translation>1 était déjà dans l’historique</translation>
    </message>
    <message numerus="yes">
        <source>%n were already in your history</source>
        <translation>
            <numerusform>%n était déjà dans l’historique</numerusform>
            <numerusform>%n étaient déjà dans l’historique</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n could not be read</source>
        <translation>
            <numerusform>%n n’a pas pu être lue</numerusform>
            <numerusform>%n n’ont pas pu être lues</numerusform>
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
        <translation>Import terminé</translation>
    </message>
    <message>
        <source>Import failed</source>
        <extracomment>%1 says why the import failed</extracomment>
        <translation>Échec de l’import</translation>
    </message>
    <message>
        <source>%1 Your history was not changed.</source>
        <translation>%1 Votre historique n’a pas été modifié.</translation>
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
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Add label</source>
        <translation>Ajouter une étiquette</translation>
    </message>
    <message>
        <source>#%1</source>
        <translation>#%1</translation>
    </message>
    <message>
        <source>Rename %1</source>
        <translation>Renommer %1</translation>
    </message>
    <message>
        <source>Edit label, currently %1</source>
        <translation>Modifier l’étiquette, actuellement %1</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Étiquette</translation>
    </message>
</context>
<context>
    <name>pestrel::ModeCard</name>
    <message>
        <source>6 voices, 30 phrases</source>
        <translation>6 voix, 30 phrases (en anglais)</translation>
    </message>
    <message>
        <source>Preview %1</source>
        <translation>Écouter «&#xa0;%1&#xa0;»</translation>
    </message>
</context>
<context>
    <name>pestrel::ModePicker</name>
    <message>
        <source>Taunt</source>
        <translation>Moquerie</translation>
    </message>
    <message>
        <source>Sassy, funny mockery.</source>
        <translation>Moquerie insolente et drôle.</translation>
    </message>
    <message>
        <source>Encourage</source>
        <translation>Soutien</translation>
    </message>
    <message>
        <source>Warm, positive cheerleading.</source>
        <translation>Encouragements chaleureux et positifs.</translation>
    </message>
    <message>
        <source>Drill Sergeant</source>
        <translation>Sergent instructeur</translation>
    </message>
    <message>
        <source>Loud, no-nonsense orders.</source>
        <translation>Ordres criés, sans discussion.</translation>
    </message>
    <message>
        <source>Explicit</source>
        <translation>Explicite</translation>
    </message>
    <message>
        <source>Sassy mockery, uncensored.</source>
        <translation>Moquerie insolente, sans censure.</translation>
    </message>
    <message>
        <source>Choose a mode</source>
        <translation>Choisir un mode</translation>
    </message>
</context>
<context>
    <name>pestrel::PageBar</name>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
</context>
<context>
    <name>pestrel::PanelIcon</name>
    <message>
        <source>Show Pestrel</source>
        <translation>Afficher Pestrel</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Passer</translation>
    </message>
    <message>
        <source>+5 min</source>
        <translation>+5&#xa0;min</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abandonner</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reprendre</translation>
    </message>
</context>
<context>
    <name>pestrel::PhraseChipsEditor</name>
    <message>
        <source>Remove %1</source>
        <translation>Retirer %1</translation>
    </message>
    <message>
        <source>+ %1</source>
        <translation>+ %1</translation>
    </message>
    <message>
        <source>Add %1</source>
        <translation>Ajouter %1</translation>
    </message>
    <message>
        <source>Suggested for %1</source>
        <translation>Suggéré pour %1</translation>
    </message>
    <message>
        <source>Add a word or phrase</source>
        <translation>Ajouter un mot ou une expression</translation>
    </message>
    <message>
        <source>Add to %1</source>
        <translation>Ajouter à %1</translation>
    </message>
</context>
<context>
    <name>pestrel::ReadyStreamRow</name>
    <message>
        <source>× 1 window</source>
        <translation>× 1 période</translation>
    </message>
    <message numerus="yes">
        <source>× %n windows</source>
        <translation>
            <numerusform>× %n période</numerusform>
            <numerusform>× %n périodes</numerusform>
        </translation>
    </message>
    <message>
        <source>Focus %1</source>
        <extracomment>The focus length of the ready session, such as 25 min</extracomment>
        <translation>Focus %1</translation>
    </message>
    <message>
        <source>Rest %1</source>
        <extracomment>The rest length between focus windows, such as 5 min</extracomment>
        <translation>Repos %1</translation>
    </message>
</context>
<context>
    <name>pestrel::RecentRow</name>
    <message>
        <source>Press Delete to remove it from your history.</source>
        <translation>Appuyez sur Suppr pour la retirer de l’historique.</translation>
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
        <translation>Seul l’utilisateur qui a lancé Pestrel peut le piloter</translation>
    </message>
</context>
<context>
    <name>pestrel::ReorderableList</name>
    <message>
        <source>Moved to position %1 of %2</source>
        <translation>Déplacé en position %1 sur %2</translation>
    </message>
</context>
<context>
    <name>pestrel::ScoreTrendChart</name>
    <message>
        <source>On-task score per session, last %1 days: no sessions</source>
        <translation>Score de concentration par séance, %1 derniers jours&#xa0;: aucune séance</translation>
    </message>
    <message>
        <source>On-task score per session, last %1 days: %2, from %3% to %4%, latest %5%, %6-session average %7%</source>
        <extracomment>%1 days, %2 sessions, scores from %3 to %4 percent, the latest %5, the average of the last %6 sessions %7</extracomment>
        <translation>Score de concentration par séance, %1 derniers jours&#xa0;: %2, de %3&#xa0;% à %4&#xa0;%, dernier %5&#xa0;%, moyenne sur %6 séances %7&#xa0;%</translation>
    </message>
    <message>
        <source>%1: %2%, average %3%</source>
        <extracomment>A session of the score chart: when it ended, its score and the moving average there</extracomment>
        <translation>%1&#xa0;: %2&#xa0;%, moyenne %3&#xa0;%</translation>
    </message>
    <message>
        <source>MMMM d, HH:mm</source>
        <translation>d MMMM, HH:mm</translation>
    </message>
    <message>
        <source>%1%</source>
        <extracomment>A score on the chart&apos;s scale, in percent</extracomment>
        <translation>%1&#xa0;%</translation>
    </message>
    <message>
        <source>No sessions in the last %1 days</source>
        <translation>Aucune séance ces %1 derniers jours</translation>
    </message>
    <message>
        <source>MMM d</source>
        <extracomment>The short date format under the score chart (see QDate::toString)</extracomment>
        <translation>d MMM</translation>
    </message>
</context>
<context>
    <name>pestrel::SessionControl</name>
    <message>
        <source>No session is running</source>
        <translation>Aucune séance en cours</translation>
    </message>
    <message>
        <source>A session is already running</source>
        <translation>Une séance est déjà en cours</translation>
    </message>
    <message>
        <source>No saved timer or stream is called “%1”</source>
        <translation>Aucun minuteur ni aucune séquence enregistrés ne s’appelle « %1 »</translation>
    </message>
    <message>
        <source>No session is paused</source>
        <translation>Aucune séance n’est en pause</translation>
    </message>
    <message>
        <source>Extend takes 1 to %1 minutes</source>
        <translation>La prolongation va de 1 à %1&#xa0;minutes</translation>
    </message>
    <message>
        <source>No focus window is running</source>
        <translation>Aucune période de focus en cours</translation>
    </message>
</context>
<context>
    <name>pestrel::SessionController</name>
    <message>
        <source>Paused — you were away for under a minute</source>
        <translation>En pause — absence de moins d’une minute</translation>
    </message>
    <message numerus="yes">
        <source>Paused — you were away for %n min</source>
        <translation>
            <numerusform>En pause — absence de %n min</numerusform>
            <numerusform>En pause — absence de %n min</numerusform>
        </translation>
    </message>
    <message>
        <source>Paused — you were away for %1 h %2 min</source>
        <extracomment>%1 hours and %2 minutes away from the keyboard</extracomment>
        <translation>En pause — absence de %1&#xa0;h %2&#xa0;min</translation>
    </message>
    <message>
        <source>Paused — the computer slept</source>
        <translation>En pause — l’ordinateur était en veille</translation>
    </message>
    <message>
        <source>Couldn&apos;t save this session — Pestrel will keep trying</source>
        <translation>Impossible d’enregistrer cette séance — Pestrel va réessayer</translation>
    </message>
    <message>
        <source>Focus duration</source>
        <translation>Durée du focus</translation>
    </message>
    <message>
        <source>Rest between windows</source>
        <translation>Repos entre les périodes</translation>
    </message>
</context>
<context>
    <name>pestrel::SessionNavigation</name>
    <message>
        <source>Abort session?</source>
        <translation>Abandonner la séance&#xa0;?</translation>
    </message>
    <message>
        <source>This ends the current session and cannot be undone.</source>
        <translation>Cela met fin à la séance en cours, sans retour possible.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abandonner</translation>
    </message>
    <message>
        <source>Edit session</source>
        <translation>Modifier la séance</translation>
    </message>
    <message>
        <source>Session name</source>
        <translation>Nom de la séance</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>%1% on task — #%2 all time</source>
        <translation>%1&#xa0;% sur la tâche — n°&#xa0;%2 du classement</translation>
    </message>
    <message>
        <source>%1% on task</source>
        <translation>%1&#xa0;% sur la tâche</translation>
    </message>
    <message>
        <source>Session complete</source>
        <translation>Séance terminée</translation>
    </message>
    <message>
        <source>View History</source>
        <translation>Voir l’historique</translation>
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
        <translation>Général</translation>
    </message>
    <message>
        <source>Ticking</source>
        <translation>Tic-tac</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarme</translation>
    </message>
    <message>
        <source>Voice phrases</source>
        <translation>Phrases parlées</translation>
    </message>
    <message>
        <source>Attention sounds</source>
        <translation>Bruitages</translation>
    </message>
    <message>
        <source>Sounds</source>
        <translation>Sons</translation>
    </message>
    <message>
        <source>Preview %1</source>
        <translation>Écouter «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Écouter</translation>
    </message>
    <message>
        <source>%1 volume</source>
        <translation>Volume&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>pestrel::StartupNotice</name>
    <message>
        <source>Settings could not be read and were kept aside as %1.</source>
        <translation>Les réglages n’ont pas pu être lus et ont été mis de côté sous %1.</translation>
    </message>
    <message>
        <source>Settings could not be read; the defaults are used.</source>
        <translation>Les réglages n’ont pas pu être lus&#xa0;; les valeurs par défaut s’appliquent.</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Masquer</translation>
    </message>
</context>
<context>
    <name>pestrel::StatsScreen</name>
    <message>
        <source>No sessions</source>
        <translation>Aucune séance</translation>
    </message>
    <message>
        <source>1 session</source>
        <translation>1 séance</translation>
    </message>
    <message numerus="yes">
        <source>%n sessions</source>
        <translation>
            <numerusform>%n séance</numerusform>
            <numerusform>%n séances</numerusform>
        </translation>
    </message>
    <message>
        <source>1 day</source>
        <translation>1 jour</translation>
    </message>
    <message numerus="yes">
        <source>%n days</source>
        <translation>
            <numerusform>%n jour</numerusform>
            <numerusform>%n jours</numerusform>
        </translation>
    </message>
    <message>
        <source>14 days</source>
        <translation>14&#xa0;jours</translation>
    </message>
    <message>
        <source>Last 14 days</source>
        <translation>14 derniers jours</translation>
    </message>
    <message>
        <source>30 days</source>
        <translation>30&#xa0;jours</translation>
    </message>
    <message>
        <source>Last 30 days</source>
        <translation>30 derniers jours</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistiques</translation>
    </message>
    <message>
        <source>TODAY</source>
        <translation>AUJOURD’HUI</translation>
    </message>
    <message>
        <source>THIS WEEK</source>
        <translation>CETTE SEMAINE</translation>
    </message>
    <message>
        <source>CURRENT STREAK</source>
        <translation>SÉRIE ACTUELLE</translation>
    </message>
    <message>
        <source>LONGEST STREAK</source>
        <translation>PLUS LONGUE SÉRIE</translation>
    </message>
    <message>
        <source>Focus per day</source>
        <translation>Focus par jour</translation>
    </message>
    <message>
        <source>Days shown</source>
        <translation>Jours affichés</translation>
    </message>
    <message>
        <source>On-task score</source>
        <translation>Score de concentration</translation>
    </message>
    <message>
        <source>each session</source>
        <translation>chaque séance</translation>
    </message>
    <message>
        <source>average of the last %1</source>
        <translation>moyenne des %1 dernières</translation>
    </message>
    <message>
        <source>Grey dots: each session; amber line: the average of the last %1</source>
        <translation>Points gris&#xa0;: chaque séance&#xa0;; ligne ambre&#xa0;: moyenne des %1 dernières</translation>
    </message>
    <message>
        <source>When sessions end</source>
        <translation>Fin des séances</translation>
    </message>
    <message>
        <source>%1: %2 of focus</source>
        <extracomment>%1 is Today or This week, %2 a time such as 1 h 15 min</extracomment>
        <translation>%1&#xa0;: %2 de focus</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>%1 is Today or This week, %2 the number of sessions</extracomment>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message>
        <source>%1
%2% on task</source>
        <extracomment>The second line under the number of sessions</extracomment>
        <translation>%1
%2 % sur la tâche</translation>
    </message>
    <message>
        <source>%1: %2, average on-task score %3%</source>
        <extracomment>%1 is Today or This week, %2 the number of sessions, %3 the score</extracomment>
        <translation>%1 : %2, score moyen sur la tâche %3 %</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Aujourd’hui</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Cette semaine</translation>
    </message>
    <message>
        <source>Current streak: %1</source>
        <translation>Série actuelle&#xa0;: %1</translation>
    </message>
    <message>
        <source>Longest streak: %1</source>
        <translation>Plus longue série&#xa0;: %1</translation>
    </message>
    <message>
        <source>1 session has a completion time that cannot be read; it is not counted.</source>
        <translation>1 séance a une heure de fin illisible&#xa0;; elle n’est pas comptée.</translation>
    </message>
    <message numerus="yes">
        <source>%n sessions have a completion time that cannot be read; they are not counted.</source>
        <translation>
            <numerusform>%n séance a une heure de fin illisible&#xa0;; elle n’est pas comptée.</numerusform>
            <numerusform>%n séances ont une heure de fin illisible&#xa0;; elles ne sont pas comptées.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>pestrel::StreamBuilderScreen</name>
    <message>
        <source>Drag to reorder</source>
        <translation>Faire glisser pour réordonner</translation>
    </message>
    <message>
        <source>Window name</source>
        <translation>Nom de la période</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Écouter</translation>
    </message>
    <message>
        <source>Rename %1</source>
        <translation>Renommer %1</translation>
    </message>
    <message>
        <source>%1. Tap to change.</source>
        <translation>%1. Touchez pour modifier.</translation>
    </message>
    <message>
        <source>Focus duration</source>
        <translation>Durée du focus</translation>
    </message>
    <message>
        <source>Rest %1</source>
        <translation>Repos %1</translation>
    </message>
    <message>
        <source>Rest, %1. Tap to change.</source>
        <translation>Repos, %1. Touchez pour modifier.</translation>
    </message>
    <message>
        <source>Rest duration</source>
        <translation>Durée du repos</translation>
    </message>
    <message numerus="yes">
        <source>%n min</source>
        <translation>
            <numerusform>%n min</numerusform>
            <numerusform>%n min</numerusform>
        </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Build a stream</source>
        <translation>Créer une séquence</translation>
    </message>
    <message>
        <source>Stream name</source>
        <translation>Nom de la séquence</translation>
    </message>
    <message>
        <source>No focus windows yet — add one below.</source>
        <translation>Aucune période de focus pour l’instant — ajoutez-en une ci-dessous.</translation>
    </message>
    <message>
        <source>Add focus window</source>
        <translation>Ajouter une période de focus</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Rejeter</translation>
    </message>
</context>
<context>
    <name>pestrel::Theme</name>
    <message>
        <source>TAUNT</source>
        <translation>MOQUERIE</translation>
    </message>
    <message>
        <source>ENCOURAGE</source>
        <translation>SOUTIEN</translation>
    </message>
    <message>
        <source>DRILL</source>
        <translation>SERGENT</translation>
    </message>
    <message>
        <source>EXPLICIT</source>
        <translation>EXPLICITE</translation>
    </message>
</context>
<context>
    <name>pestrel::TimerListSheet</name>
    <message>
        <source>Never</source>
        <translation>Jamais</translation>
    </message>
    <message>
        <source>Just now</source>
        <translation>À l’instant</translation>
    </message>
    <message numerus="yes">
        <source>%nm ago</source>
        <translation>
            <numerusform>il y a %n min</numerusform>
            <numerusform>il y a %n min</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%nd ago</source>
        <translation>
            <numerusform>il y a %n j</numerusform>
            <numerusform>il y a %n j</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%nh ago</source>
        <translation>
            <numerusform>il y a %n h</numerusform>
            <numerusform>il y a %n h</numerusform>
        </translation>
    </message>
    <message>
        <source>Your timers</source>
        <translation>Vos minuteurs</translation>
    </message>
    <message>
        <source>%1, active</source>
        <translation>%1, actif</translation>
    </message>
    <message numerus="yes">
        <source>%n min</source>
        <translation>
            <numerusform>%n min</numerusform>
            <numerusform>%n min</numerusform>
        </translation>
    </message>
    <message>
        <source>Edit %1</source>
        <translation>Modifier %1</translation>
    </message>
    <message>
        <source>New timer</source>
        <translation>Nouveau minuteur</translation>
    </message>
</context>
<context>
    <name>pestrel::TimerScreen</name>
    <message>
        <source>Sound settings</source>
        <translation>Réglages du son</translation>
    </message>
    <message>
        <source>1-min test</source>
        <translation>Test 1&#xa0;min</translation>
    </message>
    <message>
        <source>Timers…</source>
        <translation>Minuteurs…</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Plus</translation>
    </message>
    <message>
        <source>Build stream</source>
        <translation>Créer une séquence</translation>
    </message>
    <message>
        <source>Start at log-in</source>
        <translation>Lancer à la connexion</translation>
    </message>
    <message>
        <source>Start focus</source>
        <translation>Démarrer le focus</translation>
    </message>
    <message>
        <source>Select at least one focus window</source>
        <translation>Choisissez au moins une fenêtre de travail</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Passer</translation>
    </message>
    <message>
        <source>+5 min</source>
        <translation>+5&#xa0;min</translation>
    </message>
    <message>
        <source>Add five minutes of focus</source>
        <translation>Ajouter cinq minutes de focus</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abandonner</translation>
    </message>
    <message>
        <source>Start over</source>
        <translation>Recommencer</translation>
    </message>
    <message>
        <source>Distractions</source>
        <translation>Distractions</translation>
    </message>
    <message>
        <source>A window whose title holds one of these counts as off task, even a picked one</source>
        <translation>Une fenêtre dont le titre contient l’un de ces mots est hors tâche, même si elle est choisie</translation>
    </message>
    <message>
        <source>Task words</source>
        <translation>Mots de la tâche</translation>
    </message>
    <message>
        <source>A window whose title holds one of these counts as on task for this timer, picked or not</source>
        <translation>Une fenêtre dont le titre contient l’un de ces mots est sur la tâche pour ce minuteur, choisie ou non</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n focus windows complete</source>
        <translation>
            <numerusform>%1 sur %n période de focus terminée</numerusform>
            <numerusform>%1 sur %n périodes de focus terminées</numerusform>
        </translation>
    </message>
    <message>
        <source>Ready — press Start</source>
        <translation>Prêt — appuyez sur Démarrer</translation>
    </message>
    <message>
        <source>Pick your focus windows below</source>
        <translation>Choisissez vos fenêtres de travail ci-dessous</translation>
    </message>
    <message>
        <source>REST</source>
        <translation>REPOS</translation>
    </message>
    <message>
        <source>FOCUS</source>
        <translation>FOCUS</translation>
    </message>
    <message>
        <source>ON TASK</source>
        <translation>SUR LA TÂCHE</translation>
    </message>
    <message>
        <source>OFF TASK</source>
        <translation>HORS TÂCHE</translation>
    </message>
    <message>
        <source>Runs as a plain timer — no window is watched</source>
        <translation>Fonctionne comme un simple minuteur — aucune fenêtre n’est suivie</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reprendre</translation>
    </message>
</context>
<context>
    <name>pestrel::ValueDialogs</name>
    <message>
        <source>Tap to type a value</source>
        <translation>Touchez pour saisir une valeur</translation>
    </message>
    <message numerus="yes">
        <source>%n min</source>
        <translation>
            <numerusform>%n min</numerusform>
            <numerusform>%n min</numerusform>
        </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Enter duration</source>
        <translation>Saisir la durée</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>Minutes (e.g. 25) or mm:ss (e.g. 12:30)</source>
        <translation>Minutes (p.&#xa0;ex. 25) ou mm:ss (p.&#xa0;ex. 12:30)</translation>
    </message>
    <message>
        <source>Enter minutes (e.g. 25) or mm:ss (e.g. 12:30)</source>
        <translation>Saisissez des minutes (p.&#xa0;ex. 25) ou mm:ss (p.&#xa0;ex. 12:30)</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Valider</translation>
    </message>
    <message>
        <source>Number of focus windows</source>
        <translation>Nombre de périodes de focus</translation>
    </message>
    <message>
        <source>Enter a value</source>
        <translation>Saisir une valeur</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
</context>
<context>
    <name>pestrel::WindowCarousel</name>
    <message>
        <source>Tap the windows that count as focus</source>
        <translation>Touchez les fenêtres qui comptent comme travail</translation>
    </message>
    <message>
        <source>Refresh window list</source>
        <translation>Actualiser la liste des fenêtres</translation>
    </message>
    <message>
        <source>Granted — restart to load previews</source>
        <translation>Autorisé — redémarrez pour charger les aperçus</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Enable window previews</source>
        <translation>Activer les aperçus des fenêtres</translation>
    </message>
    <message>
        <source>Turning on…</source>
        <translation>Activation…</translation>
    </message>
    <message>
        <source>Turn on window watching</source>
        <translation>Activer le suivi des fenêtres</translation>
    </message>
    <message>
        <source>Window watching isn&apos;t available in this session</source>
        <translation>Le suivi des fenêtres n’est pas disponible dans cette session</translation>
    </message>
    <message>
        <source>Pestrel sees windows in X11 sessions, on KDE Plasma (KWin), on GNOME Shell with Pestrel&apos;s Shell extension turned on, and on compositors built on wlroots (sway, Hyprland, river, Wayfire, labwc). Here Start focus runs a plain timer and nothing is watched.</source>
        <translation>Pestrel voit les fenêtres dans les sessions X11, sous KDE Plasma (KWin), sous GNOME Shell avec l’extension Shell de Pestrel activée, et sous les compositeurs basés sur wlroots (sway, Hyprland, river, Wayfire, labwc). Ici, «&#xa0;Démarrer le focus&#xa0;» lance un simple minuteur et aucune fenêtre n’est suivie.</translation>
    </message>
</context>
<context>
    <name>pestrel::WindowPreviewCard</name>
    <message>
        <source>Preview of %1</source>
        <translation>Aperçu de %1</translation>
    </message>
    <message>
        <source>Granted — restart Pestrel to load previews</source>
        <translation>Autorisé — redémarrez Pestrel pour charger les aperçus</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Enable window previews</source>
        <translation>Activer les aperçus des fenêtres</translation>
    </message>
</context>
</TS>
