#pragma once
// Decoded sound in, envelope blocks out: block n holds the peak and the RMS of
// the sound mixed to mono (the mean of its channels) over [n × 10 ms,
// (n + 1) × 10 ms) of the medium, counted at the stream's own rate. At a rate
// that 100 does not divide, blocks take one frame more or less so that each
// starts at the first frame of its 10 ms.
//
// Chunks are placed by their start times as a perfect stream would have them:
// a gap of more than 40 ms is silence, an overlap of more than 40 ms is
// dropped, and smaller jitter is taken as contiguous.

#include "analysis/envelope.h"
#include "platform/sound_decoder.h"

class EnvelopeBuilder {
  public:
    // Appends each block that `chunk` completes.
    void Add(const SoundChunk& chunk, QList<EnvelopeBlock>& blocks);
    // Appends the last block when frames are left that did not fill one.
    void Finish(QList<EnvelopeBlock>& blocks);

  private:
    void FollowRate(int rate);
    // The first frame of the block after the one being filled.
    qint64 NextBlockStart() const;
    void AddSilence(qint64 frames, QList<EnvelopeBlock>& blocks);
    // Counts frames measured into the block being filled, at most to its end.
    void Advance(qint64 frames, QList<EnvelopeBlock>& blocks);
    void CloseBlock(QList<EnvelopeBlock>& blocks);

    int m_rate = 0;
    qint64 m_frame = 0; // the next frame of the medium, counted from its start at m_rate
    qint64 m_block = 0; // the block being filled
    qint64 m_blockFrames = 0;
    double m_peak = 0.0; // full scale
    double m_sumOfSquares = 0.0;
};
