/*
 * Works through a list of file replacements and removals in passes: refuse folders, write new
 * contents to temporary files, make the backups, then put each change in place. A problem in the
 * earlier passes returns before the last one starts. In the last, the bytes each file held are
 * kept in memory, and a failure hands them to SetBack.
 */
#include "platform/file_group.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>
#include <memory>
#include <vector>

namespace {

// What a file held before it was changed, to set it back.
struct Earlier {
    QString path;
    std::optional<QByteArray> bytes; // nothing: there was no file
};

void SetBack(const std::vector<Earlier>& earlier) {
    for (const Earlier& file : earlier) {
        if (file.bytes) {
            WriteWholeFile(file.path, *file.bytes);
        } else {
            QFile::remove(file.path);
        }
    }
}

std::optional<Earlier> EarlierOf(const QString& path) {
    // Without a regular file there the entry has no bytes, which makes SetBack remove what the
    // change created. Returning nothing at all is kept for a file that is there but can't be read.
    if (!QFileInfo(path).isFile()) return Earlier{path, std::nullopt};
    FileBytes read = ReadRegularFile(path, std::numeric_limits<qint64>::max());
    if (read.failure) return std::nullopt;
    return Earlier{path, std::move(read.bytes)};
}

} // namespace

std::optional<FileProblem> ChangeFilesTogether(const QList<FileChange>& changes) {
    for (const FileChange& change : changes) {
        if (QFileInfo(change.path).isDir()) return FileProblem{FileFailure::Create, change.path};
    }

    // Written in full beside their targets: nothing visible has changed yet.
    std::vector<std::unique_ptr<QSaveFile>> written(changes.size());
    // Leaving early needs no cleaning up: a QSaveFile destroyed before commit() discards its
    // temporary file. A change without bytes leaves its slot null, which means removal in the last
    // pass.
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const FileChange& change = changes[i];
        if (!change.bytes) continue;
        auto file = std::make_unique<QSaveFile>(change.path);
        if (!file->open(QIODevice::WriteOnly)) return FileProblem{FileFailure::Create, change.path};
        if (file->write(*change.bytes) != change.bytes->size() || !file->flush()) {
            file->cancelWriting();
            return FileProblem{FileFailure::Write, change.path};
        }
        written[i] = std::move(file);
    }

    for (const FileChange& change : changes) {
        if (!change.keepOld || !QFileInfo::exists(change.path)) continue;
        if (std::optional<FileProblem> problem = BackUpFile(change.path)) return problem;
    }

    std::vector<Earlier> changed;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const QString& path = changes[i].path;
        const std::optional<Earlier> earlier = EarlierOf(path);
        if (!earlier) {
            SetBack(changed);
            return FileProblem{FileFailure::Read, path};
        }
        const bool done =
            written[i] ? written[i]->commit() : !QFileInfo::exists(path) || QFile::remove(path);
        if (!done) {
            SetBack(changed);
            return FileProblem{written[i] ? FileFailure::Close : FileFailure::Write, path};
        }
        // Recorded only once its change is in place: if the third of three fails, the first two
        // are set back.
        changed.push_back(*earlier);
    }
    return std::nullopt;
}
