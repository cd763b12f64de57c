#pragma once
// The main frame's model answer commands, on the dictation session and the
// model answer file beside the open medium.

#include <QString>

#include <optional>

class DictationSession;
class QWidget;

// "模範解答として保存": the typed text becomes the model answer and is
// written; with nothing typed the model answer and its file are deleted.
// Asks before overwriting (when `confirmOverwrite`) and before deleting.
// True when the in-memory model answer changed.
bool SaveInputAsModelAnswer(DictationSession& session, const QString& path, bool confirmOverwrite,
                            QWidget* owner);

// "模範解答編集", before the editor opens: refused in test mode; a medium
// without a model answer gets an empty file for the editor, unless a file is
// already there. True when the editor may open; the session then counts it as
// open, on this medium and this file.
bool PrepareModelAnswerEditor(DictationSession& session, const QString& path);

// How the model answer editor ended.
enum class EditorOutcome { Closed = 0, SavedText = 1, SavedEmpty = 2 };

// The editor closed: the session takes what it saved while it still holds the
// medium the editor was opened on; an empty save deletes the editor's file;
// the empty file made for an editor that saved nothing goes again.
void ModelAnswerEditorClosed(DictationSession& session, EditorOutcome outcome,
                             const QString& savedText);
