#include "review/review_reader.h"

#include "record/record_database.h"
#include "review/review_schedule.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// A writer that holds the file is waited for no longer than this.
constexpr int kReadingBusyMilliseconds = 500;

} // namespace

std::optional<QList<Attempt>> ReadAllAttempts(const QSqlDatabase& database) {
    // The media first: each attempt shares its medium's identity, not a copy of it.
    QHash<qint64, MediumIdentity> media;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, path, size, hash FROM media"))) return std::nullopt;
    while (query.next()) {
        media.insert(
            query.value(0).toLongLong(),
            {query.value(1).toString(), query.value(2).toLongLong(), query.value(3).toByteArray()});
    }
    // Room for them all at once: growing a list of attempts copies every one.
    QList<Attempt> attempts;
    if (!query.exec(QStringLiteral("SELECT count(*) FROM attempts")) || !query.next())
        return std::nullopt;
    attempts.reserve(query.value(0).toLongLong());
    if (!query.exec(
            QStringLiteral("SELECT medium_id, started, range_name, range_start, range_end, letters,"
                           " misses, hints, plays, seconds, finished, %1 FROM attempts ORDER BY id")
                .arg(WordsPlayedColumn(database))))
        return std::nullopt;
    while (query.next()) {
        Attempt attempt;
        attempt.medium = media.value(query.value(0).toLongLong());
        // In UTC: making a local time of each is slow, and the schedule needs only its day.
        attempt.started = QDateTime::fromMSecsSinceEpoch(query.value(1).toLongLong(), Qt::UTC);
        attempt.rangeName = query.value(2).toString();
        attempt.rangeStart = query.value(3).toLongLong();
        attempt.rangeEnd = query.value(4).toLongLong();
        attempt.letters = query.value(5).toInt();
        attempt.misses = query.value(6).toInt();
        attempt.hints = query.value(7).toInt();
        attempt.plays = query.value(8).toInt();
        attempt.seconds = query.value(9).toDouble();
        attempt.finished = query.value(10).toBool();
        attempt.wordsPlayed = query.value(11).toInt();
        attempts.append(std::move(attempt));
    }
    if (query.lastError().type() != QSqlError::NoError) return std::nullopt;
    return attempts;
}

std::optional<QList<Attempt>> ReadAllAttempts(const QString& recordPath) {
    // Opening read-only never makes a missing file; a folder in its place is no record.
    if (!QFileInfo(recordPath).isFile()) return std::nullopt;
    const QString name = UniqueConnectionName("review");
    std::optional<QList<Attempt>> attempts;
    {
        const QSqlDatabase database =
            OpenRecordConnection(name, recordPath, true, kReadingBusyMilliseconds);
        if (database.isOpen()) attempts = ReadAllAttempts(database);
    }
    QSqlDatabase::removeDatabase(name);
    return attempts;
}

std::optional<int> DueCount(const QString& recordPath, QDate today) {
    if (!QFileInfo::exists(recordPath)) return 0;
    const std::optional<QList<Attempt>> attempts = ReadAllAttempts(recordPath);
    if (!attempts) return std::nullopt;
    return static_cast<int>(DueOn(SchedulesOf(*attempts), today).size());
}
