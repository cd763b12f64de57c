/*
 * Moves a file by a rename that refuses a taken name, and copies only where that rename can't be
 * used. MoveFileTo turns to CopyThenRemove for OtherFileSystem alone; a taken name or another
 * error ends the move. FreeTargetIn picks a name beforehand by testing what NumberedFileName gives
 * for each attempt. Both ways of moving check the name again as they create it, so a file that
 * appears in between is not overwritten.
 */
#include "platform/file_move.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace {

// More names than anyone keeps in one folder; a bound so a strange folder
// cannot keep the loop going.
constexpr int kLastAttempt = 10000;
constexpr qint64 kChunk = 1 << 20;

enum class Outcome { Moved, NameTaken, OtherFileSystem, Failed };

Outcome RenameNoReplace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return Outcome::Moved;
    }
    switch (errno) {
    case EEXIST:
        return Outcome::NameTaken;
    case EXDEV:
    case EINVAL: // a file system without the no-replace rename: copy instead
        return Outcome::OtherFileSystem;
    default:
        return Outcome::Failed;
    }
}

// Both files are read from the start in step. An empty read before the end of the original counts
// as a difference, which also stops the loop on a read error.
bool SameContents(QFile& original, QFile& copy) {
    if (original.size() != copy.size()) return false;
    if (!original.seek(0) || !copy.seek(0)) return false;
    while (!original.atEnd()) {
        const QByteArray expected = original.read(kChunk);
        if (expected.isEmpty() || copy.read(expected.size()) != expected) return false;
    }
    return copy.atEnd();
}

bool CopyWhole(QFile& source, QFile& target) {
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) return false;
    }
    return target.flush();
}

// Creates `to` (never over an existing file), fills it with `from`, checks
// the copy, and removes `from`. A failed copy is removed again.
Outcome CopyThenRemove(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) return Outcome::Failed;
    QFile target(to);
    // NewOnly makes the opening fail when the name exists, so the removal below concerns a file
    // created here. Reading is asked for too because SameContents reads the copy through this same
    // handle.
    if (!target.open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
        return QFileInfo::exists(to) ? Outcome::NameTaken : Outcome::Failed;
    }
    const bool copied = CopyWhole(source, target) && SameContents(source, target);
    // Closed before its error is looked at, since closing flushes and can itself fail. If the
    // original can't be removed the copy goes instead, so that one file remains, not two.
    target.close();
    if (!copied || target.error() != QFileDevice::NoError || !source.remove()) {
        QFile::remove(to);
        return Outcome::Failed;
    }
    return Outcome::Moved;
}

} // namespace

QString NumberedFileName(const QString& fileName, int attempt) {
    if (attempt <= 1) return fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot in first place starts a hidden name, not an extension: ".profile" becomes ".profile
    // (2)", while "a.tar.gz" becomes "a.tar (2).gz".
    const bool hasExtension = dot > 0;
    const QString base = hasExtension ? fileName.left(dot) : fileName;
    const QString extension = hasExtension ? fileName.mid(dot) : QString();
    return QStringLiteral("%1 (%2)%3").arg(base).arg(attempt).arg(extension);
}

bool MoveFileTo(const QString& path, const QString& target) {
    if (!QFileInfo(path).isFile()) return false;
    const Outcome outcome = RenameNoReplace(path, target);
    if (outcome == Outcome::OtherFileSystem) return CopyThenRemove(path, target) == Outcome::Moved;
    return outcome == Outcome::Moved;
}

std::optional<QString> FreeTargetIn(const QString& folder, const QString& fileName,
                                    const std::function<bool(const QString&)>& alsoFree) {
    const QFileInfo destination(folder);
    if (!destination.isDir() || !destination.isWritable()) return std::nullopt;
    for (int attempt = 1; attempt <= kLastAttempt; ++attempt) {
        const QString target = folder + u'/' + NumberedFileName(fileName, attempt);
        // A dangling link is a name taken too.
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) continue;
        if (!alsoFree || alsoFree(target)) return target;
    }
    return std::nullopt;
}
