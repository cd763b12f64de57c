/*
 * Carries the learner's place between the running parts and ResumePoints. OnMediaOpened notes the
 * medium and puts its stored point back, OnPosition follows playback, and Note gathers a new
 * point, called by the draft timer or by Keep. Keep then forgets the medium, so it must run before
 * the next one opens.
 */
#include "drill/resume_keeper.h"

#include "answers/dictation_session.h"
#include "platform/settings_store.h"
#include "playback/media_player.h"
#include "playback/range_controller.h"
#include "ranges/range_list.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcResume, "talvane.resume", QtWarningMsg)
}

ResumeKeeper::ResumeKeeper(QString storePath, MediaPlayer& player, RangeController& range,
                           RangeList& ranges, DictationSession& dictation)
    : m_points(std::move(storePath)), m_player(player), m_range(range), m_ranges(ranges),
      m_dictation(dictation) {
    // Kept a moment after the first key, not after the last: typing on and on
    // still reaches the disk every moment.
    m_draftTimer.setSingleShot(true);
    m_draftTimer.setInterval(kDraftDelayMs);
    m_draftTimer.callOnTimeout([this] { Note(); });
    // The timer is the connection's context: once it is destroyed with the keeper, Qt no longer
    // calls this lambda.
    QObject::connect(&m_dictation, &DictationSession::InputChanged, &m_draftTimer, [this] {
        if (!m_draftTimer.isActive()) m_draftTimer.start();
    });
}

// Writes only what Note or Keep has handed over; the open medium is not asked again here.
ResumeKeeper::~ResumeKeeper() {
    if (!m_points.Save()) qCWarning(lcResume, "where the media were left could not be written");
}

bool ResumeKeeper::OnMediaOpened() {
    m_mediaPath = m_player.MediaPath();
    m_duration = m_player.Duration();
    m_position = 0;
    if (!IsOne(Setting::kResume)) return false;
    const std::optional<ResumePoint> point = m_points.PointFor(m_mediaPath);
    if (!point) return false;
    // A stored name the list no longer has selects nothing, yet the stored bounds below still
    // apply.
    const bool rangeSelected =
        !point->rangeName.isEmpty() && m_ranges.FindRangeByName(point->rangeName);
    if (rangeSelected) m_ranges.SetCurrentRange(point->rangeName);
    // A point kept after a finished drill has both bounds 0 and sets no range.
    if (point->rangeEnd > point->rangeStart) {
        m_range.SetRange(point->rangeStart, point->rangeEnd);
        if (m_duration > 0 && point->position > point->rangeStart &&
            point->position < point->rangeEnd)
            m_range.SeekToFraction(static_cast<double>(point->position) /
                                   static_cast<double>(m_duration));
    }
    if (point->testMode) {
        m_dictation.ResumeTestMode(point->typed);
    } else {
        m_dictation.RestoreInput(point->typed);
    }
    // Speaks of the named range only: false even when bounds, position and input were brought
    // back.
    return rangeSelected;
}

// Nothing without an open medium or with resuming off. A 60 s medium left at 59.2 s in a range
// from 50 s is within the last second, so its position is kept as 50 s.
std::optional<ResumePoint> ResumeKeeper::PointNow() const {
    if (m_mediaPath.isEmpty() || !IsOne(Setting::kResume)) return std::nullopt;
    const QString range = m_ranges.CurrentRange();
    ResumePoint point{.rangeName = range == RangeList::NoneName() ? QString() : range,
                      .rangeStart = m_range.RangeStart(),
                      .rangeEnd = m_range.RangeEnd(),
                      .position = m_position,
                      .typed = m_dictation.Typed(),
                      .testMode = m_dictation.IsTestMode()};
    // A medium the drill went through starts again from its beginning; what was typed stays.
    if (m_finished) point = {.typed = point.typed, .testMode = point.testMode};
    // Played to its end, or so near it that nothing would be heard: from the start next time.
    if (m_duration > 0 && m_position >= m_duration - kNothingLeftToHear)
        point.position = point.rangeStart;
    return point;
}

void ResumeKeeper::Note() {
    // This call covers the keys typed so far; the next key starts the delay again.
    m_draftTimer.stop();
    if (const std::optional<ResumePoint> point = PointNow()) m_points.Keep(m_mediaPath, *point);
}

void ResumeKeeper::Keep() {
    // Must come first, as it needs the path and the finished mark cleared below.
    Note();
    m_finished = false;
    m_mediaPath.clear();
}
