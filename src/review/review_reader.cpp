#include "review/review_reader.h"

#include "record/record_database.h"
#include "review/review_schedule.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// A writer that holds the file is waited for no longer than this.
constexpr int kReadingBusyMilliseconds = 500;

} // namespace

std::optional<QList<Attempt>> ReadAllAttempts(const QSqlDatabase& database) {
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT m.path, m.size, m.hash, a.started, a.range_name, a.range_start, a.range_end,"
            " a.letters, a.misses, a.hints, a.plays, a.seconds, a.finished"
            " FROM attempts a JOIN media m ON m.id = a.medium_id ORDER BY a.id")))
        return std::nullopt;
    QList<Attempt> attempts;
    while (query.next()) {
        Attempt attempt;
        attempt.medium = {query.value(0).toString(), query.value(1).toLongLong(),
                          query.value(2).toByteArray()};
        attempt.started = QDateTime::fromMSecsSinceEpoch(query.value(3).toLongLong());
        attempt.rangeName = query.value(4).toString();
        attempt.rangeStart = query.value(5).toLongLong();
        attempt.rangeEnd = query.value(6).toLongLong();
        attempt.letters = query.value(7).toInt();
        attempt.misses = query.value(8).toInt();
        attempt.hints = query.value(9).toInt();
        attempt.plays = query.value(10).toInt();
        attempt.seconds = query.value(11).toDouble();
        attempt.finished = query.value(12).toBool();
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
