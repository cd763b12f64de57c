#include "review/review_schedule.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFirstIntervalDays = 1;
constexpr int kSecondIntervalDays = 6;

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

} // namespace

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
        next.ease =
            std::max(kLeastEase, state.ease + 0.1 - shortOfBest * (0.08 + shortOfBest * 0.02));
    }
    next.due = day.addDays(next.intervalDays);
    return next;
}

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
    QHash<QString, qsizetype> places;
    for (const Attempt& attempt : attemptsInOrder) {
        if (attempt.rangeName.isEmpty()) continue;
        const QString key =
            SentenceKey(attempt.medium, attempt.rangeName, attempt.rangeStart, attempt.rangeEnd);
        auto place = places.constFind(key);
        if (place == places.constEnd()) {
            place = places.insert(key, schedules.size());
            schedules.append({.medium = attempt.medium,
                              .rangeName = attempt.rangeName,
                              .rangeStart = attempt.rangeStart,
                              .rangeEnd = attempt.rangeEnd});
            everFinished.append(false);
        }
        SentenceSchedule& schedule = schedules[*place];
        const QDate day = attempt.started.date();
        const ReviewGrade grade = GradeOf(attempt);
        const bool isReview = !schedule.state.due.isValid() || day >= schedule.state.due;
        if (isReview || grade == ReviewGrade::Again)
            schedule.state = Reviewed(schedule.state, grade, day);
        schedule.last = attempt;
        everFinished[*place] = everFinished[*place] || attempt.finished;
    }
    QList<SentenceSchedule> tried;
    tried.reserve(schedules.size());
    for (qsizetype i = 0; i < schedules.size(); ++i) {
        if (everFinished[i]) tried.append(std::move(schedules[i]));
    }
    return tried;
}

QList<SentenceSchedule> DueOn(const QList<SentenceSchedule>& schedules, QDate today) {
    struct Place {
        QDate due;
        int turn = 0; // how many of the same medium and day come before it
        QString medium;
        qsizetype index = 0;
    };
    QList<Place> places;
    QHash<QString, int> turns;
    for (qsizetype i = 0; i < schedules.size(); ++i) {
        const SentenceSchedule& schedule = schedules.at(i);
        if (schedule.state.due > today) continue;
        const QString medium = SentenceKey(schedule.medium, {}, 0, 0);
        const int turn = turns[schedule.state.due.toString(Qt::ISODate) + medium]++;
        places.append({schedule.state.due, turn, medium, i});
    }
    std::ranges::sort(places, [&schedules](const Place& a, const Place& b) {
        if (a.due != b.due) return a.due < b.due;
        if (a.turn != b.turn) return a.turn < b.turn;
        if (a.medium != b.medium) return a.medium < b.medium;
        return schedules.at(a.index).rangeStart < schedules.at(b.index).rangeStart;
    });
    QList<SentenceSchedule> due;
    due.reserve(places.size());
    for (const Place& place : places)
        due.append(schedules.at(place.index));
    return due;
}
