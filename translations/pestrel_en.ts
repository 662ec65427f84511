<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>pestrel::ChartWidget</name>
    <message numerus="yes">
        <source>%n minutes</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n sessions</source>
        <translation>
            <numerusform>%n session</numerusform>
            <numerusform>%n sessions</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>pestrel::DesktopPresence</name>
    <message numerus="yes">
        <source>%1 · %n focus windows · #%2 all time</source>
        <extracomment>%1 is the session&apos;s name; %n how many focus windows it had.</extracomment>
        <translation>
            <numerusform>%1 · %n focus window · #%2 all time</numerusform>
            <numerusform>%1 · %n focus windows · #%2 all time</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 · %n focus windows</source>
        <extracomment>%1 is the session&apos;s name; %n how many focus windows it had.</extracomment>
        <translation>
            <numerusform>%1 · %n focus window</numerusform>
            <numerusform>%1 · %n focus windows</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>pestrel::DesktopSettingsSection</name>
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
</context>
<context>
    <name>pestrel::HistoryScreenLoader</name>
    <message numerus="yes">
        <source>%n sessions added</source>
        <translation>
            <numerusform>%n session added</numerusform>
            <numerusform>%n sessions added</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n were already in your history</source>
        <translation>
            <numerusform>%n was already in your history</numerusform>
            <numerusform>%n were already in your history</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n could not be read</source>
        <translation>
            <numerusform>%n could not be read</numerusform>
            <numerusform>%n could not be read</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>pestrel::ReadyStreamRow</name>
    <message numerus="yes">
        <source>× %n windows</source>
        <translation>
            <numerusform>× %n window</numerusform>
            <numerusform>× %n windows</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>pestrel::SessionController</name>
    <message numerus="yes">
        <source>Paused — you were away for %n min</source>
        <translation>
            <numerusform>Paused — you were away for %n min</numerusform>
            <numerusform>Paused — you were away for %n min</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>pestrel::StatsScreen</name>
    <message numerus="yes">
        <source>%n sessions</source>
        <translation>
            <numerusform>%n session</numerusform>
            <numerusform>%n sessions</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n days</source>
        <translation>
            <numerusform>%n day</numerusform>
            <numerusform>%n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n sessions have a completion time that cannot be read; they are not counted.</source>
        <translation>
            <numerusform>%n session has a completion time that cannot be read; it is not counted.</numerusform>
            <numerusform>%n sessions have a completion time that cannot be read; they are not counted.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>pestrel::StreamBuilderScreen</name>
    <message numerus="yes">
        <source>%n min</source>
        <translation>
            <numerusform>%n min</numerusform>
            <numerusform>%n min</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>pestrel::TimerListSheet</name>
    <message numerus="yes">
        <source>%nm ago</source>
        <translation>
            <numerusform>%nm ago</numerusform>
            <numerusform>%nm ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%nd ago</source>
        <translation>
            <numerusform>%nd ago</numerusform>
            <numerusform>%nd ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%nh ago</source>
        <translation>
            <numerusform>%nh ago</numerusform>
            <numerusform>%nh ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n min</source>
        <translation>
            <numerusform>%n min</numerusform>
            <numerusform>%n min</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>pestrel::TimerScreen</name>
    <message numerus="yes">
        <source>%1 of %n focus windows complete</source>
        <translation>
            <numerusform>%1 of %n focus window complete</numerusform>
            <numerusform>%1 of %n focus windows complete</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>pestrel::ValueDialogs</name>
    <message numerus="yes">
        <source>%n min</source>
        <translation>
            <numerusform>%n min</numerusform>
            <numerusform>%n min</numerusform>
        </translation>
    </message>
</context>
</TS>
