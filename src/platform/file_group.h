#pragma once
// Files that hold one thing between them, such as a medium's named ranges and
// their sentence answers, change together: every one of them, or none.

#include "platform/utf16_text_file.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct FileChange {
    QString path;
    // The file's new bytes; nothing: the file goes (no file is no error).
    std::optional<QByteArray> bytes;
    // The file as it was is kept first (BackUpFile), when there is one.
    bool keepOld = false;
};

// Makes every change, or none. Each new content is first written in full to a
// temporary file beside its target; then the backups are kept; only then are
// the files put in place, one after the other. When one cannot be put in
// place, those put before it are set back to what they were. A folder where
// a file must go fails before anything is written. The first problem, if any;
// nothing is reported here.
std::optional<FileProblem> ChangeFilesTogether(const QList<FileChange>& changes);
