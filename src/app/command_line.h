#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. It is read before the application object
// exists, so that --help and --version need no display, no lock and no
// running copy.
struct CommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, ExportRecord, ReviewCount, Refuse };

    Action action = Action::Run;
    // Run: the file or folder to open as given, empty when none was named.
    QString openPath;
    // ExportRecord: the CSV file to write.
    QString exportPath;
    // Refuse: what was wrong, for standard error, in Japanese and English.
    QString error;
};

// Reads the arguments that follow the program's name. Options are read from
// left to right: --help, --version, --review-count and --export-record FILE
// answer at once, an unknown option or one without its value is refused, "--"
// ends the options, and at most one file or folder is named.
CommandLine ReadCommandLine(const QStringList& arguments);

// The usage line and every option, in Japanese, then in English.
QString CommandLineHelp();

// "talvane <version>" and a line end.
QString ProgramVersion();
QString ProgramVersionLine();

// How the program ends when the command line is refused, as command-line
// programs report a usage error.
inline constexpr int kCommandLineRefusedStatus = 2;
