/*
 * Opens named SQLite connections to the record and holds the lookups that its users share. The
 * caller owns the connection's name and must remove it after use.
 */
#include "record/record_database.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

QSqlDatabase OpenRecordConnection(const QString& name, const QString& path, bool readOnly,
                                  int busyMilliseconds) {
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    database.setDatabaseName(path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMilliseconds);
    if (readOnly) options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    database.setConnectOptions(options);
    // A failure is not returned here; callers ask isOpen() on the handle.
    database.open();
    return database;
}

std::optional<qint64> FindMedium(const QSqlDatabase& database, const MediumIdentity& medium) {
    QSqlQuery query(database);
    query.prepare(QStringLiteral("SELECT id FROM media WHERE path = ? ORDER BY id LIMIT 1"));
    query.addBindValue(medium.path);
    if (query.exec() && query.next()) return query.value(0).toLongLong();
    // Without this, a medium that could not be read would match others stored with an empty hash.
    if (medium.hash.isEmpty()) return std::nullopt;
    query.prepare(
        QStringLiteral("SELECT id, path FROM media WHERE size = ? AND hash = ? ORDER BY id"));
    query.addBindValue(medium.sizeBytes);
    query.addBindValue(medium.hash);
    if (!query.exec()) return std::nullopt;
    // A medium moved away from where it was recorded; a file still there is
    // another lesson of the same size and ends, with a history of its own.
    while (query.next()) {
        // If two rows match and the first one's file still exists, the second is taken once its
        // own file is gone.
        if (!QFileInfo(query.value(1).toString()).isFile()) return query.value(0).toLongLong();
    }
    return std::nullopt;
}

QString WordsPlayedColumn(const QSqlDatabase& database) {
    // The result goes into the SQL text itself, so it must stay one of these fixed literals.
    return database.record(QStringLiteral("attempts")).contains(QStringLiteral("words_played"))
               ? QStringLiteral("words_played")
               : QStringLiteral("0");
}

QString UniqueConnectionName(const char* purpose) {
    // Atomic, so threads asking at once get different numbers.
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("record-%1-%2").arg(QLatin1String(purpose)).arg(++counter);
}
