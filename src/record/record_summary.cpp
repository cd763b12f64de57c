/*
 * Turns a medium's attempts into what the learner is shown: a standing per sentence, totals per
 * day, a result line and the drill's order. StandingsOf groups the finished attempts by sentence
 * and sorts them weakest first; NotMastered and WeakSentenceOrder filter such a list and keep its
 * order. The functions hold no state between calls and work on their arguments alone.
 */
#include "record/record_summary.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// Whole blocks count: 49 letters allow no miss, 50 allow one, 120 allow two.
constexpr int kLettersPerAllowedMiss = 50;
constexpr int kAllowedHints = 1;
// Accuracies closer than this are equal, so rounding in the division does not show up as a trend.
constexpr double kSameAccuracy = 1e-9;

// Nothing typed counts as 1.0, which avoids 0 / 0; 45 right and 5 wrong give 0.9.
double Ratio(int right, int wrong) {
    const int typed = right + wrong;
    return typed == 0 ? 1.0 : static_cast<double>(right) / typed;
}

Trend TrendOf(double before, double now) {
    if (now > before + kSameAccuracy) return Trend::Better;
    if (now < before - kSameAccuracy) return Trend::Worse;
    return Trend::Same;
}

using SentenceKey = std::tuple<QString, MediaTime, MediaTime>;

} // namespace

double AccuracyOf(const Attempt& attempt) {
    return Ratio(attempt.letters, attempt.misses);
}

// Multiplying avoids a rounding division: 2 misses need 100 letters, as 2 * 50 <= 99 fails. Hints
// and words played share one allowance, so one of each is too many.
bool IsCleanAttempt(const Attempt& attempt) {
    return attempt.finished && attempt.misses * kLettersPerAllowedMiss <= attempt.letters &&
           attempt.hints + attempt.wordsPlayed <= kAllowedHints;
}

QList<SentenceStanding> StandingsOf(const QList<Attempt>& attemptsInOrder) {
    QList<SentenceStanding> standings;
    // The finished attempts per sentence: whether each was clean.
    QList<QList<bool>> cleanFinishes;
    std::map<SentenceKey, qsizetype> indexOf;
    for (const Attempt& attempt : attemptsInOrder) {
        // A sentence left half typed says nothing of how well it is heard.
        if (!attempt.finished) continue;
        // The range is part of the key: a sentence whose bounds were moved starts a new standing
        // under the same name.
        const SentenceKey key{attempt.rangeName, attempt.rangeStart, attempt.rangeEnd};
        // For a new key, standings.size() is the index that the append below fills; a known key
        // keeps its stored index.
        const auto [found, isNew] = indexOf.try_emplace(key, standings.size());
        const qsizetype index = found->second;
        if (isNew) {
            standings.append({attempt.rangeName, attempt.rangeStart, attempt.rangeEnd});
            cleanFinishes.append(QList<bool>());
        }
        SentenceStanding& standing = standings[index];
        const double accuracy = AccuracyOf(attempt);
        // Must come before lastAccuracy is overwritten. Accuracies 0.90, 0.95, 0.93 end with best
        // 0.95, last 0.93 and trend Worse.
        if (standing.attempts > 0) standing.trend = TrendOf(standing.lastAccuracy, accuracy);
        standing.bestAccuracy =
            standing.attempts == 0 ? accuracy : std::max(standing.bestAccuracy, accuracy);
        standing.lastAccuracy = accuracy;
        ++standing.attempts;
        cleanFinishes[index].append(IsCleanAttempt(attempt));
    }
    // Mastered takes two clean finishes in a row at the end: clean, unclean, clean is not enough.
    // This must run before the sort, which moves standings but not cleanFinishes.
    for (qsizetype i = 0; i < standings.size(); ++i) {
        const QList<bool>& finishes = cleanFinishes[i];
        standings[i].mastered =
            finishes.size() >= 2 && finishes.last() && finishes.at(finishes.size() - 2);
    }
    // On equal accuracy the sentence with fewer attempts goes first, then the one that starts
    // earlier.
    std::stable_sort(standings.begin(), standings.end(),
                     [](const SentenceStanding& a, const SentenceStanding& b) {
                         return std::tuple(a.lastAccuracy, a.attempts, a.rangeStart) <
                                std::tuple(b.lastAccuracy, b.attempts, b.rangeStart);
                     });
    return standings;
}

// Unfinished attempts count here, unlike in StandingsOf. Days run from the oldest to today, and a
// day without practice stays in the list with 0 letters and accuracy 1.0. `days` sizes a list, so
// it must not be negative.
QList<DayTotals> DailyTotals(const QList<Attempt>& attempts, QDate today, int days) {
    struct Sums {
        int letters = 0;
        int misses = 0;
        int hints = 0;
    };
    // With 7 days and today the 10th, this is the 4th, and indexes run from 0 to 6.
    const QDate first = today.addDays(1 - days);
    QList<Sums> sums(days);
    for (const Attempt& attempt : attempts) {
        const qint64 index = first.daysTo(attempt.started.toLocalTime().date());
        if (index < 0 || index >= days) continue;
        Sums& day = sums[index];
        day.letters += attempt.letters;
        day.misses += attempt.misses;
        day.hints += attempt.hints;
    }
    QList<DayTotals> totals;
    totals.reserve(days);
    for (int i = 0; i < days; ++i) {
        const Sums& day = sums.at(i);
        // The last value is hints per 100 letters: 3 hints in 150 letters give 2.0.
        totals.append({first.addDays(i), day.letters, Ratio(day.letters, day.misses),
                       day.letters == 0 ? 0.0 : 100.0 * day.hints / day.letters});
    }
    return totals;
}

QList<SentenceStanding> NotMastered(const QList<SentenceStanding>& standings) {
    QList<SentenceStanding> weak;
    std::copy_if(standings.cbegin(), standings.cend(), std::back_inserter(weak),
                 [](const SentenceStanding& standing) { return !standing.mastered; });
    return weak;
}

// The words part appears just when words were played, and seconds are rounded to one decimal:
// 12.34 shows as 12.3.
QString ResultText(const Attempt& attempt) {
    const QString wordsPlayed =
        attempt.wordsPlayed > 0 ? QStringLiteral("単語 %1 · ").arg(attempt.wordsPlayed) : QString();
    return QStringLiteral("ミス %1 · ヒント %2 · %3%4 秒")
        .arg(attempt.misses)
        .arg(attempt.hints)
        .arg(wordsPlayed)
        .arg(attempt.seconds, 0, 'f', 1);
}

// With A weak, B mastered and C untried, the order is A, C. Standings that match no present
// sentence by name and both bounds are dropped.
QStringList WeakSentenceOrder(const QList<SentenceStanding>& standings,
                              const QList<rangelist>& sentences) {
    const auto isSentence = [](const rangelist& sentence, const SentenceStanding& standing) {
        return sentence.name == standing.rangeName && sentence.start == standing.rangeStart &&
               sentence.end == standing.rangeEnd;
    };
    QStringList order;
    for (const SentenceStanding& standing : standings) {
        const bool present = std::ranges::any_of(
            sentences, [&](const rangelist& sentence) { return isSentence(sentence, standing); });
        if (present && !standing.mastered) order.append(standing.rangeName);
    }
    // Untried sentences follow in their list order. StandingsOf skips unfinished attempts, so a
    // sentence never typed to its end counts as untried.
    for (const rangelist& sentence : sentences) {
        const bool tried = std::ranges::any_of(standings, [&](const SentenceStanding& standing) {
            return isSentence(sentence, standing);
        });
        if (!tried) order.append(sentence.name);
    }
    return order;
}
