/*
 * Cuts stretches out of a stream of chunks by sample numbers counted from the first chunk.
 * m_samples is a window on the sound that begins at number m_kept, and m_waiting, sorted by start,
 * tells how far its front may move. Add extends the window, then HandOver calls back for the
 * stretches that are complete and trims the front; Finish does so for all that remain.
 */
#include "words/speech_stretches.h"

#include <algorithm>

SpeechStretches::SpeechStretches(QList<Stretch> wanted, Ready ready)
    : m_wanted(std::move(wanted)), m_ready(std::move(ready)) {
    for (qsizetype i = 0; i < m_wanted.size(); ++i)
        m_waiting.append(i);
    std::ranges::sort(m_waiting, [this](qsizetype a, qsizetype b) {
        return m_wanted[a].start < m_wanted[b].start;
    });
}

MediaTime SpeechStretches::TimeOf(qint64 sample) const {
    return m_origin + sample * kMediaTimePerSecond / m_rate;
}

qint64 SpeechStretches::SampleAt(MediaTime time) const {
    // Times before the first sample count as sample 0. At 16 kHz, 0.75 s after the origin is
    // sample 12000.
    return std::max<qint64>((time - m_origin) * m_rate / kMediaTimePerSecond, 0);
}

void SpeechStretches::Add(const SoundChunk& chunk) {
    if (chunk.sample != SoundChunk::Sample::Int16 || chunk.channels != 1 || !chunk.Interleaved() ||
        chunk.frames <= 0 || chunk.rate <= 0 || (m_rate != 0 && chunk.rate != m_rate))
        return;
    if (m_rate == 0) {
        m_rate = chunk.rate;
        // Only the first chunk's time is read; later chunks are taken to follow without a gap.
        m_origin = chunk.start.value_or(0);
    }
    const auto* samples = static_cast<const qint16*>(chunk.planes[0]);
    const qint64 chunkFirst = m_kept + m_samples.size();
    // Nothing before the earliest waiting stretch is kept.
    const qint64 keepFrom =
        m_waiting.isEmpty() ? chunkFirst + chunk.frames : SampleAt(m_wanted[m_waiting[0]].start);
    // With a stretch starting at sample 1500 and chunks of 1000 frames, the first chunk is passed
    // over and the second gives its last 500.
    if (m_samples.isEmpty()) m_kept = std::max(chunkFirst, keepFrom);
    const qint64 skip = std::clamp<qint64>(m_kept - chunkFirst, 0, chunk.frames);
    if (m_samples.isEmpty() && skip == chunk.frames) {
        // m_kept may have run ahead to the stretch's start; it goes back to the number of the next
        // chunk's first frame.
        m_kept = chunkFirst + chunk.frames;
        return;
    }
    const qsizetype at = m_samples.size();
    m_samples.resize(at + chunk.frames - skip);
    std::copy(samples + skip, samples + chunk.frames, m_samples.begin() + at);
    HandOver(false);
}

bool SpeechStretches::Wants(const SoundChunk& chunk) const {
    // The first chunk must reach Add, which sets the rate and origin. While samples are held, the
    // next chunk must join them without a hole.
    if (m_rate == 0 || chunk.rate != m_rate || !m_samples.isEmpty()) return true;
    return !m_waiting.isEmpty() && m_kept + chunk.frames > SampleAt(m_wanted[m_waiting[0]].start);
}

void SpeechStretches::Skip(const SoundChunk& chunk) {
    // Valid only after Wants returned false: m_samples is then empty, so m_kept can move alone.
    m_kept += chunk.frames;
}

void SpeechStretches::Finish() {
    HandOver(true);
}

void SpeechStretches::HandOver(bool all) {
    if (m_rate == 0) {
        // Nothing came: every stretch is empty.
        for (const qsizetype index : std::exchange(m_waiting, {}))
            m_ready(index, {}, m_wanted[index].start);
        return;
    }
    const qint64 endSample = m_kept + m_samples.size();
    for (qsizetype i = 0; i < m_waiting.size();) {
        const Stretch& stretch = m_wanted[m_waiting[i]];
        // By their starts: none after this one has ended yet.
        if (!all && SampleAt(stretch.start) > endSample) break;
        const qint64 last = SampleAt(stretch.end);
        if (!all && last > endSample) {
            // A long stretch may wait while a shorter one that starts later is handed over.
            ++i;
            continue;
        }
        const qint64 first = std::max(SampleAt(stretch.start), m_kept);
        const qint64 to = std::min(last, endSample);
        const std::span<const qint16> samples =
            first < to ? std::span(m_samples.constData() + (first - m_kept), to - first)
                       : std::span<const qint16>();
        // The span is into m_samples, which is trimmed below, so a receiver must copy what it
        // keeps. A stretch that starts past the medium's end gets an empty span.
        m_ready(m_waiting[i], samples, TimeOf(first));
        m_waiting.removeAt(i);
    }
    const qint64 keepFrom =
        m_waiting.isEmpty() ? endSample : SampleAt(m_wanted[m_waiting[0]].start);
    // With 3000 samples held from 0 and the next start at 2500, 2500 are dropped. A start beyond
    // the window empties it, but m_kept stops at endSample.
    const qint64 drop = std::clamp<qint64>(keepFrom - m_kept, 0, m_samples.size());
    if (drop > 0) {
        m_samples.remove(0, drop);
        m_kept += drop;
    }
}
