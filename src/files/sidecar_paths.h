#pragma once
// Files kept beside a media file: same folder and base name, another extension.

#include <QString>

// The model answer file (".fofk") and the range file (".prl") of a media file.
QString ModelAnswerPath(const QString& mediaPath);
QString RangeFilePath(const QString& mediaPath);

// The part of a path after its last "/".
QString FileNameOf(const QString& path);
// The part of a path before its last "/".
QString FolderOf(const QString& path);
