/*
 * Holds the play range and decides what follows when playback reaches its end. Commands and marker
 * drags change the range fields, then call RangeChanged, which drops an excerpt, shows the range,
 * resets the drill and re-arms the graph's repeat, and after that seek or restart the player. The
 * range end is met either in Tick, by comparing positions, or in OnEndReached, by an event of the
 * graph; both lead to HandleRangeEnd. An excerpt borrows the graph for a while: as long as
 * m_excerptEnd is set, the repeat is disarmed and end handling goes to ExcerptEnded instead.
 */
#include "playback/range_controller.h"

#include "platform/settings_store.h"

#include <algorithm>

RangeController::RangeController(MediaPlayer& player, RangeControllerHost& host)
    : m_player(player), m_host(host) {}

void RangeController::LoadSettings() {
    const int mode = ReadSetting(Setting::kRepType);
    // A stored number outside 0 to 3, say 7, becomes Repeat, so the cast yields only modes that
    // the switches handle. Nothing is armed here; the next ArmRepeat with a medium open takes the
    // mode up.
    m_mode = mode >= 0 && mode <= 3 ? static_cast<PlayMode>(mode) : PlayMode::Repeat;
    // A step of more than 214 seconds once overflowed; keep stored values in that range.
    m_skipStep =
        std::clamp(ReadSetting(Setting::kSkip), kShortestSkipSeconds, kLongestSkipSeconds) *
        kMediaTimePerSecond;
}

void RangeController::SetPlayMode(PlayMode mode) {
    m_mode = mode;
    // Every pass of a drill is the whole range, the first one too: what was
    // stopped or playing half-way begins again at the range start, sought
    // after the drill has set its speed (a rate change seeks where it is).
    const bool fromRangeStart = DrillOn() && m_player.IsOpen();
    const bool wasPlaying = fromRangeStart && !m_player.IsStopped();
    if (wasPlaying) m_player.Stop();
    // Tests m_drill and not DrillOn(), so the drill also hears that its mode was left. It comes
    // before ArmRepeat, which asks the drill for the rate of its next pass.
    if (m_drill) m_drill->RangeSelected();
    ArmRepeat();
    if (!fromRangeStart) return;
    SeekTo(m_rangeStart);
    // A medium that was stopped is only moved to the range start and stays stopped.
    if (wasPlaying) m_player.Run();
}

void RangeController::OnMediaOpened() {
    // The player opens a medium at its start.
    m_lastSeek = 0;
    m_rangeStart = 0;
    m_rangeEnd = m_player.Duration();
    RangeChanged();
}

void RangeController::ArmRepeat() {
    if (!m_player.IsOpen()) return;
    // A drill's next repeat joins at a speed of its own.
    const std::optional<double> rate =
        DrillOn() ? std::optional(m_drill->NextRate()) : std::nullopt;
    // The graph is handed the range start and the rate as they are now, so this has to be called
    // again after a change of the range, the mode, the drill or the excerpt.
    m_player.Graph().SetSeamlessRepeat(IsRepeatArmed(), m_rangeStart, rate);
}

bool RangeController::IsRepeatArmed() {
    // Drill mode without steps loops like Repeat; with steps, the drill is asked each time and may
    // want a break between passes.
    const bool loops = m_mode == PlayMode::Repeat ||
                       (m_mode == PlayMode::Drill && (!m_drill || m_drill->JoinsWithoutBreak()));
    return loops && !m_host.IsDragging() && !m_excerptEnd;
}

void RangeController::RangeChanged() {
    // Both ends of the range must be set before this is called. The excerpt goes first because
    // IsRepeatArmed is false while one is set, and the drill starts over before ArmRepeat reads
    // its next rate.
    ForgetExcerpt();
    m_host.ShowRange(m_rangeStart, m_rangeEnd);
    if (m_drill) m_drill->RangeSelected();
    ArmRepeat();
}

MediaTime RangeController::CurrentPosition() {
    MediaTime current = 0, stop = 0;
    m_player.Graph().GetPositions(current, stop);
    return current;
}

MediaTime RangeController::FractionPosition(double fraction) const {
    // The fraction is of the whole medium, not of the range: 0.25 of a 60 s medium is 15 s,
    // wherever the range lies.
    return static_cast<MediaTime>(static_cast<double>(m_player.Duration()) * fraction);
}

void RangeController::Tick() {
    if (!m_player.IsOpen()) return;
    // A drag has no notification of its own; the tick brings the repeat up to date with it.
    ArmRepeat();
    const MediaTime position = CurrentPosition();
    if (m_excerptEnd) {
        // The end is tested before the flag is updated, so it counts only after an earlier tick
        // saw the position inside. With an excerpt of 5 to 6 s started from 40 s, a stale 40 s
        // does not end it. If no tick falls inside a very short excerpt, the graph's end event
        // still finishes it.
        if (m_excerptReached && position >= *m_excerptEnd) ExcerptEnded();
        m_excerptReached = m_excerptReached || (position >= m_lastSeek && position < *m_excerptEnd);
        return;
    }
    const bool atEnd = position >= m_rangeEnd;
    // The position shown never passes the range end, even when the tick comes a little late.
    m_host.UpdatePosition(atEnd ? m_rangeEnd : position);
    // An armed repeat starts the range again by itself: give it one tick before stepping in.
    const bool repeatUnderWay = IsRepeatArmed() && !m_player.IsStopped() && !m_endSeenOnLastTick;
    m_endSeenOnLastTick = atEnd;
    // With the repeat armed and playing, the first tick at the end only sets the flag; if the next
    // tick is still at the end, the graph did not loop and the rule steps in. Without an armed
    // repeat the first tick acts.
    if (atEnd && !repeatUnderWay) HandleRangeEnd();
}

void RangeController::OnEndReached(long eventCode) {
    if (m_excerptEnd) {
        ExcerptEnded();
        return;
    }
    // The graph has already started the range again.
    if (eventCode == EC_REPEATED && IsRepeatArmed()) {
        if (DrillOn()) {
            // The drill counts the finished loop first, so that the ArmRepeat after it asks for
            // the rate of the pass that follows.
            m_drill->Looped();
            ArmRepeat();
        }
        return;
    }
    // A repeat event that arrives when the repeat is no longer armed, for example because a drag
    // has begun, is treated as an ordinary range end.
    HandleRangeEnd();
}

void RangeController::HandleRangeEnd() {
    switch (m_mode) {
    case PlayMode::OneWay:
        m_player.Stop();
        return;
    case PlayMode::Drill:
        // During a drag the drill is not told of the end; the fall into the repeat branch then
        // just stops the player.
        if (m_drill && !m_host.IsDragging()) {
            m_drill->RangeEnded();
            return;
        }
        [[fallthrough]];
    case PlayMode::Repeat:
        m_player.Stop();
        if (!m_host.IsDragging()) PlayRangeFromStart();
        return;
    case PlayMode::ListOrder:
        if (!m_host.IsEditorOpen() && !m_host.IsDragging()) {
            OpenFrom(m_host.NextFile());
        } else {
            m_player.Stop();
        }
        return;
    }
}

void RangeController::PlayExcerpt(MediaTime start, MediaTime end) {
    if (!m_player.IsOpen() || m_host.IsDragging() || end <= start) return;
    m_player.Stop();
    // Set before ArmRepeat, which sees the excerpt and disarms the loop; otherwise the graph could
    // start the range again in the middle of it.
    m_excerptEnd = end;
    m_excerptReached = false;
    m_player.Graph().SetExcerpt(std::pair(start, end));
    ArmRepeat();
    m_lastSeek = start;
    m_player.Graph().SetPositions(start, Positioning::Absolute, end, Positioning::Absolute);
    m_player.Run();
}

void RangeController::ForgetExcerpt() {
    if (!m_excerptEnd) return;
    m_excerptEnd.reset();
    m_player.Graph().SetExcerpt(std::nullopt);
}

void RangeController::ExcerptEnded() {
    // The excerpt has to be forgotten before ArmRepeat, or the repeat would stay disarmed for the
    // range that plays next.
    ForgetExcerpt();
    ArmRepeat();
    switch (m_mode) {
    case PlayMode::OneWay:
    case PlayMode::ListOrder:
        m_player.Stop();
        return;
    case PlayMode::Repeat:
    case PlayMode::Drill:
        PlayRangeFromStart();
        return;
    }
}

void RangeController::Restart(std::optional<MediaTime> current, std::optional<MediaTime> stop) {
    ForgetExcerpt();
    // An empty time leaves that position of the graph alone, and the 0 passed for it is only a
    // filler. m_lastSeek therefore changes only when there is a real seek.
    if (current) m_lastSeek = *current;
    m_player.Stop();
    m_player.Graph().SetPositions(
        current.value_or(0), current ? Positioning::Absolute : Positioning::None, stop.value_or(0),
        stop ? Positioning::Absolute : Positioning::None);
    m_player.Run();
}

void RangeController::PlayRangeFromStart() {
    if (!m_player.IsStopped()) m_player.Stop();
    PlayFrom(m_rangeStart);
}

void RangeController::ClearRange() {
    if (!m_player.IsOpen()) return;
    m_rangeStart = 0;
    m_rangeEnd = m_player.Duration();
    RangeChanged();
    // Without a current position playback goes on from where it is; only the stop position moves
    // to the end of the medium.
    Restart(std::nullopt, m_rangeEnd);
}

void RangeController::SetStartAtCurrent() {
    if (!m_player.IsOpen() || m_host.IsDragging()) return;
    SetStartAt(CurrentPosition());
}

void RangeController::SetStartAtFraction(double fraction) {
    if (!m_player.IsOpen()) return;
    SetStartAt(FractionPosition(fraction));
}

void RangeController::SetStartAt(MediaTime position) {
    // A start equal to the end would make an empty range and is ignored.
    if (position == m_rangeEnd) return;
    if (position < m_rangeEnd) {
        m_rangeStart = position;
        RangeChanged();
        Restart(m_rangeStart, std::nullopt);
        return;
    }
    // A start set behind the end turns the old end into the start: 10 to 20 s with a start at 25 s
    // becomes 20 to 25 s.
    m_rangeStart = m_rangeEnd;
    m_rangeEnd = position;
    RangeChanged();
    Restart(m_rangeStart, m_rangeEnd);
}

void RangeController::SetEndAtCurrent() {
    if (!m_player.IsOpen() || m_host.IsDragging()) return;
    SetEndAt(CurrentPosition(), true);
}

void RangeController::SetEndAtFraction(double fraction) {
    if (!m_player.IsOpen()) return;
    SetEndAt(FractionPosition(fraction), false);
}

void RangeController::SetEndAt(MediaTime position, bool jumpToStart) {
    if (position == m_rangeStart) return;
    if (position > m_rangeStart) {
        m_rangeEnd = position;
        RangeChanged();
        // The command jumps back to the range start, while a dropped marker lets playback go on
        // from the current position.
        if (jumpToStart) {
            Restart(m_rangeStart, m_rangeEnd);
        } else {
            Restart(std::nullopt, m_rangeEnd);
        }
        return;
    }
    // An end set before the start turns the old start into the end: 10 to 20 s with an end at 6 s
    // becomes 6 to 10 s.
    m_rangeEnd = m_rangeStart;
    m_rangeStart = position;
    RangeChanged();
    Restart(m_rangeStart, m_rangeEnd);
}

void RangeController::ShiftRange() {
    // With the range end already at the end of the medium, the shifted range would be empty.
    // Otherwise 10 to 20 s of a 60 s medium becomes 20 to 60 s.
    if (!m_player.IsOpen() || m_host.IsDragging() || m_rangeEnd == m_player.Duration()) return;
    m_rangeStart = m_rangeEnd;
    m_rangeEnd = m_player.Duration();
    RangeChanged();
    PlayRangeFromStart();
}

void RangeController::EndBack() {
    if (!m_player.IsOpen() || m_host.IsDragging() || m_player.Duration() < kShortestSkippable)
        return;
    m_rangeEnd = std::min(m_rangeEnd + kShortestSkippable, m_player.Duration());
    RangeChanged();
    Restart(std::nullopt, m_rangeEnd);
}

void RangeController::PlayOrStop() {
    if (!m_player.IsOpen() || m_host.IsDragging()) return;
    // In a drill's pause the key belongs to the drill, which decides what follows; the player is
    // left alone here.
    if (m_drill && m_drill->IsPausing()) {
        m_drill->EndPauseNow();
        return;
    }
    if (m_player.IsStopped()) {
        m_player.Run();
    } else {
        m_player.Stop();
    }
}

void RangeController::BackToRangeStart() {
    if (!m_player.IsOpen() || m_host.IsDragging()) return;
    if (m_drill && m_drill->IsPausing()) {
        m_drill->ReplayNow();
        return;
    }
    Restart(m_rangeStart, m_rangeEnd);
}

void RangeController::OpenFrom(const std::optional<QString>& path) {
    if (!path) return;
    // The flag is up only during OpenMedia, so OnMediaSettled acts on it only when reached from
    // within that call.
    m_listStep = true;
    m_player.OpenMedia(*path);
    m_listStep = false;
}

void RangeController::OnMediaSettled() {
    // A step through the list plays the track whole: from the start of the
    // range that the opening leaves, not from where the track was left inside it.
    if (m_listStep && m_player.IsOpen() && m_lastSeek != m_rangeStart) SeekTo(m_rangeStart);
}

bool RangeController::CanChangeFile() {
    return m_player.IsOpen() || m_host.HasOtherFiles();
}

void RangeController::PreviousFile() {
    if (!CanChangeFile() || m_host.IsDragging()) return;
    OpenFrom(m_host.PreviousFile());
}

void RangeController::NextFile() {
    if (!CanChangeFile() || m_host.IsDragging()) return;
    OpenFrom(m_host.NextFile());
}

void RangeController::SeekToFraction(double fraction) {
    if (!m_player.IsOpen()) return;
    Restart(FractionPosition(fraction), m_rangeEnd);
}

void RangeController::SkipBack() {
    if (!CanSkip()) return;
    m_player.Stop();
    MediaTime target = CurrentPosition() - m_skipStep;
    if (target < 0) target = m_player.Duration() - m_skipStep;
    PlayFrom(target);
}

void RangeController::SkipForward() {
    if (!CanSkip()) return;
    m_player.Stop();
    MediaTime target = CurrentPosition() + m_skipStep;
    // Past the range end the skip wraps to the range start: with a 3 s step in a range of 10 to 20
    // s, skipping at 18 s would give 21 s and goes to 10 s.
    if (target >= m_rangeEnd) target = m_rangeStart;
    PlayFrom(target);
}

bool RangeController::CanSkip() const {
    return m_player.IsOpen() && m_player.Duration() >= kShortestSkippable;
}

void RangeController::SeekTo(MediaTime position) {
    ForgetExcerpt();
    m_lastSeek = position;
    // The stop position is set with every seek, so a stop left by an excerpt does not cut the
    // range short.
    m_player.Graph().SetPositions(position, Positioning::Absolute, m_rangeEnd,
                                  Positioning::Absolute);
}

void RangeController::PlayFrom(MediaTime position) {
    SeekTo(position);
    m_player.Run();
}

void RangeController::SetRange(std::optional<MediaTime> start, std::optional<MediaTime> end) {
    if (!m_player.IsOpen() || m_host.IsDragging()) return;
    // Stored ranges come from range files that may have been edited by hand:
    // taken within the medium, no time reaches a seek that it cannot hold.
    const MediaTime duration = std::max<MediaTime>(m_player.Duration(), 0);
    // std::clamp needs a lower bound no greater than the upper one, which the floor of 0 on the
    // duration guarantees. In a 60 s medium a stored time of 75 s becomes 60 s.
    const auto withinMedium = [duration](MediaTime time) {
        return std::clamp<MediaTime>(time, 0, duration);
    };
    const bool wholeMedium = !start && !end;
    m_rangeStart = wholeMedium ? 0 : withinMedium(start.value_or(0));
    m_rangeEnd = wholeMedium ? duration : withinMedium(end.value_or(0));
    RangeChanged();
    PlayRangeFromStart();
}
