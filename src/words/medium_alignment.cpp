/*
 * Gives the word aligner one widened stretch of sound for each sentence. In SpeechFeed, Add mixes
 * a chunk and passes it to m_stretches, which calls back into Ready; Ready queues a copy under
 * m_mutex, and AlignFed takes the copies through Next on another thread. AlignMedium needs no
 * queue: its decoding callback cuts and aligns directly. A stretch's index is its sentence's
 * position, so AlignFed must get the same list that the feed was built from.
 */
#include "words/medium_alignment.h"

#include <algorithm>
#include <type_traits>

namespace {

QList<SpeechStretches::Stretch> StretchesOf(const QList<SentenceToAlign>& sentences) {
    QList<SpeechStretches::Stretch> stretches;
    for (const SentenceToAlign& sentence : sentences)
        stretches.append(StretchOf(sentence));
    return stretches;
}

// The mean of a chunk's channels, 16-bit, into `mono`: one tight loop for
// each kind of sample, run on the decoder's thread for every chunk.
template <typename Sample, int kChannels> void Mix(const SoundChunk& chunk, qint16* out) {
    const auto* in = static_cast<const Sample*>(chunk.planes[0]);
    for (qsizetype frame = 0; frame < chunk.frames; ++frame) {
        if constexpr (std::is_same_v<Sample, qint16>) {
            // The mean of 16-bit samples is one: integers alone.
            int sum = 0;
            for (int channel = 0; channel < kChannels; ++channel)
                sum += in[frame * kChannels + channel];
            out[frame] = qint16(sum / kChannels);
        } else {
            float sum = 0;
            for (int channel = 0; channel < kChannels; ++channel)
                sum += in[frame * kChannels + channel];
            // Float samples may pass full scale, and converting a value out of range to qint16 is
            // undefined, so it is clamped first. Stereo 0.5 and 0.25 give 0.75 * 16383.5, stored
            // as 12287.
            out[frame] = qint16(std::clamp(sum * (32767.0f / kChannels), -32768.0f, 32767.0f));
        }
    }
}

template <typename Sample> void MixAny(const SoundChunk& chunk, qint16* out) {
    const float scale = (std::is_same_v<Sample, float> ? 32767.0f : 1.0f) / float(chunk.channels);
    const qsizetype step = chunk.Interleaved() ? chunk.channels : 1;
    for (qsizetype frame = 0; frame < chunk.frames; ++frame) {
        float sum = 0;
        for (int channel = 0; channel < chunk.channels; ++channel) {
            const auto* in =
                static_cast<const Sample*>(chunk.planes[chunk.Interleaved() ? 0 : channel]);
            // With 6 channels, channel 3 of frame 2 is planes[0][15] when interleaved and
            // planes[3][2] when planar.
            sum += float(in[frame * step + (chunk.Interleaved() ? channel : 0)]);
        }
        out[frame] = qint16(std::clamp(sum * scale, -32768.0f, 32767.0f));
    }
}

template <typename Sample> void MixAs(const SoundChunk& chunk, qint16* out) {
    // One channel has the same layout in either form; planar stereo must go to MixAny, as Mix
    // reads planes[0] alone.
    if (chunk.channels == 1)
        Mix<Sample, 1>(chunk, out);
    else if (chunk.channels == 2 && chunk.Interleaved())
        Mix<Sample, 2>(chunk, out);
    else
        MixAny<Sample>(chunk, out);
}

void MixToMono(const SoundChunk& chunk, QList<qint16>& mono) {
    mono.resize(chunk.frames);
    if (chunk.sample == SoundChunk::Sample::Int16)
        MixAs<qint16>(chunk, mono.data());
    else
        MixAs<float>(chunk, mono.data());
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
        // Stretches of 0–5 s, 12–15 s and 30–33 s make two runs: 12 is within 5 + 10, but 30 is
        // past 15 + 10.
        if (runs.isEmpty() || stretch.start > runs.last().covered.end + kJoinGap) {
            runs.append({{i}, stretch});
            continue;
        }
        runs.last().indices.append(i);
        // A stretch that starts later may end earlier: 0–20 s, then 5–8 s, must still cover 20 s.
        runs.last().covered.end = std::max(runs.last().covered.end, stretch.end);
    }
    return runs;
}

} // namespace

SpeechStretches::Stretch StretchOf(const SentenceToAlign& sentence) {
    // A sentence at 0.5–2 s gets 0–2.75 s. The end may pass the medium's end, where the stretch is
    // cut short.
    return {std::max<MediaTime>(sentence.start - kWidening, 0), sentence.end + kWidening};
}

SpeechFeed::SpeechFeed(const QList<SentenceToAlign>& sentences)
    : m_stretches(StretchesOf(sentences),
                  [this](qsizetype index, std::span<const qint16> samples, MediaTime start) {
                      Ready(index, samples, start);
                  }) {}

void SpeechFeed::Add(const SoundChunk& chunk) {
    if (m_stopped || chunk.channels <= 0) return;
    // Skipped frames are still counted, or later stretches would be cut from the wrong place in
    // the sound.
    if (!m_stretches.Wants(chunk)) {
        m_stretches.Skip(chunk);
        return;
    }
    MixToMono(chunk, m_mono);
    const void* plane = m_mono.constData();
    m_stretches.Add({.sample = SoundChunk::Sample::Int16,
                     .rate = chunk.rate,
                     .channels = 1,
                     .frames = chunk.frames,
                     .planes = std::span(&plane, 1),
                     .start = chunk.start});
}

void SpeechFeed::End(bool complete) {
    if (m_ended) return;
    // Finish queues the last pieces through Ready, which locks m_mutex itself, so it must run
    // outside the lock below. It also comes before m_ended, or Next could find the queue empty and
    // end without those pieces.
    if (complete && !m_stopped) m_stretches.Finish();
    {
        // Under the lock, the change cannot fall between Next's check and its sleep, which would
        // leave the worker waiting.
        const std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
}

void SpeechFeed::Ready(qsizetype index, std::span<const qint16> samples, MediaTime start) {
    const auto bytes = static_cast<qsizetype>(samples.size_bytes());
    {
        const std::lock_guard lock(m_mutex);
        // A dropped stretch's index is missing from what AlignFed returns, so the caller can tell
        // what is left.
        if (m_bytes + bytes > kFeedBytes) return;
        // The span points into m_stretches' buffer, which changes after this call, so the samples
        // are copied. The rate goes along so that the worker need not touch m_stretches.
        m_pieces.push_back(
            {index, QList<qint16>(samples.begin(), samples.end()), m_stretches.Rate(), start});
        m_bytes += bytes;
    }
    m_changed.notify_all();
}

std::optional<SpeechFeed::Piece> SpeechFeed::Next() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopped || m_ended || !m_pieces.empty(); });
    // Stop gives up the pieces still waiting, while after End they are handed out first.
    if (m_stopped || m_pieces.empty()) return std::nullopt;
    Piece piece = std::move(m_pieces.front());
    m_pieces.pop_front();
    // Gives back what Ready added for this piece, making room for later stretches.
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
        const QList<qint16> speech = ToSpeechRate(piece->samples, piece->rate);
        aligned(piece->index, AlignOne(aligner, sentences[piece->index], speech, piece->start));
        done.append(piece->index);
    }
    return done;
}

bool AlignMedium(const QString& mediaPath, const QList<SentenceToAlign>& sentences,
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
                                // `at` counts within this run: with indices {4, 2}, 1 means
                                // sentence 2.
                                const qsizetype index = run.indices[at];
                                aligned(index, AlignOne(aligner, sentences[index], samples, start));
                            });
        const SoundDecoding decoding =
            decoder.DecodeRange(mediaPath, run.covered.start, run.covered.end,
                                [&](const SoundChunk& chunk) { cut.Add(chunk); });
        if (decoding.end == SoundDecoding::End::Stopped) return false;
        // Stretches still waiting, such as one that runs past the medium's end, get what there is.
        // After a failure they are left out, but the next runs are still tried.
        if (decoding.end == SoundDecoding::End::Complete)
            cut.Finish();
        else
            all = false;
    }
    // The callback skips stretches once a stop is requested, even if the decoding then ends as
    // Complete, so this is asked again.
    return all && !decoder.StopRequested();
}
