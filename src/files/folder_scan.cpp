#include "files/folder_scan.h"

#include "base/messages.h"
#include "files/folder_walk.h"
#include "files/media_file_list.h"
#include "files/wait_dlg.h"
#include "platform/message_box.h"

#include <QFileInfo>
#include <QPointer>

#include <optional>
#include <thread>

namespace {

// The worker asks the list about each file on the user-interface thread, which
// keeps the extension list to that thread alone, and fills a list of its own
// that is handed over once the worker has been joined. When the wait dialog
// ends without the walk's end (the application quits, or the dialog's owner
// destroys it) the walk is stopped, the worker joined and nothing returned.
std::optional<QStringList> WalkBehindWaitDialog(MediaFileList& list, const QString& folder,
                                                bool withSubfolders, QWidget* parent) {
    std::atomic<int> kept{0};
    WalkStop stop;
    const FolderWalk walk{withSubfolders,
                          [&list, &stop](const QString& path) {
                              const auto valid = [&list, path] {
                                  return SendPath(&list, WM_APP_CHECK_EXTENSION, path) == 1;
                              };
                              return stop.Ask(&list, valid).value_or(false);
                          },
                          &kept, &stop};
    // The dialog may be destroyed by its owner while the worker runs; the
    // worker's end goes through an object that outlives the worker.
    QObject relay;
    const QPointer<CWaitDlg> dialog = new CWaitDlg(kept, parent);
    const auto announceEnd = [dialog] {
        if (dialog) PostAppMessage(dialog, WM_APP_SCAN_DONE);
    };
    QStringList found;
    std::thread worker([&] {
        found = WalkFolder(folder, walk);
        QMetaObject::invokeMethod(&relay, announceEnd, Qt::QueuedConnection);
    });
    const bool finished = dialog->exec() == QDialog::Accepted;
    stop.Request();
    worker.join();
    delete dialog.data();
    if (!finished) return std::nullopt;
    return found;
}

} // namespace

bool ScanPath(MediaFileList& list, const QString& path, bool withSubfolders, QWidget* parent) {
    QStringList found;
    if (QFileInfo(path).isDir()) {
        std::optional<QStringList> walked =
            WalkBehindWaitDialog(list, path, withSubfolders, parent);
        // Stopped: the application is going away, so nothing is told or installed.
        if (!walked) return false;
        found = std::move(*walked);
    } else if (list.HasValidExtension(path)) {
        found.append(path);
    }
    if (found.isEmpty()) {
        ShowAppMessage(QStringLiteral("再生可能ファイルが存在しませんでした"), parent);
        return false;
    }
    list.InstallScanResult(path, std::move(found));
    return true;
}
