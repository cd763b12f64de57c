#include "app/app.h"
#include "platform/widget_message_box.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("kestova"));
    QApplication::setApplicationName(QStringLiteral("Talvane"));

    // Qt's own buttons and dialogs speak the program's language.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTranslator);
    }
    InstallWidgetMessageBoxes();

    Cm73App talvane;
    if (!talvane.InitInstance()) return 1;
    return application.exec();
}
