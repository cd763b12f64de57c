#include "answers/model_answer_commands.h"

#include "answers/dictation_session.h"
#include "answers/model_answer_file.h"
#include "platform/message_box.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool AskYesNo(QWidget* owner, const QString& text, MessageAnswer defaultAnswer) {
    return ShowMessage({.owner = owner,
                        .text = text,
                        .buttons = MessageButtons::YesNo,
                        .defaultAnswer = defaultAnswer}) == MessageAnswer::Yes;
}

} // namespace

bool SaveInputAsModelAnswer(DictationSession& session, const QString& path, bool confirmOverwrite,
                            QWidget* owner) {
    if (!session.IsMediumOpen()) return false;
    if (confirmOverwrite && QFileInfo::exists(path) &&
        !AskYesNo(
            owner,
            QStringLiteral("模範解答ファイルは既に存在しています。\n上書きしてもよろしいですか？"),
            MessageAnswer::No)) {
        return false;
    }
    if (!session.Typed().isEmpty()) {
        // A failed write keeps the new text in memory: test mode uses it.
        session.SetModelAnswer(session.Typed());
        WriteModelAnswerFile(path, session.Typed());
        return true;
    }
    if (!AskYesNo(owner,
                  QStringLiteral("何も入力されていないため、模範解答ファイルを削除します。\n\n"
                                 "よろしいですか？"),
                  MessageAnswer::Yes)) {
        return false;
    }
    session.SetModelAnswer(std::nullopt);
    DeleteModelAnswerFile(path);
    return true;
}

bool PrepareModelAnswerEditor(DictationSession& session, const QString& path) {
    if (session.IsTestMode()) {
        ShowAppMessage(QStringLiteral("テストモード中は模範解答文を編集できません"));
        return false;
    }
    if (!session.HasModelAnswer()) {
        QFile empty(path);
        if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            ShowError(QStringLiteral("ファイル作成失敗\n\n[%1]").arg(path));
            return false;
        }
    }
    session.SetEditorOpen(true);
    return true;
}

void ModelAnswerEditorClosed(DictationSession& session, const QString& path, EditorOutcome outcome,
                             const QString& savedText) {
    session.SetEditorOpen(false);
    switch (outcome) {
    case EditorOutcome::SavedText:
        session.SetModelAnswer(savedText.left(kLongestModelAnswer));
        return;
    case EditorOutcome::SavedEmpty:
        session.SetModelAnswer(std::nullopt);
        DeleteModelAnswerFile(path);
        return;
    case EditorOutcome::Closed:
        if (!session.HasModelAnswer()) DeleteModelAnswerFile(path);
        return;
    }
}
