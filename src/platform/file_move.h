#pragma once
// Moving a file into another folder without ever replacing what is there, on
// the same file system or across file systems.

#include <QString>

#include <functional>
#include <optional>

// The path in `folder` under which `fileName` can be moved: its own name or,
// when that is taken, the first free one of "name (2).ext", "name (3).ext",
// ... Free means that nothing of that name is there and `alsoFree` (when
// given) holds for it. Nothing when the folder is not a folder that can be
// written to.
std::optional<QString> FreeTargetIn(const QString& folder, const QString& fileName,
                                    const std::function<bool(const QString&)>& alsoFree = {});

// Moves the file `path` to exactly `target`, never over an existing file.
// Across file systems the file is copied, the copy compared with the original,
// and only then is the original removed. False when it could not be moved:
// nothing has changed.
bool MoveFileTo(const QString& path, const QString& target);

// The name the file would take at its `attempt`-th try: 1 is the name
// itself, 2 "name (2).ext", and so on.
QString NumberedFileName(const QString& fileName, int attempt);
