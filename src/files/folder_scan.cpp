#include "files/folder_scan.h"

#include "app/messages.h"
#include "files/folder_walk.h"
#include "files/media_file_list.h"
#include "files/wait_dlg.h"
#include "platform/message_box.h"

#include <QFileInfo>

#include <thread>

namespace {

// The worker asks the list about each file on the user-interface thread, which
// keeps the extension list to that thread alone; the modal dialog keeps the
// worker's writes to the scan result apart from every reader.
void WalkBehindWaitDialog(MediaFileList& list, const QString& folder, bool withSubfolders,
                          QWidget* parent) {
    std::atomic<int> found{0};
    CWaitDlg dialog(found, parent);
    FolderWalk walk{withSubfolders,
                    [&list](const QString& path) {
                        return SendAppMessage(&list, WM_APP_CHECK_EXTENSION, 0, PointerParam(&path)) == 1;
                    },
                    &found};
    std::thread worker([&] {
        WalkFolder(folder, walk, list.ScanResult());
        PostAppMessage(&dialog, WM_APP_SCAN_DONE);
    });
    dialog.exec();
    worker.join();
}

} // namespace

bool ScanPath(MediaFileList& list, const QString& path, bool withSubfolders, QWidget* parent) {
    list.ScanResult().clear();
    if (QFileInfo(path).isDir()) {
        WalkBehindWaitDialog(list, path, withSubfolders, parent);
    } else if (list.HasValidExtension(path)) {
        list.ScanResult().append(path);
    }
    if (list.ScanResult().isEmpty()) {
        ShowAppMessage(QStringLiteral("再生可能ファイルが存在しませんでした"), parent);
        return false;
    }
    list.InstallScanResult(path);
    return true;
}
