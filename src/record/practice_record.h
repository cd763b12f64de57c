#pragma once
// What the practice record keeps of test mode: one attempt per sentence (a
// named range with a sentence answer) or per model answer, from its first key
// to its last letter or to leaving it, with the misses made in it.
//
//     Begin ── Letter / Miss / Hint / WordPlayed / Played ... ── End(finished)
//       │                                              │
//       └── a second Begin ends the first as left ─────┴─> sink(attempt, misses)
//
// Plays and words heard before the first key belong to the attempt that
// begins next: a learner listens first and types after.

#include "base/media_time.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// How a medium is known again: by its path, or by its size and the hash of
// its first and last 64 KiB when its folder was moved.
struct MediumIdentity {
    QString path;
    qint64 sizeBytes = 0;
    // Empty when the medium could not be read.
    QByteArray hash;

    friend bool operator==(const MediumIdentity&, const MediumIdentity&) = default;
};

MediumIdentity IdentityOf(const QString& mediaPath);

// The word of `text` that the character at `place` stands in: its letters,
// digits and inner apostrophes; empty when it stands in none.
QString WordAround(QStringView text, qsizetype place);

// A key refused in test mode is a miss of listening only when a letter was
// typed for a letter; a comma or a digit typed from habit is not.
inline bool IsListeningMiss(char16_t expected, char16_t typed) {
    return QChar(typed).isLetter() && QChar(expected).isLetter();
}

struct Attempt {
    QDateTime started;
    MediumIdentity medium;
    // An empty range (no name, start and end 0) is the model answer.
    QString rangeName;
    MediaTime rangeStart = 0;
    MediaTime rangeEnd = 0;
    int letters = 0;
    int misses = 0;
    int hints = 0;
    // Words of the sentence heard alone.
    int wordsPlayed = 0;
    int plays = 0;
    // The speed of each play, 1.0 the medium's own.
    QList<double> rates;
    double seconds = 0;
    bool finished = false;

    friend bool operator==(const Attempt&, const Attempt&) = default;
};

struct Miss {
    QDateTime at;
    char16_t expected = 0;
    char16_t typed = 0;
    // The word of the answer the letter stands in, and the letter's place in
    // the sentence counted from 0.
    QString word;
    int place = 0;

    friend bool operator==(const Miss&, const Miss&) = default;
};

class AttemptRecorder {
  public:
    using Sink = std::function<void(Attempt, QList<Miss>)>;
    using Clock = std::function<QDateTime()>;

    explicit AttemptRecorder(Sink sink, Clock clock = &QDateTime::currentDateTime);

    // The first key of a sentence or of the model answer. An attempt under
    // way ends first, as left.
    void Begin(const MediumIdentity& medium, const QString& rangeName, MediaTime rangeStart,
               MediaTime rangeEnd);
    bool IsUnderWay() const { return m_attempt.has_value(); }

    // A letter taken as right.
    void Letter();
    // A key refused at `place` of the answer, when it is a miss of listening;
    // only the first at each place counts: the keys refused after a
    // transposition are one miss, not one per key.
    void Miss(char16_t expected, char16_t typed, const QString& word, int place);
    void Hint();
    void WordPlayed();
    void Played(double rate);
    // The plays heard before the first key no longer lead to the next attempt:
    // they were of another sentence.
    void ForgetPlays() {
        m_ratesBeforeBegin.clear();
        m_wordsBeforeBegin = 0;
    }
    // The last letter (finished) or leaving the sentence; hands the attempt to
    // the sink. Nothing happens when no attempt is under way.
    void End(bool finished);

  private:
    Sink m_sink;
    Clock m_clock;
    std::optional<Attempt> m_attempt;
    QList<::Miss> m_misses;
    QSet<int> m_missedPlaces;
    QList<double> m_ratesBeforeBegin;
    int m_wordsBeforeBegin = 0;
};
