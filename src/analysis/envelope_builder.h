#pragma once
// Samples in, envelope blocks out: the peak and the RMS of each 10 ms of
// signed 16-bit samples, in the order they come, chunk after chunk.

#include "analysis/envelope.h"

#include <span>

class EnvelopeBuilder {
  public:
    explicit EnvelopeBuilder(int sampleRate);

    // Appends each block that `samples` complete.
    void Add(std::span<const qint16> samples, QList<EnvelopeBlock>& blocks);
    // Appends the last block when samples are left that did not fill one.
    void Finish(QList<EnvelopeBlock>& blocks);

  private:
    void CloseBlock(QList<EnvelopeBlock>& blocks);

    const int m_samplesPerBlock;
    int m_samples = 0;
    int m_peak = 0;
    double m_sumOfSquares = 0.0;
};
