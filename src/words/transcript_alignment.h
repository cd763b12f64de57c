#pragma once
// Where each sentence of a whole transcript lies in its medium, from the
// words: the sound is aligned to the transcript's words block by block
// (about a minute each), moving on through the sound and the text together,
// so the sentences' breaks need not match the pauses.
//
//   block [next, next + block) of the sound
//     -> grammar: the next words of the text (more than the block can hold),
//        the path may end after any of them, or before the first
//     -> the words found, less those ending in its last two seconds, which
//        the block's end may have cut or crowded
//     -> next = the end of the last word kept; the text goes on after it
//   after a block where no word is found (music, silence) the next begins
//   two seconds before its end, in case a word begins there; the sound's
//   last block keeps every word. A block's sound is decoded whole, at the
//   lowest priority of the decoder's thread (a minute in about 1.5 s of one
//   core), so a stop is heard between blocks.
//
// A word that the model cannot pronounce (WordAligner::EntryOf) is left out
// of the grammar; a sentence is found when every word of it that could be
// pronounced was heard.

#include "platform/sound_decoder.h"
#include "words/word_aligner.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <span>

// About a minute: long enough that the blocks' ends are few, short enough
// that a block's search stays small.
inline constexpr MediaTime kTranscriptBlock = 60 * kMediaTimePerSecond;

class TranscriptAligner {
  public:
    // True when the work should end: asked before each block.
    using Stopped = std::function<bool()>;

    // `block` must be a few seconds at least.
    TranscriptAligner(WordAligner& aligner, const QStringList& sentences, MediaTime block,
                      Stopped stopped);

    // The medium's speech samples (SoundDecoder::Format::Speech) in order;
    // each block is aligned as soon as the sound has passed its end.
    void Add(const SoundChunk& chunk);
    // The sound ended: what is left of it is aligned.
    void Finish();

    // The words heard of each sentence, in the order of the transcript; empty
    // for a sentence not found (beyond the sound, or not yet aligned).
    QList<WordTimes> Sentences() const;
    // How far into the medium the alignment has come.
    MediaTime Reached() const;
    // Every word that could be pronounced has been found.
    bool Done() const { return m_nextWord >= m_words.size(); }

  private:
    struct Heard {
        MediaTime start = 0;
        MediaTime end = 0;
    };
    struct Word {
        QString text;
        QByteArray name; // in the model's dictionary
        qsizetype sentence = 0;
        Heard heard; // once m_nextWord has passed it
    };

    void AlignBlocks(bool toTheEnd);
    // Aligns [m_next, m_next + count samples); `last`: the sound ends there.
    void AlignBlock(qint64 count, bool last);
    // The words from m_nextWord found in `samples`, which begin at sample `first`.
    std::optional<QList<Heard>> Decode(std::span<const qint16> samples, qint64 first,
                                       qsizetype words);
    MediaTime TimeOf(qint64 sample) const;
    qint64 SampleAt(MediaTime time) const;

    WordAligner& m_aligner;
    const qsizetype m_sentenceCount;
    const qint64 m_blockSamples;
    const Stopped m_stopped;
    QList<Word> m_words;
    qsizetype m_nextWord = 0;
    bool m_started = false;
    MediaTime m_origin = 0; // the time of the medium's first sample
    qint64 m_next = 0;      // the sample where the next block begins
    qint64 m_kept = 0;      // the number of m_samples' first sample
    QList<qint16> m_samples;
};

// The transcript's `sentences` aligned to the medium at `mediaPath` through
// `decoder` (Format::Speech), in blocks of `block`; `progress` is called on
// the decoder's thread with the time reached after each block. Nothing when
// the decoding failed or `decoder` was stopped.
std::optional<QList<WordTimes>>
AlignTranscript(const QString& mediaPath, const QStringList& sentences, WordAligner& aligner,
                SoundDecoder& decoder, MediaTime block,
                const std::function<void(MediaTime reached)>& progress);
