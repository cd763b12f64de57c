#include "analysis/envelope_builder.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// As far as a chunk may lie from where the one before ended and still follow it.
constexpr qint64 kJitterMs = 40;
// Also the lowest rate at which every block holds a frame.
constexpr int kBlocksPerSecond = 1000 / kEnvelopeBlockMs;

// The peak and the sum of squares of a stretch of frames mixed to mono, in
// full scale.
struct Levels {
    double peak = 0.0;
    double sumOfSquares = 0.0;
};

// The sum over the channels of each frame, read in place. kChannels is 0 for
// a count known only at run time; a known count lets the compiler turn the
// loops of Measure into vector instructions.
template <typename Sample, int kChannels> class InterleavedFrames {
  public:
    explicit InterleavedFrames(const SoundChunk& chunk)
        : m_samples(static_cast<const Sample*>(chunk.planes[0])), m_channels(chunk.channels) {}

    int Channels() const { return kChannels ? kChannels : m_channels; }

    float operator()(qsizetype frame) const {
        const Sample* samples = m_samples + frame * Channels();
        float sum = 0.0F;
        for (int channel = 0; channel < Channels(); ++channel)
            sum += static_cast<float>(samples[channel]);
        return sum;
    }

  private:
    const Sample* m_samples;
    int m_channels;
};

template <typename Sample, int kChannels> class PlanarFrames {
  public:
    explicit PlanarFrames(const SoundChunk& chunk) : m_planes(chunk.planes) {}

    int Channels() const { return kChannels ? kChannels : static_cast<int>(m_planes.size()); }

    float operator()(qsizetype frame) const {
        float sum = 0.0F;
        for (int channel = 0; channel < Channels(); ++channel)
            sum += static_cast<float>(static_cast<const Sample*>(m_planes[channel])[frame]);
        return sum;
    }

  private:
    std::span<const void* const> m_planes;
};

// Sums in lanes of single precision, each over an eighth of a block at most,
// so that no lane waits for the addition before it and the lanes fill vector
// registers; a block's total is kept in double precision.
template <typename Frames>
Levels Measure(const Frames& frames, qsizetype from, qsizetype count, double fullScale) {
    constexpr int kLanes = 8;
    std::array<float, kLanes> peaks{};
    std::array<float, kLanes> squares{};
    auto take = [&](int lane, float value) {
        peaks[lane] = std::max(peaks[lane], std::abs(value));
        squares[lane] += value * value;
    };
    const qsizetype end = from + count;
    qsizetype frame = from;
    for (; frame + kLanes <= end; frame += kLanes) {
        for (int lane = 0; lane < kLanes; ++lane)
            take(lane, frames(frame + lane));
    }
    for (; frame < end; ++frame)
        take(0, frames(frame));
    Levels levels;
    for (int lane = 0; lane < kLanes; ++lane) {
        levels.peak = std::max<double>(levels.peak, peaks[lane]);
        levels.sumOfSquares += squares[lane];
    }
    const double scale = 1.0 / (frames.Channels() * fullScale);
    return {levels.peak * scale, levels.sumOfSquares * scale * scale};
}

template <typename Sample>
Levels MeasureSamples(const SoundChunk& chunk, qsizetype from, qsizetype count, double fullScale) {
    if (!chunk.Interleaved()) {
        if (chunk.channels == 2)
            return Measure(PlanarFrames<Sample, 2>(chunk), from, count, fullScale);
        return Measure(PlanarFrames<Sample, 0>(chunk), from, count, fullScale);
    }
    switch (chunk.channels) {
    case 1:
        return Measure(InterleavedFrames<Sample, 1>(chunk), from, count, fullScale);
    case 2:
        return Measure(InterleavedFrames<Sample, 2>(chunk), from, count, fullScale);
    default:
        return Measure(InterleavedFrames<Sample, 0>(chunk), from, count, fullScale);
    }
}

Levels MeasureFrames(const SoundChunk& chunk, qsizetype from, qsizetype count) {
    switch (chunk.sample) {
    case SoundChunk::Sample::Int16:
        return MeasureSamples<qint16>(chunk, from, count, 32768.0);
    case SoundChunk::Sample::Float32:
        return MeasureSamples<float>(chunk, from, count, 1.0);
    }
    return {};
}

// The first frame at `rate` that lies in `block`: the frame at or after
// block × 10 ms.
qint64 FirstFrameOf(qint64 block, int rate) {
    const qint64 scaled = block * rate;
    return scaled / kBlocksPerSecond + (scaled % kBlocksPerSecond != 0);
}

// The frame at `time` at `rate`, to the nearest.
qint64 FrameAt(MediaTime time, int rate) {
    return std::llround(static_cast<double>(time) * rate / kMediaTimePerSecond);
}

} // namespace

void EnvelopeBuilder::Add(const SoundChunk& chunk, QList<EnvelopeBlock>& blocks) {
    const bool planesFit =
        chunk.Interleaved() || chunk.planes.size() == static_cast<std::size_t>(chunk.channels);
    if (chunk.rate < kBlocksPerSecond || chunk.channels <= 0 || chunk.frames <= 0 || !planesFit)
        return;
    FollowRate(chunk.rate);
    qsizetype frame = 0;
    if (chunk.start) {
        const qint64 late = FrameAt(*chunk.start, m_rate) - m_frame;
        const qint64 jitter = m_rate * kJitterMs / 1000;
        if (late > jitter) AddSilence(late, blocks);
        if (late < -jitter) frame = static_cast<qsizetype>(std::min<qint64>(-late, chunk.frames));
    }
    while (frame < chunk.frames) {
        const qsizetype count = static_cast<qsizetype>(
            std::min<qint64>(chunk.frames - frame, NextBlockStart() - m_frame));
        const Levels levels = MeasureFrames(chunk, frame, count);
        m_peak = std::max(m_peak, levels.peak);
        m_sumOfSquares += levels.sumOfSquares;
        frame += count;
        Advance(count, blocks);
    }
}

void EnvelopeBuilder::Finish(QList<EnvelopeBlock>& blocks) {
    if (m_blockFrames > 0) CloseBlock(blocks);
}

// A new rate keeps the time reached and the block being filled.
void EnvelopeBuilder::FollowRate(int rate) {
    if (rate == m_rate) return;
    const qint64 reached =
        m_rate == 0 ? 0 : std::llround(static_cast<double>(m_frame) * rate / m_rate);
    m_rate = rate;
    m_frame = std::clamp(reached, FirstFrameOf(m_block, m_rate), NextBlockStart() - 1);
}

qint64 EnvelopeBuilder::NextBlockStart() const {
    return FirstFrameOf(m_block + 1, m_rate);
}

void EnvelopeBuilder::AddSilence(qint64 frames, QList<EnvelopeBlock>& blocks) {
    while (frames > 0) {
        const qint64 count = std::min(frames, NextBlockStart() - m_frame);
        frames -= count;
        Advance(count, blocks);
    }
}

void EnvelopeBuilder::Advance(qint64 frames, QList<EnvelopeBlock>& blocks) {
    m_blockFrames += frames;
    m_frame += frames;
    if (m_frame == NextBlockStart()) CloseBlock(blocks);
}

void EnvelopeBuilder::CloseBlock(QList<EnvelopeBlock>& blocks) {
    const double rms = std::sqrt(m_sumOfSquares / m_blockFrames);
    blocks.append({LevelOfAmplitude(m_peak), LevelOfAmplitude(rms)});
    ++m_block;
    m_blockFrames = 0;
    m_peak = 0.0;
    m_sumOfSquares = 0.0;
}
