/*
 * Lets the learner pick a file or a folder and works out where the choice starts. A caller gets a
 * folder from OpenDialogStartFolder, which falls back to NearestExistingFolder, and passes it to
 * ShowOpenDialog. That calls the function held by Handler(), which is ShowRealOpenDialog until
 * SetOpenDialogHandler puts another in its place for the whole program.
 */
#include "app/open_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>

namespace {

OpenDialogChoice ShowRealOpenDialog(QWidget* owner, const QString& startFolder) {
    QFileDialog dialog(owner, QStringLiteral("メディアファイルの選択"), startFolder);
    // The layout and the "fileNameEdit" child used below belong to Qt's own dialog; a native one
    // would not offer them.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QStringLiteral("メディアファイル (*.mp3 *.wav *.wmv *.wma *.mpg *.mp4 *.avi *.flv "
                        "*.h264 *.mov *.mid *.au *.rm)"),
         QStringLiteral("全てのファイル (*)")});
    OpenDialogChoice choice;
    auto* chooseFolder = new QPushButton(QStringLiteral("今開いているフォルダを選択(&F)"), &dialog);
    QObject::connect(chooseFolder, &QPushButton::clicked, &dialog, [&] {
        // The folder is noted before the dialog closes. Closing by reject() makes exec() return
        // something other than Accepted, so the file stays empty.
        choice.folder = dialog.directory().absolutePath();
        dialog.reject();
    });
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        grid->addWidget(chooseFolder, grid->rowCount(), 0, 1, grid->columnCount());
    }
    // A typed path goes to the file name box, and Enter opens what it names.
    if (QWidget* fileName = dialog.findChild<QWidget*>(QStringLiteral("fileNameEdit"))) {
        // Queued, so the focus is set once exec() runs its event loop, after the dialog has
        // arranged its own focus.
        QMetaObject::invokeMethod(fileName, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        choice.file = dialog.selectedFiles().first();
    }
    return choice;
}

OpenDialogHandler& Handler() {
    static OpenDialogHandler handler = ShowRealOpenDialog;
    return handler;
}

} // namespace

QString OpenDialogStartFolder(const QString& mediumPath, const QString& samplesFolder,
                              const QString& stored) {
    if (!mediumPath.isEmpty() && QFileInfo(mediumPath).dir().exists())
        return QFileInfo(mediumPath).absolutePath();
    if (QFileInfo(samplesFolder).isDir()) return samplesFolder;
    // A folder that does not exist would be put in the file name box instead.
    return NearestExistingFolder(stored);
}

QString NearestExistingFolder(const QString& folder) {
    if (folder.isEmpty()) return QDir::homePath();
    QString candidate = QDir::cleanPath(QDir(folder).absolutePath());
    // Climbs one level at a time: for /media/disk/lessons with only /media left, it tries
    // /media/disk and then returns /media. A root is its own parent, so a missing root ends the
    // loop at the home folder.
    while (!QFileInfo(candidate).isDir()) {
        const QString parent = QFileInfo(candidate).absolutePath();
        if (parent == candidate) return QDir::homePath();
        candidate = parent;
    }
    return candidate;
}

void SetOpenDialogHandler(OpenDialogHandler handler) {
    Handler() = handler ? std::move(handler) : OpenDialogHandler(ShowRealOpenDialog);
}

OpenDialogChoice ShowOpenDialog(QWidget* owner, const QString& startFolder) {
    return Handler()(owner, startFolder);
}
