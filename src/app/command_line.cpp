/*
 * Turns the argument list into one CommandLine value and builds the help and version texts.
 * ReadCommandLine walks the arguments once, looks options up in a constant table and returns at
 * the first one that settles the outcome. Errors are returned as text inside the result, so
 * nothing is printed or opened here. The help text is built from the same table, once for each
 * language.
 */
#include "app/command_line.h"

#include <QStringView>

namespace {

struct Option {
    QStringView name;
    // What the argument after the option stands for; empty when it takes none.
    QStringView value;
    // Copied into the result when the option is met, so a new option without a value needs a table
    // entry but no new branch in the reader.
    CommandLine::Action action;
    QStringView japanese;
    QStringView english;
};

// Each option once: the reader and the help text both come from this table.
constexpr Option kOptions[] = {
    {u"--help",
     {},
     CommandLine::Action::ShowHelp,
     u"この説明を表示して終了します",
     u"show this help and exit"},
    {u"--version",
     {},
     CommandLine::Action::ShowVersion,
     u"版数を表示して終了します",
     u"show the version and exit"},
    {u"--export-record", u"FILE.csv", CommandLine::Action::ExportRecord,
     u"練習の記録を CSV に書き出して終了します", u"write the practice record as CSV and exit"},
    {u"--review-count",
     {},
     CommandLine::Action::ReviewCount,
     u"今日復習する文の数を表示して終了します",
     u"print how many sentences are due for review today and exit"},
};

// Not an action of its own: what follows is read as a path.
constexpr Option kEndOfOptions = {u"--",
                                  {},
                                  CommandLine::Action::Run,
                                  u"これより後はオプションではなく、ファイルかフォルダの名前です",
                                  u"what follows is a file or folder, not an option"};

// Compares the whole name, so "--export-record=a.csv" is unknown; the value has to be the next
// argument. The pointer leads into the constant table and stays valid.
const Option* FindOption(const QString& name) {
    for (const Option& option : kOptions) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

CommandLine Refused(const QString& japanese, const QString& english) {
    // Both texts go in through a single arg call, so a "%2" typed by the user and quoted in the
    // first is not taken for a place marker.
    return {.action = CommandLine::Action::Refuse,
            .error = QStringLiteral("talvane: %1\ntalvane: %2\n"
                                    "使い方は talvane --help で表示します。\n"
                                    "Try 'talvane --help' for more information.\n")
                         .arg(japanese, english)};
}

// The member pointer picks the language, so both help lists share this layout.
QString OptionLine(const Option& option, QStringView Option::*description) {
    QString usage = option.name.toString();
    if (!option.value.isEmpty()) usage += u' ' + option.value.toString();
    // The negative width pads on the right: "--help" gets 18 spaces, while "--export-record
    // FILE.csv" fills the 24 columns exactly. A longer usage would push its description out of
    // line.
    return QStringLiteral("  %1  %2\n").arg(usage, -24).arg(option.*description);
}

QString OptionLines(QStringView Option::*description) {
    QString lines;
    for (const Option& option : kOptions)
        lines += OptionLine(option, description);
    return lines + OptionLine(kEndOfOptions, description);
}

} // namespace

CommandLine ReadCommandLine(const QStringList& arguments) {
    CommandLine command;
    bool optionsEnded = false;
    // A flag of its own, because an empty argument also counts as the one path yet leaves openPath
    // empty.
    bool pathNamed = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Tested before the general '-' branch, which would refuse "--" as unknown. Only the first
        // one is special: in "-- --" the second is the path.
        if (!optionsEnded && argument == kEndOfOptions.name) {
            optionsEnded = true;
        } else if (!optionsEnded && argument.startsWith(u'-')) {
            const Option* option = FindOption(argument);
            if (option == nullptr) {
                return Refused(QStringLiteral("不明なオプションです: '%1'").arg(argument),
                               QStringLiteral("unknown option '%1'").arg(argument));
            }
            command.action = option->action;
            // Later arguments stay unread: "--help --other" shows the help, although "--other"
            // alone is refused.
            if (option->value.isEmpty()) return command;
            if (i + 1 == arguments.size()) {
                return Refused(
                    QStringLiteral("'%1' には %2 が要ります").arg(argument, option->value),
                    QStringLiteral("option '%1' needs %2").arg(argument, option->value));
            }
            // Taken as it stands, even with a leading '-', since the option has already claimed
            // it.
            command.exportPath = arguments.at(i + 1);
            return command;
        } else if (!pathNamed) {
            command.openPath = argument;
            pathNamed = true;
        } else {
            return Refused(
                QStringLiteral("開けるファイルかフォルダは一つだけです: '%1'").arg(argument),
                QStringLiteral("only one file or folder can be opened: '%1'").arg(argument));
        }
    }
    return command;
}

QString CommandLineHelp() {
    return QStringLiteral(
               "使い方: talvane [オプション] [--] [ファイルかフォルダ]\n"
               "聞き取りとディクテーションの練習ソフトを起動し、指定したファイルか\n"
               "フォルダを開きます。すでに起動しているときは、そのプログラムが開きます。\n"
               "\n") +
           OptionLines(&Option::japanese) +
           QStringLiteral("\n"
                          "Usage: talvane [OPTION] [--] [FILE-OR-FOLDER]\n"
                          "Starts the listening and dictation practice tool and opens the file\n"
                          "or folder given; when the program runs already, that copy opens it.\n"
                          "\n") +
           OptionLines(&Option::english);
}

QString ProgramVersion() {
    return QStringLiteral(TALVANE_VERSION);
}

QString ProgramVersionLine() {
    return QStringLiteral("talvane ") + ProgramVersion() + u'\n';
}
