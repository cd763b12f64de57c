#include "app/command_line.h"

#include <QStringView>

namespace {

struct Option {
    QStringView name;
    CommandLine::Action action;
    QStringView japanese;
    QStringView english;
};

// Each option once: the reader and the help text both come from this table.
constexpr Option kOptions[] = {
    {u"--help", CommandLine::Action::ShowHelp, u"この説明を表示して終了します",
     u"show this help and exit"},
    {u"--version", CommandLine::Action::ShowVersion, u"版数を表示して終了します",
     u"show the version and exit"},
};

// Not an action of its own: what follows is read as a path.
constexpr Option kEndOfOptions = {u"--", CommandLine::Action::Run,
                                  u"これより後はオプションではなく、ファイルかフォルダの名前です",
                                  u"what follows is a file or folder, not an option"};

const Option* FindOption(const QString& name) {
    for (const Option& option : kOptions) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

CommandLine Refused(const QString& japanese, const QString& english) {
    return {CommandLine::Action::Refuse,
            {},
            QStringLiteral("talvane: %1\ntalvane: %2\n"
                           "使い方は talvane --help で表示します。\n"
                           "Try 'talvane --help' for more information.\n")
                .arg(japanese, english)};
}

QString OptionLines(QStringView Option::*description) {
    QString lines;
    for (const Option& option : kOptions) {
        lines +=
            QStringLiteral("  %1  %2\n").arg(option.name.toString(), -10).arg(option.*description);
    }
    return lines + QStringLiteral("  %1  %2\n")
                       .arg(kEndOfOptions.name.toString(), -10)
                       .arg(kEndOfOptions.*description);
}

} // namespace

CommandLine ReadCommandLine(const QStringList& arguments) {
    CommandLine command;
    bool optionsEnded = false;
    bool pathNamed = false;
    for (const QString& argument : arguments) {
        if (!optionsEnded && argument == kEndOfOptions.name) {
            optionsEnded = true;
        } else if (!optionsEnded && argument.startsWith(u'-')) {
            const Option* option = FindOption(argument);
            if (option == nullptr) {
                return Refused(QStringLiteral("不明なオプションです: '%1'").arg(argument),
                               QStringLiteral("unknown option '%1'").arg(argument));
            }
            command.action = option->action;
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

QString ProgramVersionLine() {
    return QStringLiteral("talvane " TALVANE_VERSION "\n");
}
