#pragma once
// The word times of the open medium's sentences: every named range with a
// sentence answer is aligned (medium_alignment.h) in the background, or taken
// from the cache (word_times_cache.h) when it was aligned before, or from the
// automatic captions it was made of (caption_word_times.h). Lives on the
// user-interface thread; the alignment runs on a worker thread of its own at
// the lowest priority, one medium at a time. Each sentence's words are
// handed over as soon as they are found.
//
//   Start / ranges Changed ──▶ cache, captions ──▶ known
//                                 │ sentences not known
//                                 ▼
//   worker: (at Start) the sound pass's samples ─▶ align each as it comes
//           the others ─▶ each stretch read alone ─▶ align
//           ─▶ Aligned (each) ─▶ … ─▶ cache
//
// At Start the medium's sound is being decoded anyway for its envelope: Start
// returns the SpeechSink to give SoundPass::Start, and what the sound pass
// does not hand over (its envelope was cached, a stretch found the feed full)
// is read afterwards, in turn with other passes (BackgroundPassTurn), only
// the sentences' own stretches.
//
// A change of the ranges that leaves a sentence without words starts the
// worker again over those; Stop (the medium closed) leaves it to end by
// itself, soon: what it still sends is dropped, by the pass's generation.

#include "platform/background_workers.h"
#include "platform/sound_decoder.h"
#include "ranges/range_list.h"
#include "sentences/caption_words.h"
#include "words/word_times_cache.h"

#include <QObject>

#include <memory>

class WordTimesPass : public QObject {
    Q_OBJECT

  public:
    explicit WordTimesPass(RangeList& ranges, WordTimesCache cache = WordTimesCache(),
                           QObject* parent = nullptr);
    ~WordTimesPass() override;

    // The medium at `mediaPath` opened, its ranges loaded: returns what takes
    // the sound pass's speech samples, or nothing when no sentence waits.
    std::shared_ptr<SpeechSink> Start(const QString& mediaPath);
    // The medium closed: nothing more is aligned or delivered.
    void Stop();
    // Words of automatic captions of the open medium, with their own times:
    // the sentences made of them take those times instead of being aligned.
    void OfferCaptionWords(const QList<TimedWord>& words);

    // The words of the named range `range` as it is now; nothing until they are found.
    std::optional<WordTimes> TimesOf(const NamedRange& range) const;
    // No sentence waits for its words.
    bool Idle() const { return !m_job; }

  signals:
    // The words of one more sentence are known.
    void Aligned();

  private:
    struct Job;

    // `fed`: the worker takes the sound pass's samples.
    void AlignMissing(bool fed);
    void Take(quint64 generation, const AlignedSentence& aligned);
    void Finish(quint64 generation);

    RangeList& m_ranges;
    WordTimesCache m_cache;
    QString m_mediaPath;
    std::optional<QString> m_key;
    quint64 m_generation = 0;
    AlignedSentences m_known;
    WordTimes m_captionWords;          // WordsOfCaptions of those offered
    QList<SentenceToAlign> m_aligning; // what the worker under way was given
    std::shared_ptr<Job> m_job;
    BackgroundWorkers m_workers;
};
