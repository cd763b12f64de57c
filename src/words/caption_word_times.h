#pragma once
// Word times that came with the subtitles: automatic captions carry each
// word's start, and those are taken as they are instead of aligning the
// sentences made of them.

#include "sentences/caption_words.h"
#include "words/medium_alignment.h"
#include "words/word_times.h"

#include <optional>

// The caption words as the learner's words (sentence_words.h), in the order of
// their times: a caption word holding more than one ("well-known") shares its
// time among them by their letters.
WordTimes WordsOfCaptions(const QList<TimedWord>& captionWords);

// The words of `sentence` among `captionWords` (WordsOfCaptions): the first run
// starting within the sentence's range whose words, in any case, are the
// sentence's. Nothing when no such run is there.
std::optional<WordTimes> CaptionWordTimes(const WordTimes& captionWords,
                                          const SentenceToAlign& sentence);
