#pragma once
// Timed sentences (from subtitles) as named ranges, each with its sentence
// answer: "001 Hello, how are you?" and so on, in the order they are heard.

#include "ranges/range_file.h"
#include "sentences/sentence_answers.h"

struct SentenceImport {
    QList<rangelist> ranges;
    QList<SentenceAnswer> answers;
};

// How much of a sentence a range name shows after its number.
inline constexpr qsizetype kNameTextLength = 40;

// "001 " and the start of `text` on one line (cut at kNameTextLength with
// "…"): a name the range file and the text entry dialog both hold.
QString SentenceRangeName(int number, const QString& text);

// One named range and one sentence answer per sentence, numbered from 1.
SentenceImport SentenceImportOf(const QList<SubtitleCue>& sentences);

// The subtitle file beside the medium with its base name: "track.srt", then a
// language's "track.en.srt", then the same for ".vtt" and ".lrc"; empty when
// there is none.
QString ProposedSubtitleFile(const QString& mediaPath);
