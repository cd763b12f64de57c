#pragma once
// Aligning the words of many sentences of a medium, from its speech samples
// (16 kHz mono 16-bit). Two ways to the samples:
//
//   sound pass decoding ─▶ SpeechFeed: mixed to mono, stretches cut, on the
//        streaming thread ─▶ bounded queue ─▶ AlignFed on the word pass's
//        worker: made 16 kHz, aligned
//   the rest ─▶ AlignMedium: each stretch read alone (seek, decode, stop)
//
// The sound pass does only what costs it next to nothing (mixing, copying):
// making 16 kHz samples costs about as much as decoding an MP3, so the
// aligner's worker does it, piece by piece. The feed keeps only the stretches
// waiting to be aligned, up to kFeedBytes: a stretch that finds it full is
// dropped, never waited for, so the envelope is never slowed; the aligner
// reads it alone afterwards.

#include "platform/sound_decoder.h"
#include "words/speech_stretches.h"
#include "words/word_aligner.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

struct SentenceToAlign {
    MediaTime start = 0; // its range in the medium, 100 ns
    MediaTime end = 0;
    QString text;

    friend bool operator==(const SentenceToAlign&, const SentenceToAlign&) = default;
};

// How far past a range's ends its sound is given to the aligner: a range cut
// at a word's edge still holds all of the word.
inline constexpr MediaTime kWidening = kMediaTimePerSecond * 3 / 4;

// The sound a sentence is aligned over.
SpeechStretches::Stretch StretchOf(const SentenceToAlign& sentence);

using AlignedOne = std::function<void(qsizetype index, WordTimes words)>;

// The sound of the sentences' stretches, taken from the sound pass's decoding
// and handed to the aligner's worker.
class SpeechFeed : public SpeechSink {
  public:
    // About 6 minutes of sound at 44.1 kHz waiting for the aligner.
    static constexpr qsizetype kFeedBytes = 32 * 1024 * 1024;

    struct Piece {
        qsizetype index = 0;   // of the sentence
        QList<qint16> samples; // mono, at the medium's rate
        int rate = 0;
        MediaTime start = 0; // of the first sample
    };

    explicit SpeechFeed(const QList<SentenceToAlign>& sentences);

    void Add(const SoundChunk& chunk) override;
    // Only the first call counts.
    void End(bool complete) override;

    // On the aligner's worker: the next stretch, once the sound pass has
    // passed its end; nothing when the pass ended and every stretch was taken,
    // or after Stop.
    std::optional<Piece> Next();
    // From any thread: Next returns nothing, Add does nothing.
    void Stop();

  private:
    void Ready(qsizetype index, std::span<const qint16> samples, MediaTime start);

    SpeechStretches m_stretches; // on the sound pass's threads only, with m_mono
    QList<qint16> m_mono;
    std::atomic<bool> m_stopped = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<bool> m_ended = false; // set under m_mutex
    std::deque<Piece> m_pieces;        // guarded by m_mutex, with what follows
    qsizetype m_bytes = 0;
};

// Aligns what `feed` hands over as it comes, until it ends; calls `aligned`
// with the index of each sentence and its words, and returns those indices.
QList<qsizetype> AlignFed(SpeechFeed& feed, const QList<SentenceToAlign>& sentences,
                          WordAligner& aligner, const AlignedOne& aligned);

// Reads the stretch of each sentence alone with `decoder` (Speech format),
// those closer than kJoinGap in one decoding, and aligns it on this thread,
// calling `aligned` as AlignFed does. True when every sentence was aligned;
// false when a decoding failed or `decoder` was stopped.
bool AlignMedium(const QString& mediaPath, const QList<SentenceToAlign>& sentences,
                 WordAligner& aligner, SoundDecoder& decoder, const AlignedOne& aligned);

// Stretches closer than this are read in one decoding: building a pipeline
// and seeking costs more than decoding a few seconds between them, and
// sentences that cover most of the medium are read in one go.
inline constexpr MediaTime kJoinGap = kMediaTimePerSecond * 10;
