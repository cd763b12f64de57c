#pragma once
// What the record pane shows of one medium, read from the record in one go:
// how each sentence stands, the words and letters missed most, and the last
// 30 days.

#include "record/record_reader.h"
#include "record/record_summary.h"

#include <QDate>
#include <QList>

// What the record pane shows of one medium.
struct RecordOverview {
    static constexpr int kWords = 10;
    static constexpr int kConfusions = 10;
    static constexpr int kDays = 30;

    QList<SentenceStanding> sentences; // StandingsOf(attempts), the weakest first
    QList<WordMisses> words;           // the ten most-missed words
    QList<Confusion> confusions;       // the most frequent confusions (expected -> typed), ten
    QList<DayTotals> days;             // DailyTotals(attempts, today, 30)

    // Nothing was ever typed for the medium.
    bool IsEmpty() const { return sentences.isEmpty(); }
};

// Nothing but empty days when the record or the medium is not there.
RecordOverview ReadOverview(const RecordReader& reader, const MediumIdentity& medium, QDate today);
