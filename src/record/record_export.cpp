/*
 * Writes the whole practice record to one CSV file: attempts, then misses, then the schedule rows,
 * under a common header. ExportRecord checks the two paths, opens a read-only connection of its
 * own and streams the rows into a QSaveFile, which takes the target's place only when everything
 * was read and written. The row functions read columns by position, so they must change together
 * with the SELECT texts in ExportRecord.
 */
#include "record/record_export.h"

#include "platform/csv_row.h"
#include "record/record_database.h"
#include "review/review_export.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <sys/stat.h>

namespace {

const QStringList kHeader =
    QStringList{
        QStringLiteral("record"),       QStringLiteral("attempt"),  QStringLiteral("time"),
        QStringLiteral("medium"),       QStringLiteral("size"),     QStringLiteral("hash"),
        QStringLiteral("range"),        QStringLiteral("start"),    QStringLiteral("end"),
        QStringLiteral("letters"),      QStringLiteral("misses"),   QStringLiteral("hints"),
        QStringLiteral("words_played"), QStringLiteral("plays"),    QStringLiteral("rates"),
        QStringLiteral("seconds"),      QStringLiteral("finished"), QStringLiteral("expected"),
        QStringLiteral("typed"),        QStringLiteral("word"),     QStringLiteral("place"),
    } +
    ScheduleColumns();
// The header's columns up to `finished`. It must follow the header, as MissFields leaves this many
// before the columns of a miss.
constexpr qsizetype kAttemptColumns = 17;

QString TimeText(const QVariant& milliseconds) {
    return QDateTime::fromMSecsSinceEpoch(milliseconds.toLongLong(), Qt::UTC)
        .toString(Qt::ISODateWithMs);
}

// Media time counts units of 100 ns: 15,000,000 becomes 1.500.
QString SecondsText(const QVariant& mediaTime) {
    return QString::number(static_cast<double>(mediaTime.toLongLong()) / kMediaTimePerSecond, 'f',
                           3);
}

// The numbers are places in the SELECT of ExportRecord. words_played comes last there (15) but
// stands before the plays (11) in the CSV. The four empty fields at the end are those of a miss.
QStringList AttemptFields(const QSqlQuery& row) {
    return {QStringLiteral("attempt"),
            row.value(0).toString(),
            TimeText(row.value(1)),
            row.value(2).toString(),
            row.value(3).toString(),
            QString::fromLatin1(row.value(4).toByteArray().toHex()),
            row.value(5).toString(),
            SecondsText(row.value(6)),
            SecondsText(row.value(7)),
            row.value(8).toString(),
            row.value(9).toString(),
            row.value(10).toString(),
            row.value(15).toString(),
            row.value(11).toString(),
            row.value(12).toString(),
            QString::number(row.value(13).toDouble(), 'f', 3),
            row.value(14).toBool() ? QStringLiteral("1") : QStringLiteral("0"),
            {},
            {},
            {},
            {}};
}

// Fields 3 to 16 stay empty; the attempt's number in field 1 leads back to the row with the medium
// and the range.
QStringList MissFields(const QSqlQuery& row) {
    QStringList fields(kAttemptColumns);
    fields[0] = QStringLiteral("miss");
    fields[1] = row.value(0).toString();
    fields[2] = TimeText(row.value(1));
    return fields + QStringList{row.value(2).toString(), row.value(3).toString(),
                                row.value(4).toString(), row.value(5).toString()};
}

QString Why(const QString& japanese, const QString& english) {
    return japanese + u'\n' + english;
}

// Writes every row `sql` gives, turned into fields by `fieldsOf`.
bool WriteRows(const QSqlDatabase& database, const QString& sql,
               QStringList (*fieldsOf)(const QSqlQuery&), QSaveFile& file) {
    QSqlQuery query(database);
    // Rows already passed are not kept, so a long history does not fill the memory.
    query.setForwardOnly(true);
    if (!query.exec(sql)) return false;
    while (query.next()) {
        QStringList fields = fieldsOf(query);
        // Pads the row with empty fields for the schedule's columns, so each row is as wide as the
        // header.
        fields.resize(kHeader.size());
        if (file.write(CsvRow(fields)) < 0) return false;
    }
    // next() returns false at the end and on an error alike; only lastError tells a complete
    // result from a broken one.
    return query.lastError().type() == QSqlError::NoError;
}

// Two names of one file: the same device and inode (a link, a symbolic link).
bool SameFile(const QString& a, const QString& b) {
    struct stat first {
    }, second{};
    // stat follows symbolic links, so a link and its target compare equal. When either file does
    // not exist the answer is false.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The folder's real path and the name: a path as it will be written to.
QString PlaceOf(const QString& path) {
    const QFileInfo info(path);
    // Empty when the folder does not exist; then the absolute path serves. If /a is a link to /b,
    // /a/x.csv becomes /b/x.csv.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

} // namespace

bool IsPartOfRecord(const QString& recordPath, const QString& path) {
    // SQLite keeps its journal and shared memory beside the database under these suffixes. PlaceOf
    // also matches a part that does not exist yet; SameFile finds one reached by another name.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const QString part = recordPath + QLatin1String(suffix);
        if (PlaceOf(part) == PlaceOf(path) || SameFile(part, path)) return true;
    }
    return false;
}

bool ExportRecord(const QString& recordPath, const QString& csvPath, QString* why) {
    if (!QFileInfo(recordPath).isFile()) {
        *why = Why(QStringLiteral("練習の記録がありません: %1").arg(recordPath),
                   QStringLiteral("there is no practice record at %1").arg(recordPath));
        return false;
    }
    // Must come before the file is written, because the commit would put the CSV in the record's
    // place.
    if (IsPartOfRecord(recordPath, csvPath)) {
        *why = Why(
            QStringLiteral("練習の記録そのものには書き出せません。別のファイルを選んでください: %1")
                .arg(csvPath),
            QStringLiteral("%1 is the practice record itself; choose another file").arg(csvPath));
        return false;
    }
    const QString name = UniqueConnectionName("export");
    bool read = false;
    bool written = false;
    // Declared outside the block because its error text is needed after it. Until commit() the
    // rows go to a temporary file, so a failed export leaves an existing CSV as it was.
    QSaveFile file(csvPath);
    {
        // The block ends the handle's life before removeDatabase, which must not run while a copy
        // is in use. The connection waits up to 5 seconds for a lock held by the writer.
        QSqlDatabase database = OpenRecordConnection(name, recordPath, true, 5000);
        // One read transaction: attempts and misses from one moment of the record.
        if (database.isOpen() && database.transaction() && file.open(QIODevice::WriteOnly)) {
            written = file.write(CsvRow(kHeader)) >= 0;
            // The chain stops at the first part that fails. The schedule's rows are told how many
            // columns come before their own: 21.
            read = WriteRows(
                       database,
                       QStringLiteral(
                           "SELECT a.id, started, path, size, hash, range_name, range_start,"
                           " range_end, letters, misses, hints, plays, rates, seconds, finished, %1"
                           " FROM attempts a JOIN media m ON m.id = a.medium_id ORDER BY a.id")
                           .arg(WordsPlayedColumn(database)),
                       AttemptFields, file) &&
                   WriteRows(database,
                             QStringLiteral("SELECT attempt_id, at, expected, typed, word, place"
                                            " FROM misses ORDER BY id"),
                             MissFields, file) &&
                   WriteScheduleRows(database, kHeader.size() - ScheduleColumns().size(), file);
            // Nothing was changed, so this only ends the read transaction.
            database.rollback();
            written = written && read && file.commit();
        } else {
            // With the record open, what failed is told as a failure to write.
            read = database.isOpen();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!read) {
        *why = Why(QStringLiteral("練習の記録を読めません: %1").arg(recordPath),
                   QStringLiteral("cannot read the practice record %1").arg(recordPath));
        return false;
    }
    if (!written) {
        *why = Why(QStringLiteral("書き出せません: %1 (%2)").arg(csvPath, file.errorString()),
                   QStringLiteral("cannot write %1 (%2)").arg(csvPath, file.errorString()));
        return false;
    }
    return true;
}
