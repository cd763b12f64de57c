#pragma once
// What the record pane and the weak-sentence drill show of one medium's
// attempts: plain arithmetic over attempts in the order they were made, so
// that the store only fetches rows.

#include "ranges/range_file.h"
#include "record/practice_record.h"

#include <QDate>
#include <QList>

// Right letters among all letters typed, misses included; nothing typed
// counts as 1.
double AccuracyOf(const Attempt& attempt);

// Finished with at most one miss per 50 letters and at most one hint or word
// heard alone.
bool IsCleanAttempt(const Attempt& attempt);

enum class Trend { None, Better, Same, Worse };

struct SentenceStanding {
    QString rangeName;
    MediaTime rangeStart = 0;
    MediaTime rangeEnd = 0;
    int attempts = 0; // finished ones
    double lastAccuracy = 0;
    double bestAccuracy = 0;
    // The last attempt's accuracy against the one before it.
    Trend trend = Trend::None;
    // The last two finished attempts are both clean.
    bool mastered = false;

    friend bool operator==(const SentenceStanding&, const SentenceStanding&) = default;
};

// One standing per sentence (the same name and range) from its finished
// attempts, the weakest first: the lowest last accuracy, then the fewest
// attempts, then by start. Attempts left unfinished are kept in the record but
// stand for nothing here; a sentence with no finished attempt has no standing.
QList<SentenceStanding> StandingsOf(const QList<Attempt>& attemptsInOrder);

struct DayTotals {
    QDate day;
    int letters = 0;
    // Right letters among all typed that day; 1 on a day with nothing typed.
    double accuracy = 1;
    double hintsPer100Letters = 0;

    friend bool operator==(const DayTotals&, const DayTotals&) = default;
};

// The `days` days up to `today`, oldest first, every day present; attempts
// fall on the local day they started.
QList<DayTotals> DailyTotals(const QList<Attempt>& attempts, QDate today, int days = 30);

// The standings of the sentences that are not mastered, the weakest first.
QList<SentenceStanding> NotMastered(const QList<SentenceStanding>& standings);

// The result of an attempt for the status bar: "ミス 2 · ヒント 1 · 12.3 秒",
// with "単語 1 · " before the seconds when words were heard alone.
QString ResultText(const Attempt& attempt);

// The sentences (named ranges with a sentence answer) to drill again, by
// name: those tried and not mastered, the weakest first, then those never
// tried, in the order given. A sentence is known again by its name and range.
QStringList WeakSentenceOrder(const QList<SentenceStanding>& standings,
                              const QList<rangelist>& sentences);
