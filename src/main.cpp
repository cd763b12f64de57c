#include "app/app.h"
#include "app/command_line.h"
#include "app/data_folder.h"
#include "platform/widget_message_box.h"
#include "record/record_export.h"
#include "record/record_store.h"
#include "review/review_reader.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments += QString::fromLocal8Bit(argv[i]);
    const CommandLine command = ReadCommandLine(arguments);
    switch (command.action) {
    case CommandLine::Action::ShowHelp:
        std::fputs(CommandLineHelp().toUtf8().constData(), stdout);
        return 0;
    case CommandLine::Action::ShowVersion:
        std::fputs(ProgramVersionLine().toUtf8().constData(), stdout);
        return 0;
    case CommandLine::Action::ExportRecord: {
        // No window: the record is read as it is, while a running copy may write it.
        int qtArgumentCount = 1;
        QCoreApplication exporter(qtArgumentCount, argv);
        QString why;
        if (!ExportRecord(RecordFileIn(DataFolderPath()), command.exportPath, &why)) {
            for (const QString& line : why.split(u'\n'))
                std::fprintf(stderr, "talvane: %s\n", line.toUtf8().constData());
            return 1;
        }
        return 0;
    }
    case CommandLine::Action::ReviewCount: {
        int qtArgumentCount = 1;
        QCoreApplication counter(qtArgumentCount, argv);
        const std::optional<int> due =
            DueCount(RecordFileIn(DataFolderPath()), QDate::currentDate());
        if (!due) {
            std::fputs(
                "talvane: 練習の記録を読めません\ntalvane: cannot read the practice record\n",
                stderr);
            return 1;
        }
        std::printf("%d\n", *due);
        return 0;
    }
    case CommandLine::Action::Refuse:
        std::fputs(command.error.toUtf8().constData(), stderr);
        return kCommandLineRefusedStatus;
    case CommandLine::Action::Run:
        break;
    }

    // The command line is ours alone: Qt sees only the program's name, so that
    // a path after "--" that looks like one of Qt's options is still a path.
    int qtArgumentCount = 1;
    QApplication application(qtArgumentCount, argv);
    QApplication::setOrganizationName(QStringLiteral("kestova"));
    QApplication::setApplicationName(QStringLiteral("Talvane"));
    QApplication::setApplicationVersion(ProgramVersion());
    // Lets a desktop match the windows to the launcher and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kestova.Talvane"));

    // Qt's own buttons and dialogs speak the program's language.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTranslator);
    }
    InstallWidgetMessageBoxes();

    // A file or folder given by the desktop's "open with", as if dropped.
    const QString openPath =
        command.openPath.isEmpty() ? QString() : QFileInfo(command.openPath).absoluteFilePath();

    Cm73App talvane;
    switch (talvane.InitInstance(openPath)) {
    case StartOutcome::HandedOver:
        return 0;
    case StartOutcome::Refused:
        return 1;
    case StartOutcome::Running:
        break;
    }
    return application.exec();
}
