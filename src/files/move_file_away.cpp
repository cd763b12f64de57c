#include "files/move_file_away.h"

#include "base/command_ids.h"
#include "base/messages.h"
#include "files/media_file_list.h"
#include "files/sidecar_paths.h"
#include "platform/file_move.h"

#include <QFile>

bool MoveFileAway(MediaFileList& files, const QString& path, const QString& moveFolder,
                  QObject* frame) {
    if (files.Files().size() == 1) {
        SendAppMessage(frame, WM_APP_CLOSE_MEDIA);
    } else if (path == files.CurrentFile()) {
        SendAppCommand(frame, Command::kNextFile);
    }
    if (!MoveFileNoReplace(path, moveFolder)) return false;
    // A sidecar that is not there is no error.
    QFile::remove(ModelAnswerPath(path));
    QFile::remove(RangeFilePath(path));
    files.RemoveFile(path);
    return true;
}
