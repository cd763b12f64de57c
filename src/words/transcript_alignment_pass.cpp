/*
 * Runs a transcript's alignment on a worker thread: Start makes a Job shared by the pass and the
 * worker, and the Job reports to Progress and Finish through its WayBack. A Job carries the
 * generation in force when it was made, and Stop raises m_generation, so a late report from an
 * earlier Job no longer matches and is dropped. The worker never touches m_reached or m_sentences
 * itself; the pass's own methods set them.
 */
#include "words/transcript_alignment_pass.h"

#include "platform/low_priority_tasks.h"
#include "platform/way_back.h"
#include "words/transcript_alignment.h"

#include <chrono>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// How often a worker waiting for its turn looks whether it was stopped.
constexpr auto kTurnWait = 20ms;

} // namespace

struct TranscriptAlignmentPass::Job {
    Job(TranscriptAlignmentPass* receiver, quint64 generation, QString path, QStringList sentences,
        MediaTime block)
        : wayBack(receiver), generation(generation), path(std::move(path)),
          sentences(std::move(sentences)), block(block) {}

    void Run();
    // Stops the worker; nothing more of it reaches the pass.
    void Disown() {
        decoder.RequestStop();
        wayBack.LetGo();
    }

  private:
    SoundDecoder decoder{SoundDecoder::Format::Speech};
    WayBack<TranscriptAlignmentPass> wayBack;
    const quint64 generation;
    const QString path;
    const QStringList sentences;
    const MediaTime block;
};

void TranscriptAlignmentPass::Job::Run() {
    // Held until Run returns, so loading the model and decoding both fall within the turn. The
    // wait is cut into short tries because a plain lock could not notice a stop; a Job stopped
    // here ends without reporting Finish.
    std::unique_lock turn(BackgroundPassTurn(), std::defer_lock);
    while (!turn.try_lock_for(kTurnWait)) {
        if (decoder.StopRequested()) return;
    }
    LowerThisThreadsPriority();
    WordAligner aligner;
    const std::optional<QList<WordTimes>> found =
        aligner.Loaded() ? AlignTranscript(path, sentences, aligner, decoder, block,
                                           [this](MediaTime reached) {
                                               // The generation is copied into the callback, which
                                               // then needs nothing of this Job when it runs.
                                               wayBack.Deliver([generation = generation, reached](
                                                                   TranscriptAlignmentPass& pass) {
                                                   pass.Progress(generation, reached);
                                               });
                                           })
                         : std::nullopt;
    wayBack.Deliver([generation = generation, found](TranscriptAlignmentPass& pass) {
        pass.Finish(generation, found);
    });
}

TranscriptAlignmentPass::TranscriptAlignmentPass(QObject* parent) : QObject(parent) {}

TranscriptAlignmentPass::~TranscriptAlignmentPass() {
    Stop();
}

void TranscriptAlignmentPass::Start(const QString& mediaPath, const QStringList& sentences,
                                    MediaTime block) {
    Stop();
    auto job = std::make_shared<Job>(this, m_generation, mediaPath, sentences, block);
    m_job = job;
    // The lambda's own share keeps the Job alive while the worker runs, even after Stop has reset
    // m_job.
    m_workers.Start(QStringLiteral("transcript-alignment"), [job] { job->Run(); });
}

void TranscriptAlignmentPass::Stop() {
    ++m_generation;
    m_reached = 0;
    m_sentences.clear();
    if (m_job) m_job->Disown();
    m_job.reset();
}

void TranscriptAlignmentPass::Progress(quint64 generation, MediaTime reached) {
    if (generation != m_generation) return;
    m_reached = reached;
    emit Progressed();
}

void TranscriptAlignmentPass::Finish(quint64 generation,
                                     const std::optional<QList<WordTimes>>& sentences) {
    if (generation != m_generation) return;
    // Reset before the signal, so a slot of Finished sees Running() false and may call Start at
    // once.
    m_job.reset();
    m_sentences = sentences.value_or(QList<WordTimes>());
    emit Finished(sentences.has_value());
}
