/*
 * Passes events between the player, the range controller and the host. The player's notifications
 * arrive through the private MediaPlayerHost overrides, the tick drives the controller, and the
 * messages become calls on the controller or, for file volume and speed, on the player. At an
 * opening the controller goes first, so the whole medium is the range before the host can set
 * another.
 */
#include "playback/playback.h"

#include "base/messages.h"

#include <QTimerEvent>

// m_controller keeps a reference to m_player, so m_player has to stay declared before it.
Playback::Playback(PlaybackHost& host, AudioOutput output)
    : m_host(host), m_player(*this, output), m_controller(m_player, host) {}

void Playback::StartTick() {
    m_tick.start(RangeController::kTickMs, Qt::PreciseTimer, this);
}

void Playback::MediaOpened() {
    // The host's work may close the medium or open another; the stamp keeps the last step from
    // reaching the wrong one.
    const OpeningCount::Stamp opening = m_player.Opening();
    m_controller.OnMediaOpened();
    m_host.MediaOpened();
    if (m_player.IsStillOpen(opening)) m_controller.OnMediaSettled();
}

void Playback::PlayerStateChanged() {
    ++m_stateChanges;
    const bool running = m_player.IsOpen() && !m_player.IsStopped();
    // Only the change from not running to running counts, so a state change while already playing
    // announces no second pass.
    if (running && !m_wasRunning) emit PassStarted(m_player.RateInForce());
    m_wasRunning = running;
    emit StateChanged();
}

void Playback::MediaEndReached(long eventCode) {
    // Taken before the controller acts: if the count has moved afterwards, PlayerStateChanged has
    // already dealt with the new pass.
    const quint64 before = m_stateChanges;
    m_controller.OnEndReached(eventCode);
    // The graph started the range again by itself.
    if (eventCode == EC_REPEATED && before == m_stateChanges && m_wasRunning)
        emit PassStarted(m_player.RateInForce());
}

bool Playback::event(QEvent* event) {
    if (event->type() == static_cast<QEvent::Type>(WM_APP_MEDIA_EVENT)) {
        m_player.DrainEvents();
        return true;
    }
    return QObject::event(event);
}

void Playback::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_tick.timerId()) m_controller.Tick();
}

bool Playback::HandleMessage(AppMessageEvent& message) {
    switch (message.Message()) {
    case WM_APP_DRAG_PLAY_MARKER:
        m_controller.SeekToFraction(FractionOf(message));
        return true;
    case WM_APP_DRAG_START_MARKER:
        m_controller.SetStartAtFraction(FractionOf(message));
        return true;
    case WM_APP_DROP_END_MARKER:
        m_controller.SetEndAtFraction(FractionOf(message));
        return true;
    case WM_APP_SET_RANGE: {
        const RangeToSet range = RangeToSetOf(message);
        m_controller.SetRange(range.start, range.end);
        return true;
    }
    case WM_APP_SKIP_BACK:
        m_controller.SkipBack();
        return true;
    case WM_APP_SKIP_FORWARD:
        m_controller.SkipForward();
        return true;
    case WM_APP_FILE_VOLUME:
        m_player.SetFileVolumeAttenuation(NumberOf(message));
        return true;
    case WM_APP_SPEED:
        m_player.SetSpeedPosition(NumberOf(message));
        return true;
    case WM_APP_GET_PLAY_MODE:
        message.SetResult(static_cast<LRESULT>(m_controller.Mode()));
        return true;
    default:
        return false;
    }
}
