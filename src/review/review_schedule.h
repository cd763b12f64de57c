#pragma once
// When each sentence comes back: SuperMemo's SM-2, as Woźniak published it in
// 1987. SM-2 has no fitted parameters, so its intervals can be checked by
// hand, and its state (an ease factor, a count of repetitions, an interval)
// reads plainly in an export. The four grades are SM-2's qualities 2 (a
// lapse), 3, 4 and 5:
//
//   passed (hard, good, easy): interval 1 day, then 6, then the last one times the
//                              ease, rounded up; ease += 0.1 - (5-q)(0.08 + (5-q)0.02),
//                              never below 1.3
//   again:                     repetitions start over at 1 day; the ease stays
//
// The schedule is read afresh from the record each time: an attempt is a
// review when it is the sentence's first, or made on or after the day the
// sentence was due. Practice before that day moves nothing, except a lapse:
// a sentence the learner could not type is due again tomorrow.

#include "base/media_time.h"
#include "record/practice_record.h"
#include "review/review_grade.h"

#include <QDate>
#include <QList>

inline constexpr double kFirstEase = 2.5;
inline constexpr double kLeastEase = 1.3;

struct ReviewState {
    int repetitions = 0;
    double ease = kFirstEase;
    int intervalDays = 0;
    QDate lastReviewed;
    QDate due;

    friend bool operator==(const ReviewState&, const ReviewState&) = default;
};

// The state after a review graded `grade` on `day`.
ReviewState Reviewed(const ReviewState& state, ReviewGrade grade, QDate day);

struct SentenceSchedule {
    MediumIdentity medium;
    QString rangeName;
    MediaTime rangeStart = 0;
    MediaTime rangeEnd = 0;
    ReviewState state;
    // The sentence's last attempt, review or not: what the learner last saw.
    Attempt last;
};

// One schedule per sentence (a medium's named range, known by its name and
// place) with at least one finished attempt, in the order each sentence was
// first tried. The model answer, a whole medium, is not scheduled.
QList<SentenceSchedule> SchedulesOf(const QList<Attempt>& attemptsInOrder);

// The sentences due on `today` or before, the longest overdue first; those due
// on the same day take turns by medium, so that a round mixes media.
QList<SentenceSchedule> DueOn(const QList<SentenceSchedule>& schedules, QDate today);

// What knows a sentence again among schedules read at different times, also
// after its medium moved.
QString SentenceKey(const MediumIdentity& medium, const QString& rangeName, MediaTime rangeStart,
                    MediaTime rangeEnd);
inline QString SentenceKey(const SentenceSchedule& schedule) {
    return SentenceKey(schedule.medium, schedule.rangeName, schedule.rangeStart, schedule.rangeEnd);
}
