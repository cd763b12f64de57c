#pragma once
// Every attempt of the practice record, of every medium, in the order they
// were made: what the schedule is read from.

#include "record/practice_record.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>

#include <optional>

// Nothing when the attempts cannot be read.
std::optional<QList<Attempt>> ReadAllAttempts(const QSqlDatabase& database);

// The same from the record at `recordPath`, opened read-only for the call;
// nothing when there is no record there or it cannot be read.
std::optional<QList<Attempt>> ReadAllAttempts(const QString& recordPath);

// How many sentences of the record at `recordPath` are due on `today`: 0
// when there is no record yet, nothing when it cannot be read.
std::optional<int> DueCount(const QString& recordPath, QDate today);
