#pragma once
// The commands of the dictation: test mode, hint, the model answer and the input.

#include <QString>

#include <functional>

class CommandTable;
class DictationSession;
class QWidget;

// What the commands ask of the main frame.
struct DictationFrame {
    std::function<bool()> isOpen;
    // The model answer file of the open medium.
    std::function<QString()> modelAnswerPath;
    // Opens the model answer editor on that file; none while there is no editor.
    std::function<void(const QString& path)> openEditor;
    // A marker of the position bar is being dragged: the editor does not open.
    std::function<bool()> isDragging;
    // Owns the questions.
    QWidget* owner = nullptr;
};

void RegisterDictationCommands(CommandTable& commands, DictationSession& session,
                               DictationFrame frame);

// The clipboard commands, also used by the model answer editor's keys.
void CopyInput(const DictationSession& session);
void PasteIntoInput(DictationSession& session);
