/*
 * Turns a medium's sound into m_current, either from a stored envelope or through a Job whose
 * results come back as calls to Append and Finish. The pass and the worker's closure share the
 * Job, so it lives until both have let go. Every Stop raises m_generation, and a call that carries
 * an older number returns without effect. The speech sink is ended by the cache branch of Start or
 * by Job::Run, with true only after a complete decoding.
 */
#include "analysis/sound_pass.h"

#include "analysis/envelope_builder.h"
#include "platform/file_fingerprint.h"
#include "platform/low_priority_tasks.h"
#include "platform/sound_decoder.h"
#include "platform/way_back.h"

#include <chrono>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// How often a worker hands its new blocks over: often enough for a waveform
// that grows as it is drawn, seldom enough to cost the user-interface thread
// nothing.
constexpr auto kHandOverEvery = 250ms;
// How often a worker waiting for its turn looks whether it was stopped.
constexpr auto kTurnWait = 20ms;

} // namespace

struct SoundPass::Job {
    Job(SoundPass* receiver, quint64 generation, QString path, std::optional<QString> key,
        EnvelopeCache cache, std::shared_ptr<SpeechSink> speech)
        : wayBack(receiver), generation(generation), path(std::move(path)), key(std::move(key)),
          cache(std::move(cache)), speech(std::move(speech)) {}

    // Ending the sink here rather than in Decode covers Decode's early returns too.
    void Run() {
        const bool complete = Decode();
        if (speech) speech->End(complete);
    }
    // Stops the worker; nothing more of it reaches the pass.
    void Disown() {
        decoder.RequestStop();
        wayBack.LetGo();
    }

  private:
    void HandOver(QList<EnvelopeBlock>& pending) {
        if (pending.isEmpty()) return;
        // Copied before the exchange below empties pending. Without a key nothing is saved, so no
        // copy is kept.
        if (key) whole.blocks += pending;
        wayBack.Deliver([generation = generation, blocks = std::exchange(pending, {})](
                            SoundPass& pass) { pass.Append(generation, blocks); });
    }

    SoundDecoder decoder;
    WayBack<SoundPass> wayBack;
    const quint64 generation;
    const QString path;
    const std::optional<QString> key;
    const EnvelopeCache cache;
    const std::shared_ptr<SpeechSink> speech;
    Envelope whole; // what goes to the cache

    // True when it reached the medium's end.
    bool Decode();
};

bool SoundPass::Job::Decode() {
    // Held until Decode returns, so the cache is written within the turn as well.
    std::unique_lock turn(BackgroundPassTurn(), std::defer_lock);
    while (!turn.try_lock_for(kTurnWait)) {
        if (decoder.StopRequested()) return false;
    }
    EnvelopeBuilder builder;
    QList<EnvelopeBlock> pending;
    auto lastHandOver = std::chrono::steady_clock::now();
    const SoundDecoding decoding = decoder.Decode(path, [&](const SoundChunk& chunk) {
        builder.Add(chunk, pending);
        if (speech) speech->Add(chunk);
        const auto now = std::chrono::steady_clock::now();
        // Blocks of earlier chunks wait in pending: with chunks at 100, 200 and 300 ms after the
        // last hand-over, the third sends the blocks of all three.
        if (now - lastHandOver < kHandOverEvery) return;
        lastHandOver = now;
        HandOver(pending);
    });
    // Only a stopped pass skips the rest; one that failed still delivers the blocks it got and
    // reports its end.
    if (decoding.end == SoundDecoding::End::Stopped) return false;
    builder.Finish(pending);
    HandOver(pending);
    const bool complete = decoding.end == SoundDecoding::End::Complete;
    if (complete && key) {
        // An entry is saved only when complete, because Start reports a cached envelope as
        // finished with success.
        whole.complete = true;
        cache.Save(*key, whole);
    }
    wayBack.Deliver([generation = generation, complete](SoundPass& pass) {
        pass.Finish(generation, complete);
    });
    return complete;
}

SoundPass::SoundPass(EnvelopeCache cache, QObject* parent)
    : QObject(parent), m_cache(std::move(cache)) {}

SoundPass::~SoundPass() {
    Stop();
}

void SoundPass::Start(const QString& mediaPath, std::shared_ptr<SpeechSink> speech) {
    Stop();
    const std::optional<QString> key = MediumCacheKey(mediaPath);
    if (std::optional<Envelope> cached = key ? m_cache.Load(*key) : std::nullopt) {
        if (speech) speech->End(false);
        m_current = std::move(*cached);
        // Queued so that the signals come after Start has returned; the captured generation drops
        // them if Stop or another Start comes first.
        QMetaObject::invokeMethod(
            this,
            [this, generation = m_generation] {
                if (generation != m_generation) return;
                emit Progressed();
                Finish(generation, true);
            },
            Qt::QueuedConnection);
        return;
    }
    auto job =
        std::make_shared<Job>(this, m_generation, mediaPath, key, m_cache, std::move(speech));
    m_job = job;
    m_workers.Start(QStringLiteral("sound-pass"), [job] { job->Run(); });
}

void SoundPass::Stop() {
    // Raised even without a job, since a queued cache answer may still be waiting.
    ++m_generation;
    m_current = {};
    m_failed = false;
    if (m_job) m_job->Disown();
    m_job.reset();
}

void SoundPass::Append(quint64 generation, const QList<EnvelopeBlock>& blocks) {
    if (generation != m_generation) return;
    m_current.blocks += blocks;
    emit Progressed();
}

void SoundPass::Finish(quint64 generation, bool ok) {
    if (generation != m_generation) return;
    m_current.complete = ok;
    m_failed = !ok;
    m_job.reset();
    emit Finished(ok);
}
