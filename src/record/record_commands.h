#pragma once
// The practice record's commands: "苦手な文をドリル" (Ctrl+W) and
// "記録を書き出す..." of the ファイル menu.

#include <QString>

#include <functional>

class CommandTable;
class QWidget;
class RecordPart;
class SentenceSelection;

struct RecordCommandFrame {
    std::function<bool()> isOpen;
    // Drill mode on the named range `name`.
    std::function<void(const QString& name)> drillFrom;
    // Tells the learner in the status bar what a command did.
    std::function<void(const QString& text)> showStatus;
    QWidget* owner = nullptr;
};

void RegisterRecordCommands(CommandTable& commands, RecordPart& record,
                            const SentenceSelection& sentences, RecordCommandFrame frame);
