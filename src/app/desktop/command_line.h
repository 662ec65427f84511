#pragma once

// The program's command line: what one run of `Pestrel` asks for.

#include <QString>
#include <QStringList>

#include <optional>

namespace pestrel {

// What --extend adds without a count. The running Pestrel decides how much one request may add.
inline constexpr int kDefaultExtendMinutes = 5;

struct Command {
    enum class Kind { launch, start, pause, resume, toggle, skip, extend, abort, show, status, help, version };
    Kind kind = Kind::launch;
    // --start NAME: the saved timer or stream of that name; absent: the active selection.
    std::optional<QString> name;
    // --extend [MINUTES]: how many minutes to add to the focus segment.
    int minutes = kDefaultExtendMinutes;
    // --status --follow: a line on every change instead of one line.
    bool follow = false;
};

struct ParsedCommand {
    std::optional<Command> command;  // absent: `error` says what is wrong
    QString error;
};

// Reads the arguments after the program name. One command at most; no arguments is a plain launch.
ParsedCommand parseCommandLine(const QStringList& arguments);

// Whether the command acts on a running Pestrel only, and fails when there is none (the others launch one).
bool needsRunningInstance(Command::Kind kind);

// The usage text, ending in a newline; in the user's language once the program's translations are installed.
QString usageText();

}  // namespace pestrel
