#pragma once
// A transcript laid onto the sentences found by their pauses: the text cut
// into sentences, the found sentences joined or cut until there are as many,
// then each sentence given its text in order.
//
// The dialog's way through it:
//
//   SplitTranscript(text, breaks) -> texts
//   FindSentences(...)    -> found
//   texts.size() != found.sentences.size() -> tell by how much; on request
//       found = MatchSentenceCount(found, texts.size(), ...)
//   PairTranscript(found.sentences, texts) -> the sentences with their answers
//
// or, by the words of the transcript aligned to the sound
// (words/transcript_alignment.h):
//
//   SentencesFromWords(texts, heard, ...) -> the sentences with their answers

#include "analysis/pause_finder.h"
#include "analysis/transcript_split.h"
#include "words/word_times.h"

// `found` with `count` sentences, as far as the sound allows: while there
// are more, the two sounds with the shortest pause between them become one;
// while there are fewer, the longest sound that has an inner pause is cut at
// its longest (however short; each piece at least options.shortestSentence
// long). The
// sentences are padded again by `options`, the options `found` was found
// with. A count below 1 changes nothing.
FoundSentences MatchSentenceCount(const FoundSentences& found, qsizetype count,
                                  const Envelope& envelope, const PauseFinderOptions& options);

// `sentences` with the texts in order as their texts: as many as the shorter
// of the two lists has.
QList<SubtitleCue> PairTranscript(const QList<SubtitleCue>& sentences, const QStringList& texts);

// Each of `texts` from just before its first word heard to just after its
// last, padded as the pause finder pads its sounds (never past the middle of
// the gap to the next sentence); a text whose `heard` is empty was not found
// and is left out.
QList<SubtitleCue> SentencesFromWords(const QStringList& texts, const QList<WordTimes>& heard,
                                      const PauseFinderOptions& options, MediaTime mediumLength);
