/*
 * Works out the folders from the system's locations and the program's own place, without creating
 * any or remembering a result.
 */
#include "app/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty()) return documents;
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString DataFolderPath() {
    return DocumentsFolder() + QStringLiteral("/Talvane");
}

QString ProgramFilesFolder() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo(programFolder + QStringLiteral("/samples")).isDir()) return programFolder;
    // Found from the program first: an install may have been moved to another prefix.
    const QString besideInstall =
        QDir::cleanPath(programFolder + QStringLiteral("/" TALVANE_DATA_DIR_FROM_PROGRAM));
    // The "samples" folder serves as the mark of the right place.
    if (QFileInfo(besideInstall + QStringLiteral("/samples")).isDir()) return besideInstall;
    // The last resort is returned unchecked, so callers have to test for what they need, as
    // RunFirstRunSetup does.
    return QStringLiteral(TALVANE_INSTALLED_DATA_DIR);
}
