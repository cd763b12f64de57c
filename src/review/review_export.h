#pragma once
// The export's third table: one "schedule" row per scheduled sentence, after
// the attempts and the misses. It fills the columns that name the sentence
// (medium, size, hash, range, start, end) and four of its own:
//
//     due          the day the sentence is due again, the learner's own day, as 2024-05-01
//     interval     the days from its last review to that day
//     ease         SM-2's ease factor, 1.30 and up
//     repetitions  reviews passed in a row since the last lapse

#include <QSqlDatabase>
#include <QStringList>

class QIODevice;

// The columns the table adds to the export's header.
QStringList ScheduleColumns();

// Writes the table's rows to `file`; false when the record cannot be read
// or the file written.
bool WriteScheduleRows(const QSqlDatabase& database, qsizetype columnsBefore, QIODevice& file);
