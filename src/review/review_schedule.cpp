/*
 * Replays a learner's attempts into one spaced-repetition state per sentence, and picks from those
 * the ones due on a day. SchedulesOf groups attempts by a Sentence key, turns each start time into
 * a local date through LocalDays and folds the grade in with Reviewed; DueOn then filters and
 * orders a list of such schedules. Attempts must come oldest first, because each is judged against
 * the due day that the ones before it left.
 */
#include "review/review_schedule.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

constexpr int kFirstIntervalDays = 1;
constexpr int kSecondIntervalDays = 6;

// The switch has no default, so a compiler that checks enum switches can point out a grade added
// without a quality.
int QualityOf(ReviewGrade grade) {
    switch (grade) {
    case ReviewGrade::Again:
        return 2;
    case ReviewGrade::Hard:
        return 3;
    case ReviewGrade::Good:
        return 4;
    case ReviewGrade::Easy:
        return 5;
    }
    return 0;
}

// The learner's day of each attempt. Making a local time is slow, and the
// local date cannot change within a quarter of an hour of UTC: every offset
// from UTC, and every change of one, falls on a quarter hour.
class LocalDays {
  public:
    QDate Of(const QDateTime& time) {
        const qint64 ms = time.toMSecsSinceEpoch();
        // Division in C++ rounds towards zero, so times before 1970 are shifted to round down: -1
        // ms belongs to quarter -1, not to quarter 0.
        const qint64 quarter = ms >= 0 ? ms / kQuarterMs : (ms - kQuarterMs + 1) / kQuarterMs;
        auto day = m_days.constFind(quarter);
        if (day == m_days.constEnd())
            day =
                m_days.insert(quarter, QDateTime::fromMSecsSinceEpoch(quarter * kQuarterMs).date());
        return *day;
    }

  private:
    static constexpr qint64 kQuarterMs = 15 * 60 * 1000;
    QHash<qint64, QDate> m_days;
};

// A sentence as SchedulesOf and DueOn tell them apart: its medium by content
// when the medium could be read, else by path, then its name and place.
struct Sentence {
    qint64 sizeBytes = 0;
    QByteArray hash;
    QString path;
    QString rangeName;
    MediaTime rangeStart = 0;
    MediaTime rangeEnd = 0;

    Sentence(const MediumIdentity& medium, QString name, MediaTime start, MediaTime end)
        : sizeBytes(medium.sizeBytes), hash(medium.hash),
          path(medium.hash.isEmpty() ? medium.path : QString()), rangeName(std::move(name)),
          rangeStart(start), rangeEnd(end) {}
    friend bool operator==(const Sentence&, const Sentence&) = default;
};

// Size and end are left out, which is allowed: sentences that differ only there share a hash and
// are told apart by ==.
size_t qHash(const Sentence& sentence, size_t seed = 0) {
    return qHashMulti(seed, sentence.hash, sentence.path, sentence.rangeName, sentence.rangeStart);
}

} // namespace

// Everything is computed from the old `state` and written to `next`, so the interval uses the ease
// from before this review. With 2 repetitions, 6 days and ease 2.5, Good gives 15 days and leaves
// the ease at 2.5.
ReviewState Reviewed(const ReviewState& state, ReviewGrade grade, QDate day) {
    ReviewState next = state;
    next.lastReviewed = day;
    if (grade == ReviewGrade::Again) {
        next.repetitions = 0;
        next.intervalDays = kFirstIntervalDays;
    } else {
        if (state.repetitions == 0) {
            next.intervalDays = kFirstIntervalDays;
        } else if (state.repetitions == 1) {
            next.intervalDays = kSecondIntervalDays;
        } else {
            next.intervalDays = static_cast<int>(std::ceil(state.intervalDays * state.ease));
        }
        ++next.repetitions;
        const int shortOfBest = 5 - QualityOf(grade);
        // Easy adds 0.1, Good changes nothing and Hard takes off 0.14: 0.1 - 2 * (0.08 + 0.04).
        // From 1.4, Hard would give 1.26, so the ease stops at 1.3.
        next.ease =
            std::max(kLeastEase, state.ease + 0.1 - shortOfBest * (0.08 + shortOfBest * 0.02));
    }
    next.due = day.addDays(next.intervalDays);
    return next;
}

// A text form of the identity that Sentence compares, except that a medium known by its path goes
// in without its size.
QString SentenceKey(const MediumIdentity& medium, const QString& rangeName, MediaTime rangeStart,
                    MediaTime rangeEnd) {
    // By its content when it could be read, so that a medium that moved is the same.
    const QString mediumKey = medium.hash.isEmpty()
                                  ? medium.path
                                  : QStringLiteral("%1 %2")
                                        .arg(medium.sizeBytes)
                                        .arg(QString::fromLatin1(medium.hash.toHex()));
    return QStringLiteral("%1\n%2\n%3\n%4").arg(mediumKey, rangeName).arg(rangeStart).arg(rangeEnd);
}

QList<SentenceSchedule> SchedulesOf(const QList<Attempt>& attemptsInOrder) {
    QList<SentenceSchedule> schedules;
    QList<bool> everFinished;
    // Holds indexes into `schedules`, not pointers, because appending may move the elements.
    QHash<Sentence, qsizetype> places;
    LocalDays days;
    for (const Attempt& attempt : attemptsInOrder) {
        if (attempt.rangeName.isEmpty()) continue;
        const Sentence key(attempt.medium, attempt.rangeName, attempt.rangeStart, attempt.rangeEnd);
        auto place = places.constFind(key);
        if (place == places.constEnd()) {
            // The size before the append is the new entry's index. `everFinished` must grow in
            // step, as both lists share that index.
            place = places.insert(key, schedules.size());
            schedules.append({.medium = attempt.medium,
                              .rangeName = attempt.rangeName,
                              .rangeStart = attempt.rangeStart,
                              .rangeEnd = attempt.rangeEnd});
            everFinished.append(false);
        }
        SentenceSchedule& schedule = schedules[*place];
        const QDate day = days.Of(attempt.started);
        const ReviewGrade grade = GradeOf(attempt);
        // A sentence due on the 10th and passed on the 8th keeps its state; failed on the 8th, it
        // is due on the 9th. A pass later that same day then changes nothing, since the 9th has
        // not come.
        const bool isReview = !schedule.state.due.isValid() || day >= schedule.state.due;
        if (isReview || grade == ReviewGrade::Again)
            schedule.state = Reviewed(schedule.state, grade, day);
        schedule.last = attempt;
        everFinished[*place] = everFinished[*place] || attempt.finished;
    }
    QList<SentenceSchedule> tried;
    tried.reserve(schedules.size());
    for (qsizetype i = 0; i < schedules.size(); ++i) {
        // Unfinished attempts have already shaped the state by now; a sentence is dropped only if
        // none of its attempts was finished.
        if (everFinished[i]) tried.append(std::move(schedules[i]));
    }
    return tried;
}

QList<SentenceSchedule> DueOn(const QList<SentenceSchedule>& schedules, QDate today) {
    struct Place {
        QDate due;
        int turn = 0;   // how many of the same medium and day come before it
        int medium = 0; // media numbered in the order they first come
        qsizetype index = 0;
    };
    QList<Place> places;
    QHash<Sentence, int> media;
    QHash<std::pair<int, qint64>, int> turns;
    for (qsizetype i = 0; i < schedules.size(); ++i) {
        const SentenceSchedule& schedule = schedules.at(i);
        if (schedule.state.due > today) continue;
        // A Sentence with an empty range stands for the medium alone, so media match by the same
        // rule of content or path.
        const Sentence mediumKey(schedule.medium, {}, 0, 0);
        auto found = media.constFind(mediumKey);
        if (found == media.constEnd())
            found = media.insert(mediumKey, static_cast<int>(media.size()));
        const int medium = *found;
        // A new entry starts at 0, and the count before the increment is the turn. If medium A has
        // three sentences due on a day and B has one, the turns are 0, 1, 2 and 0, and the order
        // is A, B, A, A.
        const int turn = turns[{medium, schedule.state.due.toJulianDay()}]++;
        places.append({schedule.state.due, turn, medium, i});
    }
    // No two places are equal in all three keys, as a turn is given once per medium and day, so an
    // unstable sort still gives one fixed order.
    std::ranges::sort(places, [](const Place& a, const Place& b) {
        return std::tie(a.due, a.turn, a.medium) < std::tie(b.due, b.turn, b.medium);
    });
    QList<SentenceSchedule> due;
    due.reserve(places.size());
    for (const Place& place : places)
        due.append(schedules.at(place.index));
    return due;
}
