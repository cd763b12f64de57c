#include "sentences/sentence_commands.h"

#include "base/command_ids.h"
#include "dialogs/file_chooser.h"
#include "dialogs/one_str_dlg.h"
#include "files/sidecar_paths.h"
#include "platform/message_box.h"
#include "platform/utf16_text_file.h"
#include "ranges/range_list.h"
#include "sentences/sentence_import.h"
#include "sentences/sentence_selection.h"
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
                                "はい: 置き換える（今の範囲ファイルは .prl.bak として残します）\n"
                                "いいえ: 今の範囲の後に追加する\n"
                                "キャンセル: 何もしない"),
         .caption = caption,
         .buttons = MessageButtons::YesNoCancel,
         .icon = MessageIcon::Question,
         .defaultAnswer = MessageAnswer::Yes});
    if (answer == MessageAnswer::Yes) return ImportPlace::Replace;
    if (answer == MessageAnswer::No) return ImportPlace::Add;
    return ImportPlace::Cancel;
}

// The named ranges by start, each with its sentence answer or else its name.
QList<SubtitleCue> RangesAsCues(const SentenceSelection& sentences, const RangeList& ranges) {
    QList<SubtitleCue> cues;
    for (const rangelist& range : ranges.Rows()) {
        if (range.name == RangeList::NoneName()) continue;
        cues.append({range.start, range.end,
                     sentences.Answers().For(range.start, range.end).value_or(range.name)});
    }
    return cues;
}

void ExportRangesAsSubtitles(const SentenceSelection& sentences, const RangeList& ranges,
                             const SentenceFrame& frame) {
    const QString askedPath = ranges.FilePath();
    const QString proposed = SidecarPath(frame.mediaPath(), u".srt");
    const QString chosen = ChooseFile(
        {.purpose = FileChoiceRequest::Purpose::Write,
         .owner = frame.owner,
         .caption = QStringLiteral("範囲を字幕として書き出す"),
         .start = proposed,
         .filter = QStringLiteral("SRT (*.srt);;WebVTT (*.vtt);;Audacity ラベル (*.txt)")});
    if (chosen.isEmpty() || !ranges.AnswerApplies(askedPath)) return;
    const std::optional<SubtitleExportFormat> format = SubtitleExportFormatOfPath(chosen);
    if (!format) {
        ShowAppMessage(QStringLiteral("書き出すファイルの拡張子は .srt・.vtt・.txt "
                                      "のどれかにしてください。\n\n[%1]")
                           .arg(chosen),
                       frame.owner);
        return;
    }
    const QByteArray bytes = SubtitleFileBytes(RangesAsCues(sentences, ranges), *format);
    if (const std::optional<FileFailure> failure = WriteWholeFile(chosen, bytes)) {
        ReportFileFailure(*failure, chosen);
    }
}

} // namespace

void ImportSubtitles(SentenceSelection& sentences, RangeList& ranges, const SentenceFrame& frame,
                     QString subtitlePath) {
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
        if (!frame.isStillOpen(opening)) {
            ReportAnswerDropped(mediaPath, frame.owner);
            return;
        }
    }
    const std::optional<QList<SubtitleCue>> cues =
        AskSubtitleImport({frame.owner, mediaPath, frame.duration(), subtitlePath});
    if (cues)
        PutSentenceRanges(sentences, ranges, frame, {opening, mediaPath}, *cues, kImportCaption);
}

void PutSentenceRanges(SentenceSelection& sentences, RangeList& ranges, const SentenceFrame& frame,
                       const AskedMedium& asked, const QList<SubtitleCue>& cues,
                       const QString& caption) {
    const auto stillOpen = [&] {
        if (frame.isStillOpen(asked.opening)) return true;
        ReportAnswerDropped(asked.mediaPath, frame.owner);
        return false;
    };
    if (!stillOpen()) return;
    bool replace = false;
    if (ranges.NamedRangeCount() > 0) {
        const ImportPlace place = AskImportPlace(frame.owner, caption);
        if (place == ImportPlace::Cancel || !stillOpen()) return;
        replace = place == ImportPlace::Replace;
    }
    sentences.Import(SentenceImportOf(cues), replace);
}

void EditSentenceAnswer(SentenceSelection& sentences, RangeList& ranges, const QString& name,
                        QWidget* owner) {
    const std::optional<rangelist> range = ranges.FindRangeByName(name);
    if (!range) return;
    const QString askedPath = ranges.FilePath();
    const std::optional<QString> text =
        AskText(owner, QStringLiteral("文の解答の編集: %1").arg(name),
                sentences.Answers().For(range->start, range->end).value_or(QString()),
                TextEntryKind::Sentence);
    if (!text || !ranges.AnswerApplies(askedPath)) return;
    sentences.SetSentenceOf(name, *text);
}

void RegisterSentenceCommands(CommandTable& commands, SentenceSelection& sentences,
                              RangeList& ranges, SentenceFrame frame) {
    const auto isOpen = frame.isOpen;
    commands.Add({kImportSubtitles, QStringLiteral("字幕・台本から範囲を作る..."),
                  QKeySequence(Qt::CTRL | Qt::Key_I),
                  [&sentences, &ranges, frame] { ImportSubtitles(sentences, ranges, frame); },
                  isOpen});
    commands.Add(
        {kExportSubtitles,
         QStringLiteral("範囲を字幕として書き出す..."),
         {},
         [&sentences, &ranges, frame] { ExportRangesAsSubtitles(sentences, ranges, frame); },
         [&ranges, isOpen] { return isOpen() && ranges.NamedRangeCount() > 0; }});
}
