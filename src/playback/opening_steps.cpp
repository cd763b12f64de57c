/*
 * Compares the opening's stamp, taken once up front, before each step and once more after the
 * last.
 */
#include "playback/opening_steps.h"

#include "playback/media_player.h"

bool OpeningSteps::Run() const {
    const OpeningCount::Stamp opening = m_player.Opening();
    for (const std::function<void()>& step : m_steps) {
        if (!m_player.IsStillOpen(opening)) return false;
        step();
    }
    return m_player.IsStillOpen(opening);
}
