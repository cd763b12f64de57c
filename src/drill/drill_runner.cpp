/*
 * Runs the drill as three phases: playing, pausing for a time, and waiting for a key. RangeEnded
 * advances the plan, stops the player at the range start and enters one of the two pausing phases;
 * the pause timer, EndPauseNow or ReplayNow leads back to playing, and RangeSelected resets from
 * any phase. Repeats that join without a break never leave the playing phase and are only counted,
 * in Looped. A second timer refreshes the status while the drill is on.
 */
#include "drill/drill_runner.h"

#include "playback/media_player.h"

#include <QTimerEvent>

namespace {
constexpr MediaTime kPerMillisecond = kMediaTimePerSecond / 1000;

// Rounds up, so that a timer set from it is not asked to fire before the time is over: 2.1 ms
// gives 3. A negative time gives 0.
int Milliseconds(MediaTime time) {
    return static_cast<int>((std::max<MediaTime>(time, 0) + kPerMillisecond - 1) / kPerMillisecond);
}
} // namespace

DrillRunner::DrillRunner(MediaPlayer& player, RangeController& range, DrillHost& host,
                         QObject* parent)
    : QObject(parent), m_player(player), m_range(range), m_host(host), m_plan(ReadDrillSettings()) {
    // Now() reads this clock, so it runs before a key or a pause can be noted.
    m_clock.start();
}

// A pause under way is dropped and the count starts at 1 again, as the old count may not fit the
// new settings.
void DrillRunner::SetSettings(DrillSettings settings) {
    m_plan.SetSettings(std::move(settings));
    RangeSelected();
}

bool DrillRunner::IsOn() const {
    return m_range.Mode() == PlayMode::Drill && m_player.IsOpen();
}

MediaTime DrillRunner::RangeLength() const {
    return m_range.RangeEnd() - m_range.RangeStart();
}

// Time since construction in units of 100 ns, not a position in the medium. Pause starts and key
// times are both taken from it, so they can be compared.
MediaTime DrillRunner::Now() const {
    return m_clock.nsecsElapsed() / 100;
}

// The pause timer is left running; when it fires, timerEvent finds the end moved by this key and
// starts it again.
void DrillRunner::NoteKey() {
    m_lastKey = Now();
}

void DrillRunner::ApplyRate(double rate) {
    m_player.SetDrillRate(rate);
    m_host.ShowDrillRate(rate);
}

bool DrillRunner::JoinsWithoutBreak() {
    return m_plan.JoinsWithoutBreak(RangeLength());
}

// Only looks ahead: the count moves in Looped or RangeEnded.
double DrillRunner::NextRate() {
    return m_plan.Next(RangeLength()).rate;
}

void DrillRunner::Looped() {
    // Comes first, so that Rate() below is that of the repeat just begun.
    m_plan.Advance(RangeLength());
    // The graph began the repeat at its rate already: set again, it does not seek.
    ApplyRate(m_plan.Rate());
    ShowStatus();
}

void DrillRunner::RangeSelected() {
    m_pauseTimer.stop();
    m_phase = Phase::Playing;
    m_plan.Restart();
    if (!IsOn()) {
        // Leaving drill mode: the speed position's rate and the status bar return.
        if (!m_statusTimer.isActive()) return;
        // A status timer still running is the sign that the drill was on. Once it is stopped,
        // further calls outside the drill return above.
        m_statusTimer.stop();
        if (m_player.IsOpen()) m_player.SetDrillRate(std::nullopt);
        m_host.ShowDrillStatus({});
        m_host.DrillLeft();
        return;
    }
    ApplyRate(m_plan.Rate());
    m_statusTimer.start(RangeController::kTickMs, this);
    ShowStatus();
}

void DrillRunner::RangeEnded() {
    if (!IsOn()) return;
    const DrillPlan::Step step = m_plan.Advance(RangeLength());
    m_moveOnAfterPause = step.moveOn;
    // The range start is ready at the next repeat's rate before the pause
    // begins: the sound follows as soon as it ends.
    m_player.Stop();
    // Done even when the step moves on, because ReplayNow runs this range again without seeking.
    m_player.Graph().SetPositions(m_range.RangeStart(), Positioning::Absolute, m_range.RangeEnd(),
                                  Positioning::Absolute);
    ApplyRate(step.rate);
    // Taken after the stop and the seek, so that their time does not shorten the pause.
    m_pauseStart = Now();
    if (!step.pause) {
        m_phase = Phase::WaitingForKey;
    } else {
        m_phase = Phase::Pausing;
        m_pause = *step.pause;
        m_pauseTimer.start(Milliseconds(m_pause), Qt::PreciseTimer, this);
    }
    ShowStatus();
}

// Ends a timed pause and a wait for a key alike, and does nothing while a repeat plays.
void DrillRunner::EndPauseNow() {
    if (IsPausing()) PauseOver();
}

// Plays the same range even where the plan meant to move on. The count stays as RangeEnded left
// it.
void DrillRunner::ReplayNow() {
    if (!IsPausing()) return;
    m_pauseTimer.stop();
    m_phase = Phase::Playing;
    m_player.Run();
    ShowStatus();
}

void DrillRunner::PauseOver() {
    m_pauseTimer.stop();
    m_phase = Phase::Playing;
    if (!m_moveOnAfterPause) {
        m_player.Run();
        ShowStatus();
        return;
    }
    // Selecting a range or opening a file starts the drill over on it.
    if (!m_host.SelectNextRange()) m_host.OpenNextFile();
}

void DrillRunner::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_statusTimer.timerId()) {
        ShowStatus();
        return;
    }
    if (event->timerId() != m_pauseTimer.timerId()) return;
    // Worked out afresh, as keys may have come since the timer was set. With a held pause of 2 s
    // and a key 1.5 s into it, the end moves to 3.5 s, so the timer firing at 2 s is set again for
    // 1.5 s.
    const MediaTime end =
        PauseEnd(m_pauseStart, m_pause, m_lastKey, m_plan.Settings().holdWhileTyping);
    const MediaTime left = end - Now();
    if (left > kPerMillisecond) {
        m_pauseTimer.start(Milliseconds(left), Qt::PreciseTimer, this);
        return;
    }
    PauseOver();
}

void DrillRunner::ShowStatus() {
    if (!IsOn()) return;
    std::optional<MediaTime> untilNext;
    // A wait for a key has no known end, so no time is shown for it.
    if (m_phase == Phase::Pausing) {
        untilNext =
            PauseEnd(m_pauseStart, m_pause, m_lastKey, m_plan.Settings().holdWhileTyping) - Now();
    }
    m_host.ShowDrillStatus(
        DrillStatusText(m_plan.Repeat(), m_plan.Settings().repeats, m_plan.Rate(), untilNext));
}
