#include "words/medium_alignment.h"

#include <algorithm>

namespace {

QList<SpeechStretches::Stretch> StretchesOf(const QList<SentenceToAlign>& sentences) {
    QList<SpeechStretches::Stretch> stretches;
    for (const SentenceToAlign& sentence : sentences)
        stretches.append(StretchOf(sentence));
    return stretches;
}

WordTimes AlignOne(WordAligner& aligner, const SentenceToAlign& sentence,
                   std::span<const qint16> samples, MediaTime start) {
    return aligner.Align(samples, start, sentence.start, sentence.end, sentence.text);
}

// Sentences whose stretches are read in one decoding, by index, and the
// stretch that covers them.
struct Run {
    QList<qsizetype> indices;
    SpeechStretches::Stretch covered;
};

QList<Run> RunsOf(const QList<SpeechStretches::Stretch>& stretches) {
    QList<qsizetype> order;
    for (qsizetype i = 0; i < stretches.size(); ++i)
        order.append(i);
    std::ranges::sort(
        order, [&](qsizetype a, qsizetype b) { return stretches[a].start < stretches[b].start; });
    QList<Run> runs;
    for (const qsizetype i : order) {
        const SpeechStretches::Stretch& stretch = stretches[i];
        if (runs.isEmpty() || stretch.start > runs.last().covered.end + kJoinGap) {
            runs.append({{i}, stretch});
            continue;
        }
        runs.last().indices.append(i);
        runs.last().covered.end = std::max(runs.last().covered.end, stretch.end);
    }
    return runs;
}

} // namespace

SpeechStretches::Stretch StretchOf(const SentenceToAlign& sentence) {
    return {std::max<MediaTime>(sentence.start - kWidening, 0), sentence.end + kWidening};
}

SpeechFeed::SpeechFeed(const QList<SentenceToAlign>& sentences)
    : m_stretches(StretchesOf(sentences),
                  [this](qsizetype index, std::span<const qint16> samples, MediaTime start) {
                      Ready(index, samples, start);
                  }) {}

void SpeechFeed::Add(const SoundChunk& chunk) {
    if (!m_stopped) m_stretches.Add(chunk);
}

void SpeechFeed::End(bool complete) {
    if (m_ended) return;
    if (complete && !m_stopped) m_stretches.Finish();
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
}

void SpeechFeed::Ready(qsizetype index, std::span<const qint16> samples, MediaTime start) {
    const auto bytes = static_cast<qsizetype>(samples.size_bytes());
    {
        const std::lock_guard lock(m_mutex);
        if (m_bytes + bytes > kFeedBytes) return;
        m_pieces.push_back({index, QList<qint16>(samples.begin(), samples.end()), start});
        m_bytes += bytes;
    }
    m_changed.notify_all();
}

std::optional<SpeechFeed::Piece> SpeechFeed::Next() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopped || m_ended || !m_pieces.empty(); });
    if (m_stopped || m_pieces.empty()) return std::nullopt;
    Piece piece = std::move(m_pieces.front());
    m_pieces.pop_front();
    m_bytes -= piece.samples.size() * qsizetype(sizeof(qint16));
    return piece;
}

void SpeechFeed::Stop() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_pieces.clear();
        m_bytes = 0;
    }
    m_changed.notify_all();
}

QList<qsizetype> AlignFed(SpeechFeed& feed, const QList<SentenceToAlign>& sentences,
                          WordAligner& aligner, const AlignedOne& aligned) {
    QList<qsizetype> done;
    while (std::optional<SpeechFeed::Piece> piece = feed.Next()) {
        aligned(piece->index,
                AlignOne(aligner, sentences[piece->index], piece->samples, piece->start));
        done.append(piece->index);
    }
    return done;
}

bool AlignStretches(const QString& mediaPath, const QList<SentenceToAlign>& sentences,
                    WordAligner& aligner, SoundDecoder& decoder, const AlignedOne& aligned) {
    const QList<SpeechStretches::Stretch> stretches = StretchesOf(sentences);
    bool all = true;
    for (const Run& run : RunsOf(stretches)) {
        QList<SpeechStretches::Stretch> wanted;
        for (const qsizetype i : run.indices)
            wanted.append(stretches[i]);
        SpeechStretches cut(wanted,
                            [&](qsizetype at, std::span<const qint16> samples, MediaTime start) {
                                if (decoder.StopRequested()) return;
                                const qsizetype index = run.indices[at];
                                aligned(index, AlignOne(aligner, sentences[index], samples, start));
                            });
        const SoundDecoding decoding =
            decoder.DecodeRange(mediaPath, run.covered.start, run.covered.end,
                                [&](const SoundChunk& chunk) { cut.Add(chunk); });
        if (decoding.end == SoundDecoding::End::Stopped) return false;
        if (decoding.end == SoundDecoding::End::Complete)
            cut.Finish();
        else
            all = false;
    }
    return all && !decoder.StopRequested();
}
