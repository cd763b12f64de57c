#pragma once
// A round of today's review: the due sentences one after another, across
// media, until none is left. Plain logic; the frame opens the media.
//
//   Start(due) ──> Current ──finished / skipped──> Advance ──> ... ──> none: over
//                     │ its medium cannot be found
//                     └──> MediumLost: every sentence of that medium is passed over
//
// A round ended early keeps what it passed: started again the same day, it
// goes on with what is still due and was not passed over.

#include "review/review_schedule.h"

#include <QSet>
#include <QStringList>

#include <optional>

struct ReviewDayResult {
    int sentences = 0;
    // Right letters among all typed, misses included; 1 when nothing was typed.
    double accuracy = 1;
    double seconds = 0;

    friend bool operator==(const ReviewDayResult&, const ReviewDayResult&) = default;
};

class ReviewRound {
  public:
    // Begins, or goes on with, the round of `today` over `due` (in its order);
    // `now` is when, as the record's clock tells it.
    void Start(const QList<SentenceSchedule>& due, QDate today, const QDateTime& now);
    // Ends the round early; Start on the same day goes on where it ended.
    void End() { m_running = false; }
    bool IsRunning() const { return m_running; }

    // The sentence to type now; nothing when the round is over.
    std::optional<SentenceSchedule> Current() const;
    // The current sentence was finished or skipped: on to the next one.
    void Advance();
    // The current sentence's medium is nowhere to be found: its sentences are
    // passed over (the record keeps them). True the first time a medium is lost.
    bool MediumLost();

    // Those of `due` that today's round has still to go through.
    QList<SentenceSchedule> Left(QList<SentenceSchedule> due, QDate today) const;

    // The media lost today, each once, by their paths.
    const QStringList& LostMedia() const { return m_lostMedia; }
    // The sentences passed today, finished or skipped, by SentenceKey.
    const QSet<QString>& Passed() const { return m_passed; }
    // When the day's round first began.
    const QDateTime& Since() const { return m_since; }

  private:
    // Skips what was passed or belongs to a lost medium.
    void SkipPassed();

    QDate m_day;
    QDateTime m_since;
    QList<SentenceSchedule> m_due;
    qsizetype m_next = 0;
    bool m_running = false;
    QSet<QString> m_passed;
    QSet<QString> m_lostKeys;
    QStringList m_lostMedia;
};

// What the learner did in a round's `sentences` since it began, from the
// record's attempts: the sentences finished, their accuracy and the time taken.
ReviewDayResult DayResultOf(const QList<Attempt>& attempts, const QSet<QString>& sentences,
                            const QDateTime& since);

// "復習は終わりました。12 文 · 正確さ 96% · 4 分 10 秒"
QString DayResultText(const ReviewDayResult& result);
