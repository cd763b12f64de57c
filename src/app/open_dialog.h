#pragma once
// The open dialog, reached through a seam that tests answer.

#include <QString>

#include <functional>

class QWidget;

// What the learner chose: a file, or, with "今開いているフォルダを選択(&F)", the
// folder the dialog showed; both empty when the dialog was cancelled.
struct OpenDialogChoice {
    QString file;
    QString folder;
};

using OpenDialogHandler =
    std::function<OpenDialogChoice(QWidget* owner, const QString& startFolder)>;

// Replaces the dialog (tests); an empty handler brings the real one back.
void SetOpenDialogHandler(OpenDialogHandler handler);
OpenDialogChoice ShowOpenDialog(QWidget* owner, const QString& startFolder);

// Where the dialog starts: the folder of the open medium (`mediumPath`, empty
// when none is open); else the sample lessons of the data folder, when they are
// there; else the stored folder, as NearestExistingFolder finds it.
QString OpenDialogStartFolder(const QString& mediumPath, const QString& samplesFolder,
                              const QString& stored);

// Where the dialog opens for a stored start folder: the folder itself, or when it is gone
// (the desktop of a fresh account, a drive that was unplugged) its nearest existing parent;
// the home folder when nothing is stored.
QString NearestExistingFolder(const QString& folder);
