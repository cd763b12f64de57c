#pragma once
// Reads the practice record for the record pane and the weak-sentence drill,
// through a read-only connection of the thread that makes the reader; it
// never makes or changes the file and may read while the writer writes.

#include "record/practice_record.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

struct WordMisses {
    QString word;
    int misses = 0;

    friend bool operator==(const WordMisses&, const WordMisses&) = default;
};

// Where a word was last missed: the attempt's sentence, and the place in it
// of the letter missed.
struct MissedWord {
    QString word;
    QString rangeName;
    MediaTime rangeStart = 0;
    MediaTime rangeEnd = 0;
    int place = 0;

    friend bool operator==(const MissedWord&, const MissedWord&) = default;
};

struct Confusion {
    char16_t expected = 0;
    char16_t typed = 0;
    int count = 0;

    friend bool operator==(const Confusion&, const Confusion&) = default;
};

class RecordReader {
  public:
    explicit RecordReader(const QString& filePath);
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // False when there is no record there, or it cannot be read.
    bool IsOpen() const;

    // The medium's attempts in the order they were made; their medium is the
    // one asked about.
    QList<Attempt> AttemptsOf(const MediumIdentity& medium) const;
    // The words missed most, most first (ties by word).
    QList<WordMisses> MostMissedWords(const MediumIdentity& medium, int count = 10) const;
    // The last miss of `word` in the medium; nothing when there is none.
    std::optional<MissedWord> LastMissOf(const MediumIdentity& medium, const QString& word) const;
    // The most frequent pairs of expected and typed letters, most first.
    QList<Confusion> MostFrequentConfusions(const MediumIdentity& medium, int count = 10) const;

  private:
    // Runs `sql`, whose first parameter is the medium's id and whose others
    // are `more`; nothing when the record or the medium is not there.
    std::optional<QSqlQuery> Run(const MediumIdentity& medium, const QString& sql,
                                 const QVariantList& more = {}) const;

    QString m_connectionName;
};
