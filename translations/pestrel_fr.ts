<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>pestrel::ChartWidget</name>
    <message>
        <source>1 minute</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>1 session</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n sessions</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>dddd, MMMM d</source>
        <extracomment>The date format of a day in the charts&apos; spoken descriptions (see QDate::toString)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::DailyFocusChart</name>
    <message>
        <source>Focus minutes per day, last %1 days: %2 in total</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 in %3</source>
        <extracomment>A day of the chart: its date, its focus minutes and the sessions they took</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A day of the chart: its date and its focus minutes</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 m</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 h</source>
        <extracomment>Hours and minutes on the scale of the daily chart, kept short</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::DesktopSettingsSection</name>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n min</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n s</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When a focus window or a rest ends while Pestrel is in the background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do not disturb while focus runs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other programs&apos; notifications wait while a focus window runs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This desktop has no do-not-disturb Pestrel can reach.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep running in the panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closing the window during a session leaves it running in the panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offer “+5 min” while focus runs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On the home screen, in the panel menu and in a notification a minute before focus ends</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause music during rests</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Music players that are playing pause when a rest begins and play again when focus returns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause when away for</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This desktop does not tell Pestrel when you are away.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause when the computer sleeps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A focus window pauses as the computer goes to sleep</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::EditTimerScreen</name>
    <message>
        <source>Taunt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encourage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drill Sergeant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Explicit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Timer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Timer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timer name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration in minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tick sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration, %1. Tap to set exact value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>e.g. 25 or 12:30</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter minutes (e.g. 25) or mm:ss (e.g. 12:30)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete timer?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This cannot be undone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clock tick</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metronome</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Soft beep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chime</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Horn</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::EndingsHeatMap</name>
    <message>
        <source>When sessions end, by weekday and hour: no sessions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When sessions end, by weekday and hour: %1, most on %2 from %3:00 (%4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2:00 to %3:00: %4</source>
        <extracomment>A cell of the heat map: the weekday, the hour from %2:00 to %3:00 and the sessions that ended then</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::HistoryScreen</name>
    <message>
        <source>Delete session?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This removes &quot;%1&quot; from your history.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No sessions yet — finish a focus session to get on the board.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top 10</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export or import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export as CSV…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export as JSON…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::HistoryScreenLoader</name>
    <message>
        <source>The operation did not finish.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export history as CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export history as JSON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History exported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pestrel history (*.json);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 session added</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n sessions added</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>1 was already in your history</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n were already in your history</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n could not be read</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2, %3.</source>
        <extracomment>The parts of an import&apos;s report: sessions added, already there, unreadable</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2.</source>
        <extracomment>The parts of an import&apos;s report: sessions added, and already there or unreadable</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1.</source>
        <extracomment>An import&apos;s report: the sessions added</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import failed</source>
        <extracomment>%1 says why the import failed</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Your history was not changed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::LeaderboardRow</name>
    <message>
        <source>%1%</source>
        <extracomment>A session&apos;s on-task score in percent</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add label</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>#%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit label, currently %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Label</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::ModeCard</name>
    <message>
        <source>6 voices, 30 phrases</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::ModePicker</name>
    <message>
        <source>Taunt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sassy, funny mockery.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encourage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warm, positive cheerleading.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drill Sergeant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loud, no-nonsense orders.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Explicit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sassy mockery, uncensored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a mode</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::PageBar</name>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::PhraseChipsEditor</name>
    <message>
        <source>Remove %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+ %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Suggested for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a word or phrase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::ReadyStreamRow</name>
    <message>
        <source>× 1 window</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>× %n windows</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Focus %1</source>
        <extracomment>The focus length of the ready session, such as 25 min</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rest %1</source>
        <extracomment>The rest length between focus windows, such as 5 min</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::RecentRow</name>
    <message>
        <source>Press Delete to remove it from your history.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <extracomment>A recent session: its name, score and date</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::ReorderableList</name>
    <message>
        <source>Moved to position %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::ScoreTrendChart</name>
    <message>
        <source>On-task score per session, last %1 days: no sessions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On-task score per session, last %1 days: %2, from %3% to %4%, latest %5%, %6-session average %7%</source>
        <extracomment>%1 days, %2 sessions, scores from %3 to %4 percent, the latest %5, the average of the last %6 sessions %7</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2%, average %3%</source>
        <extracomment>A session of the score chart: when it ended, its score and the moving average there</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MMMM d, HH:mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1%</source>
        <extracomment>A score on the chart&apos;s scale, in percent</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No sessions in the last %1 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MMM d</source>
        <extracomment>The short date format under the score chart (see QDate::toString)</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::SessionControl</name>
    <message>
        <source>No session is running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A session is already running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No saved timer or stream is called “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No session is paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extend takes 1 to %1 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No focus window is running</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::SessionController</name>
    <message>
        <source>Paused — you were away for under a minute</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Paused — you were away for %n min</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Paused — you were away for %1 h %2 min</source>
        <extracomment>%1 hours and %2 minutes away from the keyboard</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paused — the computer slept</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t save this session — Pestrel will keep trying</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Focus duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rest between windows</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::SessionNavigation</name>
    <message>
        <source>Abort session?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This ends the current session and cannot be undone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Session name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1% on task — #%2 all time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1% on task</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Session complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View History</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::SoundSettingsSheet</name>
    <message>
        <source>%1%</source>
        <extracomment>A volume in percent</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Master</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ticking</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voice phrases</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attention sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 volume</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::StartupNotice</name>
    <message>
        <source>Settings could not be read and were kept aside as %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings could not be read; the defaults are used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::StatsScreen</name>
    <message>
        <source>No sessions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 session</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n sessions</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>1 day</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n days</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>14 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last 14 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last 30 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TODAY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>THIS WEEK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CURRENT STREAK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LONGEST STREAK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Focus per day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Days shown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On-task score</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>each session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>average of the last %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grey dots: each session; amber line: the average of the last %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When sessions end</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 of focus</source>
        <extracomment>%1 is Today or This week, %2 a time such as 1 h 15 min</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>%1 is Today or This week, %2 the number of sessions</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1
%2% on task</source>
        <extracomment>The second line under the number of sessions</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2, average on-task score %3%</source>
        <extracomment>%1 is Today or This week, %2 the number of sessions, %3 the score</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Today</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current streak: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Longest streak: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 session has a completion time that cannot be read; it is not counted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n sessions have a completion time that cannot be read; they are not counted.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>pestrel::StreamBuilderScreen</name>
    <message>
        <source>Drag to reorder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1. Tap to change.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Focus duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rest %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rest, %1. Tap to change.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rest duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n min</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build a stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stream name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No focus windows yet — add one below.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add focus window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::Theme</name>
    <message>
        <source>TAUNT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ENCOURAGE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DRILL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EXPLICIT</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::TimerListSheet</name>
    <message>
        <source>Never</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Just now</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%nm ago</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%nd ago</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%nh ago</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Your timers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, active</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n min</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Edit %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New timer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::TimerScreen</name>
    <message>
        <source>Sound settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1-min test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timers…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start at log-in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start focus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select at least one focus window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+5 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add five minutes of focus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start over</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distractions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A window whose title holds one of these counts as off task, even a picked one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Task words</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A window whose title holds one of these counts as on task for this timer, picked or not</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n focus windows complete</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Ready — press Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pick your focus windows below</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>REST</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FOCUS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ON TASK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OFF TASK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Runs as a plain timer — no window is watched</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::ValueDialogs</name>
    <message>
        <source>Tap to type a value</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n min</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minutes (e.g. 25) or mm:ss (e.g. 12:30)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter minutes (e.g. 25) or mm:ss (e.g. 12:30)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of focus windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::WindowCarousel</name>
    <message>
        <source>Tap the windows that count as focus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh window list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Granted — restart to load previews</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable window previews</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turning on…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn on window watching</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window watching isn&apos;t available in this session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pestrel sees windows in X11 sessions, on KDE Plasma (KWin), on GNOME Shell with Pestrel&apos;s Shell extension turned on, and on compositors built on wlroots (sway, Hyprland, river, Wayfire, labwc). Here Start focus runs a plain timer and nothing is watched.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pestrel::WindowPreviewCard</name>
    <message>
        <source>Preview of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Granted — restart Pestrel to load previews</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable window previews</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
