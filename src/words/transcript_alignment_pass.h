#pragma once
// The whole transcript of a medium aligned to its sound (transcript_alignment.h)
// for the Ctrl+D dialog: on a worker thread of its own at the lowest priority,
// in its turn with the other passes over a whole medium (BackgroundPassTurn),
// reporting how far it has come and stopped at once on request. Lives on the
// user-interface thread.
//
//   Start ──▶ worker: wait for the turn ─▶ load the model ─▶ decode and align
//                 ─▶ (each block) Progressed ─▶ … ─▶ Finished(ok)
//
// Start again or Stop leaves the worker to end by itself, soon: what it
// still sends is dropped, by the pass's generation.

#include "platform/background_workers.h"
#include "words/word_times.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

class TranscriptAlignmentPass : public QObject {
    Q_OBJECT

  public:
    explicit TranscriptAlignmentPass(QObject* parent = nullptr);
    ~TranscriptAlignmentPass() override;

    // Stops a pass under way and aligns `sentences` to the medium at
    // `mediaPath` in blocks of `block`.
    void Start(const QString& mediaPath, const QStringList& sentences, MediaTime block);
    // Returns at once; nothing more of the pass is delivered.
    void Stop();

    bool Running() const { return m_job != nullptr; }
    // How far into the medium the pass under way has come.
    MediaTime Reached() const { return m_reached; }
    // After Finished(true): the words heard of each sentence, empty for one not found.
    const QList<WordTimes>& Sentences() const { return m_sentences; }

  signals:
    void Progressed();
    // ok: the sound could be read; false also when the pass was stopped.
    void Finished(bool ok);

  private:
    struct Job;

    void Progress(quint64 generation, MediaTime reached);
    void Finish(quint64 generation, const std::optional<QList<WordTimes>>& sentences);

    quint64 m_generation = 0;
    MediaTime m_reached = 0;
    QList<WordTimes> m_sentences;
    std::shared_ptr<Job> m_job;
    BackgroundWorkers m_workers;
};
