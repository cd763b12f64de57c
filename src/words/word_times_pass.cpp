#include "words/word_times_pass.h"

#include "platform/file_fingerprint.h"
#include "platform/low_priority_tasks.h"
#include "platform/way_back.h"
#include "words/caption_word_times.h"

#include <chrono>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// How often a worker waiting for its turn looks whether it was stopped.
constexpr auto kTurnWait = 20ms;

// What the sound pass is given: the feed ends when it is let go, used or not,
// so the worker never waits for a pass that will not come.
class FeedHandle : public SpeechSink {
  public:
    explicit FeedHandle(std::shared_ptr<SpeechFeed> feed) : m_feed(std::move(feed)) {}
    ~FeedHandle() override { m_feed->End(false); }
    FeedHandle(const FeedHandle&) = delete;
    FeedHandle& operator=(const FeedHandle&) = delete;

    void Add(const SoundChunk& chunk) override { m_feed->Add(chunk); }
    void End(bool complete) override { m_feed->End(complete); }

  private:
    const std::shared_ptr<SpeechFeed> m_feed;
};

SentenceToAlign ToAlign(const NamedRange& range) {
    return {range.range.start, range.range.end, range.sentence};
}

} // namespace

struct WordTimesPass::Job {
    Job(WordTimesPass* receiver, quint64 generation, QString path, std::optional<QString> key,
        WordTimesCache cache, AlignedSentences known, QList<SentenceToAlign> sentences, bool fed)
        : wayBack(receiver), generation(generation), path(std::move(path)), key(std::move(key)),
          cache(std::move(cache)), known(std::move(known)), sentences(std::move(sentences)),
          feed(fed ? std::make_shared<SpeechFeed>(this->sentences) : nullptr) {}

    void Run();
    // Stops the worker; nothing more of it reaches the pass.
    void Disown() {
        decoder.RequestStop();
        if (feed) feed->Stop();
        wayBack.LetGo();
    }

    // What the sound pass gives its speech samples to, when this worker takes them.
    const std::shared_ptr<SpeechFeed>& Feed() const { return feed; }

  private:
    void Aligned(qsizetype index, WordTimes words);

    SoundDecoder decoder{SoundDecoder::Format::Speech};
    WayBack<WordTimesPass> wayBack;
    const quint64 generation;
    const QString path;
    const std::optional<QString> key;
    const WordTimesCache cache;
    AlignedSentences known; // what goes to the cache, with what this worker finds
    const QList<SentenceToAlign> sentences;
    const std::shared_ptr<SpeechFeed> feed;
};

void WordTimesPass::Job::Aligned(qsizetype index, WordTimes words) {
    AlignedSentence aligned{sentences[index], std::move(words)};
    known.append(aligned);
    wayBack.Deliver([generation = generation, aligned](WordTimesPass& pass) {
        pass.Take(generation, aligned);
    });
}

// Alongside the sound pass, what it hands over; then, in turn with other
// passes, the stretches it did not give, each read alone.
void WordTimesPass::Job::Run() {
    LowerThisThreadsPriority();
    WordAligner aligner;
    const qsizetype before = known.size();
    const auto aligned = [this](qsizetype index, WordTimes words) {
        Aligned(index, std::move(words));
    };
    const QList<qsizetype> fed =
        feed ? AlignFed(*feed, sentences, aligner, aligned) : QList<qsizetype>();
    QList<SentenceToAlign> rest;
    QList<qsizetype> restIndices;
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        if (fed.contains(i)) continue;
        rest.append(sentences[i]);
        restIndices.append(i);
    }
    std::unique_lock turn(BackgroundPassTurn(), std::defer_lock);
    while (!rest.isEmpty() && !turn.try_lock_for(kTurnWait)) {
        if (decoder.StopRequested()) return;
    }
    if (!rest.isEmpty()) {
        AlignMedium(path, rest, aligner, decoder, [&](qsizetype index, WordTimes words) {
            Aligned(restIndices[index], std::move(words));
        });
    }
    // What was found before a stop is kept too.
    if (key && known.size() > before) cache.Save(*key, known);
    wayBack.Deliver([generation = generation](WordTimesPass& pass) { pass.Finish(generation); });
}

WordTimesPass::WordTimesPass(RangeList& ranges, WordTimesCache cache, QObject* parent)
    : QObject(parent), m_ranges(ranges), m_cache(std::move(cache)) {
    connect(&m_ranges, &RangeList::Changed, this, [this] {
        if (m_key) AlignMissing(false);
    });
}

WordTimesPass::~WordTimesPass() {
    Stop();
}

std::shared_ptr<SpeechSink> WordTimesPass::Start(const QString& mediaPath) {
    Stop();
    m_mediaPath = mediaPath;
    m_key = MediumCacheKey(mediaPath);
    if (!m_key) return nullptr;
    m_known = m_cache.Load(*m_key);
    AlignMissing(true);
    return m_job ? std::make_shared<FeedHandle>(m_job->Feed()) : nullptr;
}

void WordTimesPass::Stop() {
    ++m_generation;
    m_key.reset();
    m_known.clear();
    m_captionWords.clear();
    m_aligning.clear();
    if (m_job) m_job->Disown();
    m_job.reset();
}

void WordTimesPass::OfferCaptionWords(const QList<TimedWord>& words) {
    if (m_key) m_captionWords = WordsOfCaptions(words);
}

std::optional<WordTimes> WordTimesPass::TimesOf(const NamedRange& range) const {
    if (range.sentence.isEmpty()) return std::nullopt;
    return FindWords(m_known, ToAlign(range));
}

// Sentences of ranges that are gone or changed are forgotten; those without
// words take them from the captions, or go to a worker, unless the one under
// way has them all.
void WordTimesPass::AlignMissing(bool fed) {
    AlignedSentences kept;
    QList<SentenceToAlign> missing;
    bool captioned = false;
    const QList<rangelist> rows = m_ranges.Rows();
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QString sentence = m_ranges.SentenceAt(row);
        if (m_ranges.IdAt(row) == RangeList::kNoneId || sentence.isEmpty()) continue;
        const SentenceToAlign wanted{rows[row].start, rows[row].end, sentence};
        if (std::optional<WordTimes> words = FindWords(m_known, wanted)) {
            kept.append({wanted, std::move(*words)});
        } else if (std::optional<WordTimes> captions = CaptionWordTimes(m_captionWords, wanted)) {
            kept.append({wanted, std::move(*captions)});
            captioned = true;
        } else if (!missing.contains(wanted)) {
            missing.append(wanted);
        }
    }
    m_known = std::move(kept);
    if (captioned) {
        m_cache.Save(*m_key, m_known);
        emit Aligned();
    }
    // A worker under way would write the cache without the captions' words.
    const bool underWay =
        !captioned && m_job && std::ranges::all_of(missing, [this](const SentenceToAlign& s) {
            return m_aligning.contains(s);
        });
    if (missing.isEmpty() || underWay) return;
    if (m_job) m_job->Disown();
    ++m_generation;
    m_aligning = missing;
    auto job = std::make_shared<Job>(this, m_generation, m_mediaPath, m_key, m_cache, m_known,
                                     std::move(missing), fed);
    m_job = job;
    m_workers.Start(QStringLiteral("word-alignment"), [job] { job->Run(); });
}

void WordTimesPass::Take(quint64 generation, const AlignedSentence& aligned) {
    if (generation != m_generation) return;
    m_known.append(aligned);
    emit Aligned();
}

void WordTimesPass::Finish(quint64 generation) {
    if (generation != m_generation) return;
    m_job.reset();
    m_aligning.clear();
}
