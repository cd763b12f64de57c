#pragma once
// One pass over a medium's sound that aligns the words of many of its
// sentences: the medium is decoded once, to speech samples, and each sentence
// is aligned as soon as the sound has passed its range widened by kWidening on
// both sides, on the decoder's thread (at low priority, as every decoding).

#include "platform/sound_decoder.h"
#include "words/word_aligner.h"

#include <functional>

struct SentenceToAlign {
    MediaTime start = 0; // its range in the medium, 100 ns
    MediaTime end = 0;
    QString text;

    friend bool operator==(const SentenceToAlign&, const SentenceToAlign&) = default;
};

// How far past a range's ends its sound is given to the aligner: a range cut
// at a word's edge still holds all of the word.
inline constexpr MediaTime kWidening = kMediaTimePerSecond * 3 / 4;

// Calls `aligned` with the index of each sentence and its words, in the
// order they are found; `decoder` makes the Speech format. True when every sentence was aligned,
// false when the decoding failed or `decoder` was stopped.
bool AlignMedium(const QString& mediaPath, const QList<SentenceToAlign>& sentences,
                 WordAligner& aligner, SoundDecoder& decoder,
                 const std::function<void(qsizetype, WordTimes)>& aligned);
