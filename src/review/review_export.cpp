/*
 * Writes the schedule part of the record's CSV export. WriteScheduleRows reads all attempts
 * through the open database, lets SchedulesOf fold them into one schedule per sentence, and writes
 * each row as soon as it is built. ScheduleColumns names the last four cells, so its order and
 * that of the values appended in WriteScheduleRows must stay the same.
 */
#include "review/review_export.h"

#include "platform/csv_row.h"
#include "review/review_reader.h"
#include "review/review_schedule.h"

#include <QIODevice>

namespace {

// Where the sentence's own columns stand in the export's header.
constexpr qsizetype kMediumColumn = 3;

// The cast keeps the fraction of a second: one and a half seconds comes out as 1.500.
QString SecondsText(MediaTime time) {
    return QString::number(static_cast<double>(time) / kMediaTimePerSecond, 'f', 3);
}

} // namespace

QStringList ScheduleColumns() {
    return {QStringLiteral("due"), QStringLiteral("interval"), QStringLiteral("ease"),
            QStringLiteral("repetitions")};
}

// `columnsBefore` must be at least 9, since the sentence fills cells 3 to 8. When a write fails,
// the rows before it have already gone to `file`.
bool WriteScheduleRows(const QSqlDatabase& database, qsizetype columnsBefore, QIODevice& file) {
    const std::optional<QList<Attempt>> attempts = ReadAllAttempts(database);
    if (!attempts) return false;
    for (const SentenceSchedule& schedule : SchedulesOf(*attempts)) {
        // Starts with `columnsBefore` empty cells, so cells not filled below stay blank and the
        // schedule's own values land right after them.
        QStringList fields(columnsBefore);
        fields[0] = QStringLiteral("schedule");
        const QStringList sentence = {schedule.medium.path,
                                      QString::number(schedule.medium.sizeBytes),
                                      QString::fromLatin1(schedule.medium.hash.toHex()),
                                      schedule.rangeName,
                                      SecondsText(schedule.rangeStart),
                                      SecondsText(schedule.rangeEnd)};
        for (qsizetype i = 0; i < sentence.size(); ++i)
            fields[kMediumColumn + i] = sentence.at(i);
        fields +=
            {schedule.state.due.toString(Qt::ISODate), QString::number(schedule.state.intervalDays),
             QString::number(schedule.state.ease, 'f', 2),
             QString::number(schedule.state.repetitions)};
        if (file.write(CsvRow(fields)) < 0) return false;
    }
    return true;
}
