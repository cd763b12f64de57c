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

// A single file of a kind the list does not hold yet (an .mp4 on a first run):
// asked in the new extension dialog's words whether its extension is to be
// valid; Yes adds it, and the list is saved with the other changes at the end.
bool OfferToAddExtension(MediaFileList& list, const QString& path, QWidget* parent) {
    const QString extension = QFileInfo(path).suffix();
    const MessageAnswer answer = ShowMessage(
        {.owner = parent,
         .text = QStringLiteral("拡張子「%1」は有効になっていません。\n"
                                "有効にする拡張子として登録して、再生しますか？\n\n[%2]")
                     .arg(extension, path),
         .caption = QStringLiteral("拡張子の新規登録"),
         .buttons = MessageButtons::YesNo,
         .icon = MessageIcon::Question,
         .defaultAnswer = MessageAnswer::Yes});
    if (answer != MessageAnswer::Yes) return false;
    list.Extensions().entries.append(extension);
    return true;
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
    } else if (QFileInfo(path).isFile() && !QFileInfo(path).suffix().isEmpty()) {
        // The learner who declines has been asked enough.
        if (!OfferToAddExtension(list, path, parent)) return false;
        found.append(path);
    }
    if (found.isEmpty()) {
        ShowAppMessage(QStringLiteral("再生可能ファイルが存在しませんでした"), parent);
        return false;
    }
    list.InstallScanResult(path, std::move(found));
    return true;
}
