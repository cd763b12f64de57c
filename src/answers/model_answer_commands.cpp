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
    // Each question waits while playback goes on; a "yes" applies only to the
    // medium it was asked about.
    const OpeningCount::Stamp opening = session.Opening();
    const auto stillOpen = [&] {
        if (session.IsStillOpen(opening)) return true;
        ReportAnswerDropped(path, owner);
        return false;
    };
    if (confirmOverwrite && QFileInfo::exists(path) &&
        !AskYesNo(
            owner,
            QStringLiteral("模範解答ファイルは既に存在しています。\n上書きしてもよろしいですか？"),
            MessageAnswer::No)) {
        return false;
    }
    if (!stillOpen()) return false;
    if (!session.Typed().isEmpty()) {
        // Written first, so that whoever follows the model answer finds the
        // file there; a failed write keeps the new text in memory all the
        // same: test mode uses it.
        WriteModelAnswerFile(path, session.Typed());
        session.SetModelAnswer(session.Typed());
        return true;
    }
    if (!AskYesNo(owner,
                  QStringLiteral("何も入力されていないため、模範解答ファイルを削除します。\n\n"
                                 "よろしいですか？"),
                  MessageAnswer::Yes)) {
        return false;
    }
    if (!stillOpen()) return false;
    session.SetModelAnswer(std::nullopt);
    DeleteModelAnswerFile(path);
    return true;
}

bool PrepareModelAnswerEditor(DictationSession& session, const QString& path) {
    if (session.IsTestMode()) {
        ShowAppMessage(QStringLiteral("テストモード中は模範解答文を編集できません"));
        return false;
    }
    bool madeEmptyFile = false;
    if (!session.HasModelAnswer()) {
        // Never over an existing file: it may hold a model answer that could
        // not be read, or one that appeared after the medium was opened.
        QFile empty(path);
        madeEmptyFile = empty.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        if (!madeEmptyFile && !QFileInfo(path).isFile()) {
            ShowError(QStringLiteral("ファイル作成失敗\n\n[%1]").arg(path));
            return false;
        }
    }
    session.SetEditor(EditorInUse{path, session.Opening(), madeEmptyFile});
    return true;
}

void ModelAnswerEditorClosed(DictationSession& session, EditorOutcome outcome,
                             const QString& savedText) {
    const std::optional<EditorInUse> editor = session.Editor();
    session.SetEditor(std::nullopt);
    if (!editor) return;
    // Playback went on while the editor was open: the file is the editor's
    // own, but the session may hold another medium by now.
    const bool sameMedium = session.IsStillOpen(editor->opening);
    switch (outcome) {
    case EditorOutcome::SavedText:
        if (sameMedium) session.SetModelAnswer(savedText.left(kLongestModelAnswer));
        return;
    case EditorOutcome::SavedEmpty:
        if (sameMedium) session.SetModelAnswer(std::nullopt);
        DeleteModelAnswerFile(editor->path);
        return;
    case EditorOutcome::Closed: {
        // Only the empty file that this editor made, and only while it is still empty.
        const QFileInfo made(editor->path);
        if (editor->madeEmptyFile && made.isFile() && made.size() == 0)
            DeleteModelAnswerFile(editor->path);
        return;
    }
    }
}
