#pragma once
// The file list's delete command: a medium is moved out of the way into the
// move folder, never deleted, and every file that belongs to it (SidecarsOf)
// goes with it, beside it under its new name.

#include <QString>

class MediaFileList;
class QObject;

// Moves `path` with its sidecars into `moveFolder`, under the first name at
// which none of them replaces a file there, and takes it off the list. When it
// is the list's only file, `frame` first closes the medium (WM_APP+33); when
// it is the current file, `frame` first opens the next one (command
// "次のファイル"). False when the file could not be moved: it is still there,
// and so are the files that belong to it and its row; when the move
// folder cannot take it, playback was left alone too.
bool MoveFileAway(MediaFileList& files, const QString& path, const QString& moveFolder,
                  QObject* frame);
