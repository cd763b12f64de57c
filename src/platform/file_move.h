#pragma once
// Moving a file into another folder without ever replacing what is there, on
// the same file system or across file systems.

#include <QString>

#include <optional>

// Moves `path` into `folder` under its own name or, when that is taken, the
// first free one of "name (2).ext", "name (3).ext", ... Across file systems
// the file is copied, the copy compared with the original, and only then is
// the original removed. Returns the new path; on failure nothing has changed.
std::optional<QString> MoveFileNoReplace(const QString& path, const QString& folder);

// The name the file would take at its `attempt`-th try: 1 is the name
// itself, 2 "name (2).ext", and so on.
QString NumberedFileName(const QString& fileName, int attempt);
