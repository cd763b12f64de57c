#include "answers/dictation_commands.h"

#include "answers/dictation_session.h"
#include "base/command_ids.h"
#include "widgets/command_table.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

using namespace Command;

void RegisterDictationCommands(CommandTable& commands, DictationSession& session,
                               std::function<bool()> isOpen) {
    const auto key = [](QKeyCombination k) { return QKeySequence(k); };
    const auto testModeOff = [&session, isOpen] { return isOpen() && !session.IsTestMode(); };
    const CommandSpec specs[] = {
        {kTestMode, QStringLiteral("テストモード切り替え"), key(Qt::CTRL | Qt::Key_T),
         [&session] { session.ToggleTestMode(); },
         [&session, isOpen] { return isOpen() && session.HasModelAnswer(); },
         [&session] { return session.IsTestMode(); }, QStringLiteral("テストモード切り替え")},
        {kEditModelAnswer,
         QStringLiteral("模範解答編集"),
         key(Qt::CTRL | Qt::Key_M),
         {},
         testModeOff,
         {},
         QStringLiteral("模範解答の編集")},
        {kSaveModelAnswer,
         QStringLiteral("模範解答として保存"),
         key(Qt::CTRL | Qt::Key_S),
         {},
         testModeOff},
        {kLoadModelAnswer,
         QStringLiteral("模範解答の読み込み"),
         key(Qt::CTRL | Qt::Key_L),
         {},
         [&session, testModeOff] { return testModeOff() && session.HasModelAnswer(); }},
        // Nothing can be typed until the view's dictation input exists.
        {kCopyInput,
         QStringLiteral("インプットウィンドウのコピー"),
         key(Qt::CTRL | Qt::Key_C),
         {},
         [] { return false; },
         {},
         QStringLiteral("インプットウィンドウのコピー")},
        {kPasteInput,
         QStringLiteral("インプットウィンドウにペースト"),
         key(Qt::CTRL | Qt::Key_V),
         {},
         [isOpen] {
             const QMimeData* offered = QApplication::clipboard()->mimeData();
             return isOpen() && offered && offered->hasText();
         },
         {},
         QStringLiteral("インプットウィンドウにペースト")},
        {kClearInput,
         QStringLiteral("インプットウィンドウのクリア"),
         key(Qt::CTRL | Qt::Key_Delete),
         {}},
        {kHint,
         QStringLiteral("１文字ヒント"),
         key(Qt::CTRL | Qt::Key_H),
         {},
         [&session] { return session.IsTestMode(); }},
    };
    for (const CommandSpec& spec : specs)
        commands.Add(spec);
}
