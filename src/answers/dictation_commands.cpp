/*
 * Ties the dictation's commands to a session and to the main frame's callbacks. Conditions ask the
 * session, the frame or the clipboard each time they are called, so no state is kept here. The
 * lambdas hold the session by reference and the callbacks by copy, so the session must live as
 * long as the commands can be called.
 */
#include "answers/dictation_commands.h"

#include "answers/dictation_session.h"
#include "answers/model_answer_commands.h"
#include "base/command_ids.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "widgets/command_table.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

using namespace Command;

namespace {
// The clipboard's text is refused above this size, its terminating NUL counted.
constexpr qsizetype kLargestPasteBytes = 10000;
} // namespace

// An empty input would replace the clipboard's text with nothing; the copy command's condition
// prevents that, but this function does not check.
void CopyInput(const DictationSession& session) {
    QApplication::clipboard()->setText(session.Typed());
}

void PasteIntoInput(DictationSession& session) {
    // Looked at again although the paste command has a condition: another program may have changed
    // the clipboard since, and other callers may not have asked.
    const QMimeData* offered = QApplication::clipboard()->mimeData();
    if (!offered || !offered->hasText()) return;
    const QString text = offered->text();
    // Two bytes for each UTF-16 unit: 4999 units and the NUL make 10000 bytes and pass, 5000 make
    // 10002 and are refused whole.
    if ((text.size() + 1) * 2 > kLargestPasteBytes) {
        ShowError(QStringLiteral("クリップボードデータのサイズが大きすぎます"));
        return;
    }
    session.PasteText(text);
}

void RegisterDictationCommands(CommandTable& commands, DictationSession& session,
                               DictationFrame frame) {
    const auto key = [](QKeyCombination k) { return QKeySequence(k); };
    const auto isOpen = frame.isOpen;
    // Shared by editing, saving and loading the model answer, which are held back while the input
    // is being checked against an answer.
    const auto testModeOff = [&session, isOpen] { return isOpen() && !session.IsTestMode(); };
    const CommandSpec specs[] = {
        {kTestMode, QStringLiteral("テストモード切り替え"), key(Qt::CTRL | Qt::Key_T),
         [&session] { session.SetTestMode(!session.IsTestMode()); },
         [&session, isOpen] { return isOpen() && session.AnswerInForce().has_value(); },
         [&session] { return session.IsTestMode(); }, QStringLiteral("テストモード切り替え")},
        {kEditModelAnswer,
         QStringLiteral("模範解答編集"),
         key(Qt::CTRL | Qt::Key_M),
         [&session, frame] {
             if (frame.isDragging()) return;
             // Asked for on each run, since the path follows the open medium.
             const QString path = frame.modelAnswerPath();
             if (PrepareModelAnswerEditor(session, path)) frame.openEditor(path);
         },
         [testModeOff, frame] { return testModeOff() && frame.openEditor != nullptr; },
         {},
         QStringLiteral("模範解答の編集")},
        {kSaveModelAnswer, QStringLiteral("模範解答として保存"), key(Qt::CTRL | Qt::Key_S),
         [&session, frame] {
             // The overwrite setting is likewise asked for on each run, not at registration.
             SaveInputAsModelAnswer(session, frame.modelAnswerPath(),
                                    IsNotZero(Setting::kModelOverwrite), frame.owner);
         },
         testModeOff},
        {kLoadModelAnswer, QStringLiteral("模範解答の読み込み"), key(Qt::CTRL | Qt::Key_L),
         [&session] { session.LoadModelAnswerIntoInput(); },
         [&session, testModeOff] { return testModeOff() && session.HasModelAnswer(); }},
        {kCopyInput,
         QStringLiteral("インプットウィンドウのコピー"),
         key(Qt::CTRL | Qt::Key_C),
         [&session] { CopyInput(session); },
         [&session, isOpen] { return isOpen() && !session.Typed().isEmpty(); },
         {},
         QStringLiteral("インプットウィンドウのコピー")},
        {kPasteInput,
         QStringLiteral("インプットウィンドウにペースト"),
         key(Qt::CTRL | Qt::Key_V),
         [&session] { PasteIntoInput(session); },
         [isOpen] {
             const QMimeData* offered = QApplication::clipboard()->mimeData();
             // Only the presence of text counts here; its size is judged on pasting, where a
             // refusal can be shown.
             return isOpen() && offered && offered->hasText();
         },
         {},
         QStringLiteral("インプットウィンドウにペースト")},
        {kClearInput, QStringLiteral("インプットウィンドウのクリア"),
         key(Qt::CTRL | Qt::Key_Delete), [&session] { session.ClearInput(); }},
        {kHint, QStringLiteral("１文字ヒント"), key(Qt::CTRL | Qt::Key_H),
         [&session] { session.GiveHint(); }, [&session] { return session.IsTestMode(); }},
    };
    for (const CommandSpec& spec : specs)
        commands.Add(spec);
}
