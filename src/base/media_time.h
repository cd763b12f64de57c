#pragma once
// Media time: every position, duration and range of the program is a signed
// 64-bit count of 100 ns.

#include <QtGlobal>

using MediaTime = qint64;
inline constexpr MediaTime kMediaTimePerSecond = 10'000'000;
