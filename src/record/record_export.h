#pragma once
// The practice record as CSV, for a spreadsheet or a teacher: UTF-8 without a
// byte order mark, CRLF line ends, fields quoted as RFC 4180 says (those
// holding a comma, a double quote or a line end, with their quotes doubled).
// One header row, then every attempt in the order they were made, then every
// miss in the order they were made, then each sentence's review schedule
// (review/review_export.h, whose columns end each row):
//
//     record       "attempt" or "miss"
//     attempt      the attempt's number; a miss row names the attempt it was made in
//     time         when the attempt began or the miss was made, UTC, as 2024-05-01T09:30:00.000Z
//     medium       the medium's path                                     (attempts only, as below)
//     size         the medium's size in bytes
//     hash         SHA-1 of the medium's first and last 64 KiB, in hex
//     range        the sentence's name; empty for the model answer
//     start, end   the sentence's range in seconds; both 0 for the model answer
//     letters      letters typed right
//     misses       letters refused
//     hints        hints asked for
//     words_played words of the sentence heard alone
//     plays        how often the sentence was played
//     rates        the speed of each play, 1 the medium's own, separated by spaces
//     seconds      from the first key to the last letter or to leaving the sentence
//     finished     1 when the last letter was typed, 0 when the sentence was left
//     expected     the letter the answer had                             (misses only, as below)
//     typed        the letter typed instead
//     word         the word of the answer the letter stands in
//     place        the letter's place in the sentence, counted from 0

#include <QString>

// Writes the record at `recordPath` to `csvPath`, whole or not at all, from
// one moment of the record. A `csvPath` that is the record itself or a file
// SQLite keeps beside it is refused. On failure `why` says what went wrong,
// in Japanese then in English, one line each.
bool ExportRecord(const QString& recordPath, const QString& csvPath, QString* why);

// `path` names the record at `recordPath` or its journal, write-ahead log or
// shared memory: by its name, or as another name of the same file.
bool IsPartOfRecord(const QString& recordPath, const QString& path);
