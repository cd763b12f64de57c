/*
 * Adds the record's two commands to the command table and carries them out. The table's callbacks
 * hold `record` and `sentences` by reference and `frame` by copy, so those two objects must live
 * as long as the commands can be called. Both commands tell of failure in a message box.
 */
#include "record/record_commands.h"

#include "base/command_ids.h"
#include "dialogs/file_chooser.h"
#include "platform/message_box.h"
#include "record/record_export.h"
#include "record/record_part.h"
#include "sentences/sentence_selection.h"
#include "widgets/command_table.h"

#include <QDir>

namespace {

// A generous bound: the writer holds a few attempts at most.
constexpr int kExportWaitForWriterMs = 2000;

// An empty list has two causes, told apart by whether there are any sentences at all.
void DrillWeakSentences(RecordPart& record, const SentenceSelection& sentences,
                        const RecordCommandFrame& frame) {
    const QStringList order = record.WeakSentences();
    if (order.isEmpty()) {
        ShowMessage({.owner = frame.owner,
                     .text = sentences.Sentences().isEmpty()
                                 ? QStringLiteral("文の解答のある範囲がありません。")
                                 : QStringLiteral("苦手な文はありません。どの文も習得済みです。"),
                     .caption = QStringLiteral("苦手な文をドリル")});
        return;
    }
    // The order is handed over before drillFrom selects the first sentence, so the drill already
    // stands when that selection arrives.
    record.StartWeakDrill(order);
    frame.drillFrom(order.first());
}

void ExportRecordToChosenFile(RecordPart& record, const RecordCommandFrame& frame) {
    QWidget* owner = frame.owner;
    const QString csvPath =
        ChooseFile({.purpose = FileChoiceRequest::Purpose::Write,
                    .owner = owner,
                    .caption = QStringLiteral("記録を書き出す"),
                    .start = QDir::home().filePath(QStringLiteral("record.csv")),
                    .filter = QStringLiteral("CSV (*.csv);;すべてのファイル (*)")});
    if (csvPath.isEmpty()) return;
    // What was typed last belongs in the export.
    record.Store().WaitUntilWritten(kExportWaitForWriterMs);
    QString why;
    // ExportRecord fills `why` whenever it returns false, so the box below has a text.
    if (ExportRecord(record.Store().FilePath(), csvPath, &why)) {
        // The callback may be unset, and calling an empty std::function would throw.
        if (frame.showStatus) frame.showStatus(QStringLiteral("記録を書き出しました: ") + csvPath);
        return;
    }
    ShowMessage({.owner = owner,
                 .text = why,
                 .caption = QStringLiteral("記録を書き出す"),
                 .icon = MessageIcon::Error});
}

} // namespace

void RegisterRecordCommands(CommandTable& commands, RecordPart& record,
                            const SentenceSelection& sentences, RecordCommandFrame frame) {
    // Only the drill is given frame.isOpen; the export works from the record's file and needs no
    // open medium.
    commands.Add({Command::kDrillWeakSentences, QStringLiteral("苦手な文をドリル"),
                  QKeySequence(Qt::CTRL | Qt::Key_W),
                  [&record, &sentences, frame] { DrillWeakSentences(record, sentences, frame); },
                  frame.isOpen});
    commands.Add(
        {Command::kExportRecord, QStringLiteral("記録を書き出す..."), {}, [&record, frame] {
             ExportRecordToChosenFile(record, frame);
         }});
}
