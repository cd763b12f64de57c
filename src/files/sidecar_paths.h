#pragma once
// Files kept beside a media file: same folder and base name, another extension.

#include <QString>
#include <QStringList>

// The file beside `mediaPath` with its extension (from the last ".") replaced by `extension`.
QString SidecarPath(const QString& mediaPath, QStringView extension);

// The model answer file (".fofk") and the range file (".prl") of a media file.
QString ModelAnswerPath(const QString& mediaPath);
QString RangeFilePath(const QString& mediaPath);
// The sentence answers of a media file's named ranges (".sentences.tsv").
QString SentenceAnswersPath(const QString& mediaPath);
// Every file that belongs to a media file and travels with it, in one list:
// whatever moves, copies or deletes a medium takes all of these along.
QStringList SidecarsOf(const QString& mediaPath);

// The part of a path after its last "/".
QString FileNameOf(const QString& path);
// The part of a path before its last "/".
QString FolderOf(const QString& path);
