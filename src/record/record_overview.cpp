/*
 * Reads the medium's attempts once and derives both the standings and the daily totals from that
 * list, so the two agree.
 */
#include "record/record_overview.h"

RecordOverview ReadOverview(const RecordReader& reader, const MediumIdentity& medium, QDate today) {
    const QList<Attempt> attempts = reader.AttemptsOf(medium);
    return {StandingsOf(attempts), reader.MostMissedWords(medium, RecordOverview::kWords),
            reader.MostFrequentConfusions(medium, RecordOverview::kConfusions),
            DailyTotals(attempts, today, RecordOverview::kDays)};
}
