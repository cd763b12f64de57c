/*
 * Answers questions about one medium's practice history with SELECTs on a SQLite record. The
 * constructor registers a named connection when the path holds a file, the destructor removes it,
 * and the methods look it up again by name. The public queries pass their SQL to Run, which turns
 * the medium into its row id and binds the values, and then copy the rows into plain structs. An
 * unopened record, an unknown medium and a failed statement all come out as an empty result, not
 * as an error.
 */
#include "record/record_reader.h"

#include "record/record_database.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The pane waits no longer than this for a writer that holds the file.
constexpr int kReadingBusyMilliseconds = 200;

// Reads back the space-separated text the store writes: "1 0.75" gives 1.0 and 0.75, and empty
// text gives an empty list. A piece that is no number becomes 0.
QList<double> RatesOf(const QString& text) {
    QList<double> rates;
    for (QStringView rate : QStringView(text).split(u' ', Qt::SkipEmptyParts))
        rates.append(rate.toDouble());
    return rates;
}

// An empty or NULL column gives 0, since at(0) needs at least one character.
char16_t FirstUnit(const QVariant& value) {
    const QString text = value.toString();
    return text.isEmpty() ? char16_t(0) : text.at(0).unicode();
}

} // namespace

RecordReader::RecordReader(const QString& filePath)
    : m_connectionName(UniqueConnectionName("reader")) {
    // Opening read-only never makes a missing file, but a folder in its
    // place would be opened and fail later: neither is a record.
    if (QFileInfo(filePath).isFile())
        OpenRecordConnection(m_connectionName, filePath, true, kReadingBusyMilliseconds);
}

RecordReader::~RecordReader() {
    if (QSqlDatabase::contains(m_connectionName)) QSqlDatabase::removeDatabase(m_connectionName);
}

bool RecordReader::IsOpen() const {
    // The false keeps QSqlDatabase::database from opening a closed connection by itself.
    return QSqlDatabase::contains(m_connectionName) &&
           QSqlDatabase::database(m_connectionName, false).isOpen();
}

// The query comes back standing before its first row, so callers must step with next() before they
// read a value.
std::optional<QSqlQuery> RecordReader::Run(const MediumIdentity& medium, const QString& sql,
                                           const QVariantList& more) const {
    if (!IsOpen()) return std::nullopt;
    const QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    const std::optional<qint64> mediumId = FindMedium(database, medium);
    if (!mediumId) return std::nullopt;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(sql);
    query.addBindValue(*mediumId);
    for (const QVariant& value : more)
        query.addBindValue(value);
    if (!query.exec()) return std::nullopt;
    return query;
}

QList<Attempt> RecordReader::AttemptsOf(const MediumIdentity& medium) const {
    QList<Attempt> attempts;
    // A version 1 record lacks words_played and a read-only connection cannot add it, so what to
    // select depends on the database.
    const QString wordsPlayed = WordsPlayedColumn(QSqlDatabase::database(m_connectionName, false));
    std::optional<QSqlQuery> query =
        Run(medium,
            QStringLiteral("SELECT started, range_name, range_start, range_end, letters, misses,"
                           " hints, plays, rates, seconds, finished, %1 FROM attempts"
                           " WHERE medium_id = ? ORDER BY id")
                .arg(wordsPlayed));
    // The value indexes follow the SELECT list, so a column added in its middle shifts them.
    // StandingsOf relies on the ORDER BY id: it takes the last attempt of a sentence as the
    // newest.
    while (query && query->next()) {
        Attempt attempt;
        attempt.started = QDateTime::fromMSecsSinceEpoch(query->value(0).toLongLong());
        attempt.medium = medium;
        attempt.rangeName = query->value(1).toString();
        attempt.rangeStart = query->value(2).toLongLong();
        attempt.rangeEnd = query->value(3).toLongLong();
        attempt.letters = query->value(4).toInt();
        attempt.misses = query->value(5).toInt();
        attempt.hints = query->value(6).toInt();
        attempt.plays = query->value(7).toInt();
        attempt.rates = RatesOf(query->value(8).toString());
        attempt.seconds = query->value(9).toDouble();
        attempt.finished = query->value(10).toBool();
        attempt.wordsPlayed = query->value(11).toInt();
        attempts.append(std::move(attempt));
    }
    return attempts;
}

// With "cat" and "ant" missed 3 times and "dog" once, a count of 2 gives ant, cat. Misses stored
// with an empty word are left out here, though MostFrequentConfusions counts them.
QList<WordMisses> RecordReader::MostMissedWords(const MediumIdentity& medium, int count) const {
    QList<WordMisses> words;
    std::optional<QSqlQuery> query = Run(
        medium,
        QStringLiteral("SELECT word, count(*) AS n FROM misses WHERE medium_id = ? AND word != ''"
                       " GROUP BY word ORDER BY n DESC, word LIMIT ?"),
        {count});
    while (query && query->next())
        words.append({query->value(0).toString(), query->value(1).toInt()});
    return words;
}

// The newest miss is the one with the highest id. Its row holds just the place, so the sentence's
// name and range come from the attempt through the join.
std::optional<MissedWord> RecordReader::LastMissOf(const MediumIdentity& medium,
                                                   const QString& word) const {
    std::optional<QSqlQuery> query =
        Run(medium,
            QStringLiteral("SELECT a.range_name, a.range_start, a.range_end, m.place FROM misses m"
                           " JOIN attempts a ON a.id = m.attempt_id"
                           " WHERE m.medium_id = ? AND m.word = ? ORDER BY m.id DESC LIMIT 1"),
            {word});
    if (!query || !query->next()) return std::nullopt;
    return MissedWord{word, query->value(0).toString(), query->value(1).toLongLong(),
                      query->value(2).toLongLong(), query->value(3).toInt()};
}

// Direction matters: r typed for l and l typed for r are counted apart.
QList<Confusion> RecordReader::MostFrequentConfusions(const MediumIdentity& medium,
                                                      int count) const {
    QList<Confusion> confusions;
    std::optional<QSqlQuery> query =
        Run(medium,
            QStringLiteral("SELECT expected, typed, count(*) AS n FROM misses WHERE medium_id = ?"
                           " GROUP BY expected, typed ORDER BY n DESC, expected, typed LIMIT ?"),
            {count});
    while (query && query->next())
        confusions.append(
            {FirstUnit(query->value(0)), FirstUnit(query->value(1)), query->value(2).toInt()});
    return confusions;
}
