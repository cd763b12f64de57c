#pragma once

#include <QString>

class MediaFileList;
class QWidget;

// Collects the playable media under `path` (a folder, with or without its
// subfolders, or a single file, which need not exist) and installs them in
// `list`. A folder is walked on a worker thread behind the wait dialog. When
// nothing playable is found the learner is told and `list` stays as it was.
// A walk cut short because the application quits (or the wait dialog is
// destroyed) returns false at once, quietly, and installs nothing.
bool ScanPath(MediaFileList& list, const QString& path, bool withSubfolders, QWidget* parent);
