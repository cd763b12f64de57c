#pragma once
// The SQLite file of the practice record, shared by its writer, its readers
// and its export. Times are milliseconds since 1970 (UTC), range times 100 ns:
//
//     media    (id, path, size, hash)              hash: SHA-1 of the first and last 64 KiB
//     attempts (id, medium_id, started, range_name, range_start, range_end, letters,
//               misses, hints, plays, rates, seconds, finished, words_played)
//                                                  rates: the speeds heard, space-separated
//     misses   (id, attempt_id, medium_id, at, expected, typed, word, place)
//                                                  medium_id: the attempt's, so that counting
//                                                  a medium's misses reads one index
//
// PRAGMA user_version is the format's version, 2; a record of version 1 (before
// words_played) is brought up to it when it is opened for writing.

#include "record/practice_record.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

inline constexpr int kRecordFormatVersion = 2;

// A connection of the calling thread, named `name`, to the record at `path`;
// a read-only one never makes the file. Remove it with QSqlDatabase::removeDatabase
// once every copy of the handle is gone.
QSqlDatabase OpenRecordConnection(const QString& name, const QString& path, bool readOnly,
                                  int busyMilliseconds);

// The medium's id: found by its path, or by its size and hash when its
// folder was moved (the file recorded under that size and hash is no longer
// where it was, so it is not another lesson that happens to match).
std::optional<qint64> FindMedium(const QSqlDatabase& database, const MediumIdentity& medium);

// The attempts' words_played as a column to select: 0 in a record of version 1,
// which a reader leaves as it is.
QString WordsPlayedColumn(const QSqlDatabase& database);

// A name for a connection that no other object uses.
QString UniqueConnectionName(const char* purpose);
