#pragma once
// Timed sentences (from subtitles) as named ranges, each with its sentence
// answer: "001 Hello, how are you?" and so on, in the order they are heard.

#include "ranges/range_list.h"
#include "sentences/subtitle_cue.h"

// How much of a sentence a range name shows after its number.
inline constexpr qsizetype kNameTextLength = 40;

// "001 " and the start of `text` on one line (cut at kNameTextLength with
// "…"): a name the range file and the text entry dialog both hold.
QString SentenceRangeName(int number, const QString& text);

// One named range with its sentence answer per sentence, numbered from `firstNumber`.
QList<NamedRange> SentenceRangesOf(const QList<SubtitleCue>& sentences, int firstNumber = 1);
// The number after the highest that begins a name of `ranges` ("004 …" gives
// 5), so that sentences added after them go on counting; 1 when none does.
int NextSentenceNumber(const QList<rangelist>& ranges);

// The subtitle file beside the medium with its base name: "track.srt", then a
// language's "track.en.srt", then the same for ".vtt" and ".lrc"; empty when
// there is none.
QString ProposedSubtitleFile(const QString& mediaPath);
