#pragma once
// The sound of a medium as an envelope: one block per 10 ms of the medium,
// each with the peak and the RMS of its samples as a level byte, so an hour
// takes 720 kB. A level byte runs from 0 (-96 dBFS or below) to 255 (0 dBFS)
// in steps of 96/255 dB.

#include "base/media_time.h"

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

inline constexpr int kEnvelopeBlockMs = 10;
inline constexpr MediaTime kEnvelopeBlock = kMediaTimePerSecond / 1000 * kEnvelopeBlockMs;
inline constexpr double kEnvelopeFloorDb = -96.0;

struct EnvelopeBlock {
    quint8 peak = 0;
    quint8 rms = 0;
    friend bool operator==(const EnvelopeBlock&, const EnvelopeBlock&) = default;
};

inline quint8 LevelOfDecibels(double decibels) {
    const double level = (decibels - kEnvelopeFloorDb) * 255.0 / -kEnvelopeFloorDb;
    return static_cast<quint8>(std::clamp(std::lround(level), 0L, 255L));
}

// `amplitude` in full scale (1.0 = 0 dBFS).
inline quint8 LevelOfAmplitude(double amplitude) {
    if (amplitude <= 0.0) return 0;
    return LevelOfDecibels(20.0 * std::log10(amplitude));
}

inline double DecibelsOfLevel(quint8 level) {
    return kEnvelopeFloorDb + level * -kEnvelopeFloorDb / 255.0;
}

struct Envelope {
    QList<EnvelopeBlock> blocks;
    // The pass reached the end of the medium: nothing more will come.
    bool complete = false;

    MediaTime Covered() const { return blocks.size() * kEnvelopeBlock; }
};
