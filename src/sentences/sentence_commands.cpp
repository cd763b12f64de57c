/*
 * Makes named ranges out of a subtitle file and writes them back out as subtitles, and edits one
 * sentence answer by hand. An import goes from a path through the subtitle dialog to
 * PutSentenceRanges, which numbers the cues and hands them to the range list; an export goes from
 * the list's rows through cues to the bytes of a file. Another medium may be open by the time a
 * box is answered, so an opening stamp or the range list's file path is noted first and checked
 * afterwards, before any range is changed or file written.
 */
#include "sentences/sentence_commands.h"

#include "base/command_ids.h"
#include "dialogs/file_chooser.h"
#include "dialogs/one_str_dlg.h"
#include "files/sidecar_paths.h"
#include "platform/message_box.h"
#include "platform/utf16_text_file.h"
#include "sentences/sentence_import.h"
#include "sentences/subtitle_export.h"
#include "sentences/subtitle_import_dlg.h"
#include "widgets/command_table.h"

using namespace Command;

namespace {

const QString kImportCaption = QStringLiteral("字幕・台本から範囲を作る");

enum class ImportPlace { Replace, Add, Cancel };

ImportPlace AskImportPlace(QWidget* owner, const QString& caption) {
    const MessageAnswer answer = ShowMessage(
        {.owner = owner,
         .text = QStringLiteral("このファイルにはすでに名前付きの範囲があります。\n\n"
                                "はい: 置き換える（今の範囲と文の解答は .bak として残します）\n"
                                "いいえ: 今の範囲の後に追加する\n"
                                "キャンセル: 何もしない"),
         .caption = caption,
         .buttons = MessageButtons::YesNoCancel,
         .icon = MessageIcon::Question,
         .defaultAnswer = MessageAnswer::Yes});
    if (answer == MessageAnswer::Yes) return ImportPlace::Replace;
    if (answer == MessageAnswer::No) return ImportPlace::Add;
    // Any answer other than Yes or No counts as Cancel, so the caller leaves the ranges as they
    // are.
    return ImportPlace::Cancel;
}

// The named ranges by start, each with its sentence answer or else its name.
QList<SubtitleCue> RangesAsCues(const RangeList& ranges) {
    QList<SubtitleCue> cues;
    const QList<rangelist> rows = ranges.Rows();
    // Row 0 is not taken for a named range in these commands; EditSentenceAnswer refuses it too.
    for (qsizetype row = 1; row < rows.size(); ++row) {
        const rangelist& range = rows[row];
        // Without this test a later row with the none name and no sentence would go out with that
        // name as its subtitle text.
        if (range.name == RangeList::NoneName()) continue;
        const QString sentence = ranges.SentenceAt(row);
        cues.append({range.start, range.end, sentence.isEmpty() ? range.name : sentence});
    }
    return cues;
}

void ExportRangesAsSubtitles(const RangeList& ranges, const SentenceFrame& frame) {
    const QString askedPath = ranges.FilePath();
    const QString proposed = SidecarPath(frame.mediaPath(), u".srt");
    const QString chosen = ChooseFile(
        {.purpose = FileChoiceRequest::Purpose::Write,
         .owner = frame.owner,
         .caption = QStringLiteral("範囲を字幕として書き出す"),
         .start = proposed,
         .filter = QStringLiteral("SRT (*.srt);;WebVTT (*.vtt);;Audacity ラベル (*.txt)")});
    // The path noted before the chooser opened is checked here, so that the ranges of a medium
    // opened meanwhile are not written to a file chosen for the earlier one.
    if (chosen.isEmpty() || !ranges.AnswerApplies(askedPath)) return;
    // The extension of the chosen path decides the format, not the filter picked in the chooser.
    const std::optional<SubtitleExportFormat> format = SubtitleExportFormatOfPath(chosen);
    if (!format) {
        ShowAppMessage(QStringLiteral("書き出すファイルの拡張子は .srt・.vtt・.txt "
                                      "のどれかにしてください。\n\n[%1]")
                           .arg(chosen),
                       frame.owner);
        return;
    }
    const QByteArray bytes = SubtitleFileBytes(RangesAsCues(ranges), *format);
    if (const std::optional<FileFailure> failure = WriteWholeFile(chosen, bytes)) {
        ReportFileFailure(*failure, chosen);
    }
}

} // namespace

void ImportSubtitles(RangeList& ranges, const SentenceFrame& frame, QString subtitlePath) {
    // Both are taken before the first box: the stamp tells later whether the answers still apply,
    // and the path names the medium they were meant for once the frame may have moved on to
    // another.
    const OpeningCount::Stamp opening = frame.opening();
    const QString mediaPath = frame.mediaPath();
    if (subtitlePath.isEmpty()) subtitlePath = ProposedSubtitleFile(mediaPath);
    if (subtitlePath.isEmpty()) {
        subtitlePath = ChooseFile(
            {.owner = frame.owner,
             .caption = QStringLiteral("字幕ファイルの選択"),
             .start = FolderOf(mediaPath),
             .filter = QStringLiteral("字幕ファイル (*.srt *.vtt *.lrc);;すべてのファイル (*)")});
        if (subtitlePath.isEmpty()) return;
        // Checked before the dialog opens, which would otherwise get the earlier medium's path
        // together with the duration of the one now open.
        if (!frame.isStillOpen(opening)) {
            ReportAnswerDropped(mediaPath, frame.owner);
            return;
        }
    }
    const std::optional<SubtitleImport> taken =
        AskSubtitleImport({frame.owner, mediaPath, frame.duration(), subtitlePath});
    if (!taken) return;
    // The words are offered before the replace-or-add question, so they stay offered even if that
    // is cancelled. When the medium has changed they are passed over silently, since
    // PutSentenceRanges reports it just below.
    if (!taken->words.isEmpty() && frame.isStillOpen(opening) && frame.offerWords)
        frame.offerWords(taken->words);
    PutSentenceRanges(ranges, frame, {opening, mediaPath}, taken->sentences, kImportCaption);
}

void PutSentenceRanges(RangeList& ranges, const SentenceFrame& frame, const AskedMedium& asked,
                       const QList<SubtitleCue>& cues, const QString& caption) {
    // Reports the dropped answer itself, so a caller only has to return on false.
    const auto stillOpen = [&] {
        if (frame.isStillOpen(asked.opening)) return true;
        ReportAnswerDropped(asked.mediaPath, frame.owner);
        return false;
    };
    if (!stillOpen()) return;
    bool replace = false;
    if (ranges.NamedRangeCount() > 0) {
        const ImportPlace place = AskImportPlace(frame.owner, caption);
        // Cancel is tested first, so a cancelled box ends without a report; Yes and No need the
        // check again because the medium may have changed while the box was open.
        if (place == ImportPlace::Cancel || !stillOpen()) return;
        replace = place == ImportPlace::Replace;
    }
    // With "001 ..." and "007 ..." in the list, added ranges start at 8; gaps in the numbering are
    // not filled.
    const int firstNumber = replace ? 1 : NextSentenceNumber(ranges.Records());
    ranges.PutRanges(SentenceRangesOf(cues, firstNumber), replace);
}

void EditSentenceAnswer(RangeList& ranges, RangeId id, QWidget* owner) {
    const qsizetype row = ranges.RowOf(id);
    if (row < 1) return;
    const QString askedPath = ranges.FilePath();
    const std::optional<QString> text =
        AskText(owner, QStringLiteral("文の解答の編集: %1").arg(ranges.Rows()[row].name),
                ranges.SentenceAt(row), TextEntryKind::Sentence);
    if (!text || !ranges.AnswerApplies(askedPath)) return;
    // The range is addressed by its id, not by the row found above, which may have shifted while
    // the box was open. A text of spaces alone arrives as an empty one.
    ranges.SetSentence(id, text->trimmed());
}

// The actions copy the frame but hold the range list by reference, so the list must outlive the
// registered commands.
void RegisterSentenceCommands(CommandTable& commands, RangeList& ranges, SentenceFrame frame) {
    const auto isOpen = frame.isOpen;
    commands.Add({kImportSubtitles, QStringLiteral("字幕・台本から範囲を作る..."),
                  QKeySequence(Qt::CTRL | Qt::Key_I),
                  [&ranges, frame] { ImportSubtitles(ranges, frame); }, isOpen});
    commands.Add({kExportSubtitles,
                  QStringLiteral("範囲を字幕として書き出す..."),
                  {},
                  [&ranges, frame] { ExportRangesAsSubtitles(ranges, frame); },
                  [&ranges, isOpen] { return isOpen() && ranges.NamedRangeCount() > 0; }});
}
