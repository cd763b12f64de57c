#include "analysis/envelope_builder.h"

#include <cstdlib>

namespace {

constexpr double kFullScale = 32768.0;

} // namespace

EnvelopeBuilder::EnvelopeBuilder(int sampleRate)
    : m_samplesPerBlock(std::max(1, sampleRate * kEnvelopeBlockMs / 1000)) {}

void EnvelopeBuilder::Add(std::span<const qint16> samples, QList<EnvelopeBlock>& blocks) {
    for (const qint16 sample : samples) {
        const int value = sample;
        m_peak = std::max(m_peak, std::abs(value));
        m_sumOfSquares += static_cast<double>(value) * value;
        if (++m_samples == m_samplesPerBlock) CloseBlock(blocks);
    }
}

void EnvelopeBuilder::Finish(QList<EnvelopeBlock>& blocks) {
    if (m_samples > 0) CloseBlock(blocks);
}

void EnvelopeBuilder::CloseBlock(QList<EnvelopeBlock>& blocks) {
    const double rms = std::sqrt(m_sumOfSquares / m_samples);
    blocks.append({LevelOfAmplitude(m_peak / kFullScale), LevelOfAmplitude(rms / kFullScale)});
    m_samples = 0;
    m_peak = 0;
    m_sumOfSquares = 0.0;
}
