#pragma once
// Media time as GStreamer counts it: nanoseconds, 100 to each unit of ours.

#include "base/media_time.h"

#include <limits>

// Saturates: a time beyond what nanoseconds can hold (a range start from a
// hand-edited range file) becomes the largest time they can, never a wrapped one.
constexpr qint64 ToNanoseconds(MediaTime time) {
    constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
    constexpr MediaTime kLargestConvertible = kLargest / 100;
    if (time > kLargestConvertible) return kLargest;
    if (time < -kLargestConvertible) return std::numeric_limits<qint64>::min();
    return time * 100;
}

constexpr MediaTime FromNanoseconds(qint64 nanoseconds) {
    return nanoseconds / 100;
}
