#include "files/move_file_away.h"

#include "base/command_ids.h"
#include "base/messages.h"
#include "files/media_file_list.h"
#include "files/sidecar_paths.h"
#include "platform/file_move.h"

#include <QFileInfo>

namespace {

// Where the medium goes: a name in the move folder under which it and each
// sidecar it has are all free, so they all stay together.
std::optional<QString> TargetOf(const QString& path, const QString& moveFolder) {
    const QFileInfo original(path);
    // A file moved into its own folder would only be renamed.
    if (!original.isFile() || QFileInfo(moveFolder).canonicalFilePath() == original.canonicalPath())
        return std::nullopt;
    const QStringList sidecars = SidecarsOf(path);
    return FreeTargetIn(moveFolder, original.fileName(), [&sidecars](const QString& target) {
        const QStringList moved = SidecarsOf(target);
        for (qsizetype i = 0; i < sidecars.size(); ++i) {
            if (QFileInfo::exists(sidecars[i]) && QFileInfo(moved[i]).exists()) return false;
        }
        return true;
    });
}

} // namespace

bool MoveFileAway(MediaFileList& files, const QString& path, const QString& moveFolder,
                  QObject* frame) {
    // Found out before anything changes: a move that cannot be made leaves
    // playback and the list as they are.
    const std::optional<QString> target = TargetOf(path, moveFolder);
    if (!target) return false;
    if (files.Files().size() == 1) {
        SendAppMessage(frame, WM_APP_CLOSE_MEDIA);
    } else if (path == files.CurrentFile()) {
        SendAppCommand(frame, Command::kNextFile);
    }
    if (!MoveFileTo(path, *target)) return false;
    // A sidecar that is not there is no error; one that cannot move stays where it was.
    const QStringList sidecars = SidecarsOf(path);
    const QStringList moved = SidecarsOf(*target);
    for (qsizetype i = 0; i < sidecars.size(); ++i)
        MoveFileTo(sidecars[i], moved[i]);
    files.RemoveFile(path);
    return true;
}
