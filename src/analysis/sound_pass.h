#pragma once
// The pass over a medium's sound: decoded in the background into its envelope
// (envelope.h), or taken at once from the envelope cache when the medium was
// analysed before. Lives on the user-interface thread; each pass runs on a
// worker thread of its own at the lowest priority (its blocks are made on the
// decoder's streaming thread, at the same priority), one pass at a time in the
// process, and hands its blocks over in chunks every quarter of a second.
//
//   Start ──▶ cache entry? ── yes ──▶ Current() whole; Progressed, Finished(true) queued
//                 │ no
//                 ▼
//   worker: decode ─▶ blocks ─▶ (every 250 ms) Progressed ─▶ … ─▶ Finished(ok) ─▶ cache
//
// Start again or Stop leaves the worker to end by itself, soon: what it
// still sends is dropped, by the pass's generation.
//
// Whoever wants the medium's sound too (the word aligner) gives a SpeechSink
// to Start: when the pass decodes, each chunk goes to it as well, so the
// medium is decoded once.

#include "analysis/envelope.h"
#include "analysis/envelope_cache.h"
#include "platform/background_workers.h"
#include "platform/sound_decoder.h"

#include <QList>
#include <QObject>

#include <memory>

class SoundPass : public QObject {
    Q_OBJECT

  public:
    explicit SoundPass(EnvelopeCache cache = EnvelopeCache(), QObject* parent = nullptr);
    ~SoundPass() override;

    // Stops a pass under way and begins one over the medium at `mediaPath`;
    // `speech`, when given, is ended once whatever happens.
    void Start(const QString& mediaPath, std::shared_ptr<SpeechSink> speech = nullptr);
    // Returns at once; nothing more of the pass is delivered.
    void Stop();

    // As far as the pass has come; complete when it reached the medium's end.
    const Envelope& Current() const { return m_current; }
    // The pass ended before the medium's end: Current() is all there will be.
    bool Failed() const { return m_failed; }

  signals:
    // Blocks were appended to Current().
    void Progressed();
    // The pass ended: ok when it reached the medium's end. Current() holds what
    // it got either way.
    void Finished(bool ok);

  private:
    struct Job;

    void Append(quint64 generation, const QList<EnvelopeBlock>& blocks);
    void Finish(quint64 generation, bool ok);

    EnvelopeCache m_cache;
    quint64 m_generation = 0;
    Envelope m_current;
    bool m_failed = false;
    std::shared_ptr<Job> m_job;
    BackgroundWorkers m_workers;
};
