/*
 * Gives tests a fixed three-cue SRT text, plus helpers that type into a dictation session and
 * accept the subtitle dialog without a user.
 */
#include "lesson_fixtures.h"

#include "answers/answer_check.h"
#include "answers/dictation_session.h"
#include "sentences/subtitle_import_dlg.h"

const QByteArray kLessonSrt = "1\n00:00:00,500 --> 00:00:01,500\nHi there.\n\n"
                              "2\n00:00:02,000 --> 00:00:03,000\nI am Ken.\n\n"
                              "3\n00:00:03,500 --> 00:00:04,500\nBye.\n";

void TypeLetters(DictationSession& session, const QString& letters) {
    for (const QChar c : letters) {
        // Spaces and punctuation are skipped, so a sentence can be passed as written: "Hi there."
        // sends H, I, T, H, E, R, E.
        if (IsAsciiLetter(c.unicode()))
            session.InputCharacter(c.toUpper().unicode(), KeyCase::Lower);
    }
}

std::optional<SubtitleImport> AcceptAsShown(const SubtitleImportRequest& request) {
    CSubtitleImportDlg dialog(request);
    dialog.accept();
    if (dialog.result() != QDialog::Accepted) return std::nullopt;
    return SubtitleImport{dialog.Sentences().sentences, dialog.Words()};
}
