/*
 * Keeps the place in today's due list and sums up the day's attempts at the end. Start, Advance
 * and MediumLost each finish with SkipPassed, which leaves m_next on the first sentence that is
 * neither passed nor of a lost medium, so Current only has to look there. The passed and lost sets
 * outlive End and are cleared only when Start is called for another day.
 */
#include "review/review_round.h"

#include <cmath>

namespace {

// With the name and range left blank, all sentences of one medium give the same key.
QString MediumKey(const MediumIdentity& medium) {
    return SentenceKey(medium, {}, 0, 0);
}

} // namespace

void ReviewRound::Start(const QList<SentenceSchedule>& due, QDate today, const QDateTime& now) {
    // m_day starts as an invalid date, so the first Start always comes through here. A later Start
    // on the same day keeps m_since, so the result covers the whole day.
    if (today != m_day) {
        m_day = today;
        m_since = now;
        m_passed.clear();
        m_lostKeys.clear();
        m_lostMedia.clear();
    }
    m_due = due;
    m_next = 0;
    m_running = true;
    SkipPassed();
}

std::optional<SentenceSchedule> ReviewRound::Current() const {
    if (!m_running || m_next >= m_due.size()) return std::nullopt;
    return m_due.at(m_next);
}

void ReviewRound::Advance() {
    if (m_next >= m_due.size()) return;
    m_passed.insert(SentenceKey(m_due.at(m_next)));
    ++m_next;
    SkipPassed();
}

bool ReviewRound::MediumLost() {
    if (m_next >= m_due.size()) return false;
    const MediumIdentity medium = m_due.at(m_next).medium;
    const bool first = !m_lostKeys.contains(MediumKey(medium));
    if (first) {
        m_lostKeys.insert(MediumKey(medium));
        m_lostMedia.append(medium.path);
    }
    // The medium's key is in m_lostKeys by now, so this steps over the current sentence; others of
    // that medium further on are skipped when they are reached.
    SkipPassed();
    return first;
}

QList<SentenceSchedule> ReviewRound::Left(QList<SentenceSchedule> due, QDate today) const {
    // What was passed on another day says nothing about today, so the list goes back whole.
    if (today != m_day) return due;
    due.removeIf([this](const SentenceSchedule& sentence) {
        return m_passed.contains(SentenceKey(sentence)) ||
               m_lostKeys.contains(MediumKey(sentence.medium));
    });
    return due;
}

void ReviewRound::SkipPassed() {
    while (m_next < m_due.size() && (m_passed.contains(SentenceKey(m_due.at(m_next))) ||
                                     m_lostKeys.contains(MediumKey(m_due.at(m_next).medium))))
        ++m_next;
}

ReviewDayResult DayResultOf(const QList<Attempt>& attempts, const QSet<QString>& sentences,
                            const QDateTime& since) {
    ReviewDayResult result;
    QSet<QString> finished;
    qint64 letters = 0;
    qint64 misses = 0;
    for (const Attempt& attempt : attempts) {
        // QDateTime compares moments, so attempts held in UTC can be checked against a local start
        // time.
        if (attempt.started < since) continue;
        const QString key =
            SentenceKey(attempt.medium, attempt.rangeName, attempt.rangeStart, attempt.rangeEnd);
        if (!sentences.contains(key)) continue;
        // A sentence finished twice counts once, while the letters, misses and time of every
        // attempt add up, unfinished ones included.
        if (attempt.finished) finished.insert(key);
        letters += attempt.letters;
        misses += attempt.misses;
        result.seconds += attempt.seconds;
    }
    result.sentences = static_cast<int>(finished.size());
    // `letters` counts the right ones: 96 letters and 4 misses give 0.96.
    if (letters + misses > 0) result.accuracy = static_cast<double>(letters) / (letters + misses);
    return result;
}

QString DayResultText(const ReviewDayResult& result) {
    // Rounded before it is split, so 119.6 seconds reads as 2 minutes 0 seconds, not 1 minute 60.
    const int seconds = static_cast<int>(std::lround(result.seconds));
    return QStringLiteral("復習は終わりました。%1 文 · 正確さ %2% · %3 分 %4 秒")
        .arg(result.sentences)
        .arg(std::lround(result.accuracy * 100))
        .arg(seconds / 60)
        .arg(seconds % 60);
}
