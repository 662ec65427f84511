/*
 * Turns the arguments after the program name into at most one Command, or an error message quoting
 * the offending argument. Each argument is looked up in a fixed option table; --start and --extend
 * may also take the following argument or an inline "=value", and --follow is collected anywhere
 * and checked once all arguments are read. The remaining functions say which commands require a
 * running instance and supply the translated help text.
 */
#include "desktop/command_line.h"

#include <QCoreApplication>

#include <array>
#include <utility>

namespace pestrel {

namespace {

// Long options only; "-h" is matched separately in commandNamed, and launch has no option because
// it is the result when no command is given.
constexpr std::array<std::pair<const char*, Command::Kind>, 11> kCommands{{
    {"--start", Command::Kind::start},
    {"--pause", Command::Kind::pause},
    {"--resume", Command::Kind::resume},
    {"--toggle", Command::Kind::toggle},
    {"--skip", Command::Kind::skip},
    {"--extend", Command::Kind::extend},
    {"--abort", Command::Kind::abort},
    {"--show", Command::Kind::show},
    {"--status", Command::Kind::status},
    {"--help", Command::Kind::help},
    {"--version", Command::Kind::version},
}};

std::optional<Command::Kind> commandNamed(const QString& option) {
    if (option == QLatin1String("-h")) return Command::Kind::help;
    for (const auto& [name, kind] : kCommands) {
        // Exact, case-sensitive match: "--Pause" or the abbreviation "--pa" is unknown.
        if (option == QLatin1String(name)) return kind;
    }
    return std::nullopt;
}

ParsedCommand failure(QString error) {
    return {std::nullopt, std::move(error)};
}

// Options are quoted in messages as given, but a terminal gets no control characters and no screenful.
QString quoted(const QString& text) {
    // A 100-character option shows its first 80 characters followed by "...".
    QString shown = text.left(80);
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control) c = QChar(u'?');
    }
    if (text.size() > 80) shown += QStringLiteral("...");
    return u'\'' + shown + u'\'';
}

}  // namespace

ParsedCommand parseCommandLine(const QStringList& arguments) {
    Command command;
    bool haveCommand = false;
    bool follow = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument = arguments[i];
        std::optional<QString> inlineValue;
        // --start=NAME and --extend=MINUTES carry their value in the same argument.
        if (const qsizetype equals = argument.indexOf(u'=');
            equals > 0 &&
            (argument.startsWith(QLatin1String("--start=")) || argument.startsWith(QLatin1String("--extend=")))) {
            // "--start=Work" leaves argument "--start" with value "Work"; "--start=" yields an
            // empty value, rejected below. Other options are not split, so "--pause=x" is an
            // unknown option.
            inlineValue = argument.mid(equals + 1);
            argument.truncate(equals);
        }
        // Accepted before or after --status; its pairing is only checked after the loop.
        if (argument == QLatin1String("--follow")) {
            follow = true;
            continue;
        }
        const std::optional<Command::Kind> kind = commandNamed(argument);
        // A bare word such as "Work" without a preceding --start is an unexpected argument.
        if (!kind) {
            //: %1 is the option as it was given, in quotes.
            if (argument.startsWith(u'-'))
                return failure(QCoreApplication::translate("CommandLine", "unknown option %1").arg(quoted(argument)));
            return failure(QCoreApplication::translate("CommandLine", "unexpected argument %1").arg(quoted(argument)));
        }
        // For example "--pause --resume" fails on the second option.
        if (haveCommand) {
            return failure(QCoreApplication::translate("CommandLine", "%1 cannot be combined with another command")
                               .arg(quoted(argument)));
        }
        haveCommand = true;
        command.kind = *kind;
        if (*kind == Command::Kind::extend) {
            // The count is the next argument when it is one: a negative number is a count, not an option.
            if (!inlineValue && i + 1 < arguments.size() &&
                (!arguments[i + 1].startsWith(u'-') ||
                 (arguments[i + 1].size() > 1 && arguments[i + 1][1].isDigit()))) {
                // "--extend 10" consumes 10 and "--extend -3" consumes -3 (rejected next), while
                // "--extend --pause" leaves --pause to fail as a second command. Without a value
                // the default of 5 minutes stays.
                inlineValue = arguments[++i];
            }
            if (inlineValue) {
                bool number = false;
                // Surrounding whitespace is allowed: " 10 " gives 10, while "1.5", "ten" and "0"
                // fail.
                const int minutes = inlineValue->trimmed().toInt(&number);
                if (!number || minutes < 1) {
                    return failure(
                        QCoreApplication::translate("CommandLine", "--extend takes a whole number of minutes, not %1")
                            .arg(quoted(*inlineValue)));
                }
                command.minutes = minutes;
            }
            continue;
        }
        // Every other command takes no value.
        if (*kind != Command::Kind::start) continue;
        // The name is the next argument unless it is an option.
        if (!inlineValue && i + 1 < arguments.size() && !arguments[i + 1].startsWith(u'-')) {
            // "--start --follow" leaves --follow unconsumed. The name is stored untrimmed; only a
            // blank one is rejected.
            inlineValue = arguments[++i];
        }
        if (inlineValue) {
            if (inlineValue->trimmed().isEmpty())
                return failure(QCoreApplication::translate("CommandLine", "--start needs a name or none"));
            command.name = *inlineValue;
        }
    }
    if (follow) {
        // "--follow" alone fails too, because the kind is then still launch.
        if (command.kind != Command::Kind::status)
            return failure(QCoreApplication::translate("CommandLine", "--follow goes with --status"));
        command.follow = true;
    }
    return {command, {}};
}

bool needsRunningInstance(Command::Kind kind) {
    switch (kind) {
    case Command::Kind::pause:
    case Command::Kind::resume:
    case Command::Kind::toggle:
    case Command::Kind::skip:
    case Command::Kind::extend:
    case Command::Kind::abort:
    case Command::Kind::status: return true;
    // These either start Pestrel or need no instance at all.
    case Command::Kind::launch:
    case Command::Kind::start:
    case Command::Kind::show:
    case Command::Kind::help:
    case Command::Kind::version: return false;
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

QString usageText() {
    //: The output of Pestrel --help. The options (--start, --follow ...), NAME and MINUTES stay as they are;
    //: the descriptions may be longer, as long as each stays on its line.
    return QCoreApplication::translate(
        "CommandLine",
        "Usage: Pestrel [COMMAND]\n"
        "\n"
        "Without a command, starts Pestrel, or shows the one already running.\n"
        "\n"
        "Commands:\n"
        "  --start [NAME]     start the saved timer or stream called NAME, else the active one\n"
        "  --pause            pause the running session\n"
        "  --resume           resume the paused session\n"
        "  --toggle           pause or resume\n"
        "  --skip             skip to the next segment\n"
        "  --extend [MINUTES] add MINUTES (5 when not given) to the focus window running now\n"
        "  --abort            end the session without a record (no confirmation)\n"
        "  --show             show and raise the window\n"
        "  --status           print the state as one JSON line\n"
        "  --status --follow  print a JSON line on every change, and every second while running\n"
        "  --help             print this text\n"
        "  --version          print the version\n"
        "\n"
        "--start and --show start Pestrel when it is not running; the other commands need it running.\n"
        "Exit status: 0 done, 1 not done (no running Pestrel, or nothing to act on), 2 bad command line.\n");
}

}  // namespace pestrel
