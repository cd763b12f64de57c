#include "app/app.h"
#include "platform/widget_message_box.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("kestova"));
    QApplication::setApplicationName(QStringLiteral("Talvane"));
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
    const QStringList arguments = QApplication::arguments();
    const QString openPath =
        arguments.size() > 1 ? QFileInfo(arguments[1]).absoluteFilePath() : QString();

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
