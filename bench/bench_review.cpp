// How long today's due list takes on a large record: 10,000 sentences in 500
// media, three attempts each (30,000 attempts over 60 days), written through
// the store as the program writes them. Timed: reading every attempt, the
// schedule of every sentence and the due list in its order; the peer in the
// same run is the record pane's read of one medium's attempts. Goal: the due
// list read and ordered within 50 ms.
//   bench_review

#include "bench_support.h"
#include "record/record_reader.h"
#include "record/record_store.h"
#include "review/review_reader.h"
#include "review/review_schedule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

// Fill writes the record through a RecordStore that is gone before the timing starts, so the runs
// read a file that nothing here still writes to. Each run reads all attempts, builds the schedules
// and takes the due list under one timer, then reads a single medium as the peer. MediumNumber
// links the two halves, since the peer asks with an identity that has to equal the one written.
// The counts serve as expected results as well: a run that returns other numbers ends the program
// with 1 before a median is printed.
constexpr int kMedia = 500;
constexpr int kSentencesPerMedium = 20;
constexpr int kAttemptsPerSentence = 3;
// Each run takes the medium of its own number as the peer, so this must stay at or below kMedia.
constexpr int kRuns = 15;
constexpr double kGoalMilliseconds = 50;
// A fixed day instead of the clock's, so the dates written and the day asked about keep their
// distance whenever the program runs.
const QDate kToday(2026, 6, 1);

// All three values follow from the number: 7 gives "/lessons/unit 7/track.mp3", 1000007 and
// nineteen zeros before a 7. No two media share one of them.
MediumIdentity MediumNumber(int number) {
    return {QStringLiteral("/lessons/unit %1/track.mp3").arg(number), 1'000'000 + number,
            QByteArray::number(number).rightJustified(20, '0')};
}

// Rounds are the outer loop, so a sentence's three attempts go in by date and 10,000 additions
// apart instead of side by side. The fixed seed gives the same attempts each time.
void Fill(RecordStore& store) {
    std::mt19937 random(36);
    for (int round = 0; round < kAttemptsPerSentence; ++round) {
        for (int medium = 0; medium < kMedia; ++medium) {
            for (int sentence = 0; sentence < kSentencesPerMedium; ++sentence) {
                Attempt attempt;
                // Round 0 falls 60 to 51 days before kToday, round 1 40 to 31 and round 2 20 to
                // 11, so a sentence's attempts never swap order.
                attempt.started =
                    QDateTime(kToday.addDays(-60 + round * 20 + static_cast<int>(random() % 10)),
                              QTime(9, 0));
                attempt.medium = MediumNumber(medium);
                attempt.rangeName = QStringLiteral("%1 Sentence").arg(sentence, 3, 10, QChar(u'0'));
                attempt.rangeStart = sentence * 50'000'000LL;
                attempt.rangeEnd = attempt.rangeStart + 40'000'000LL;
                attempt.letters = 40;
                attempt.misses = static_cast<int>(random() % 4);
                attempt.hints = static_cast<int>(random() % 2);
                attempt.plays = 1 + static_cast<int>(random() % 3);
                attempt.rates = QList<double>(attempt.plays, 1.0);
                attempt.seconds = 10 + static_cast<double>(random() % 30);
                // Every sentence is finished once at least, so every one has a schedule.
                attempt.finished = round == 0 || random() % 8 != 0;
                store.Add(std::move(attempt), {});
            }
        }
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const QString path = RecordFileIn(folder.path());
    QElapsedTimer timer;
    timer.start();
    {
        RecordStore store(path);
        if (store.Open() != RecordStore::Opening::Opened) {
            std::fputs("bench_review: cannot make the record\n", stderr);
            return 1;
        }
        Fill(store);
        if (!store.WaitUntilWritten(600'000)) {
            std::fputs("bench_review: the record was not written in time\n", stderr);
            return 1;
        }
    }
    std::printf("filled %d attempts at %d sentences in %d media in %.0f ms\n",
                kMedia * kSentencesPerMedium * kAttemptsPerSentence, kMedia * kSentencesPerMedium,
                kMedia, static_cast<double>(timer.elapsed()));

    std::vector<double> reads, schedules, totals, peer;
    qsizetype due = 0;
    for (int run = 0; run < kRuns; ++run) {
        timer.restart();
        const std::optional<QList<Attempt>> attempts = ReadAllAttempts(path);
        reads.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        // Times the schedules alone; timer keeps running from before the read, so totals holds
        // both parts.
        QElapsedTimer part;
        part.start();
        const QList<SentenceSchedule> all =
            attempts ? SchedulesOf(*attempts) : QList<SentenceSchedule>();
        due = DueOn(all, kToday).size();
        schedules.push_back(static_cast<double>(part.nsecsElapsed()) / 1e6);
        totals.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        // A failed read leaves the list empty and is caught here too, as 10,000 schedules are
        // expected.
        if (all.size() != kMedia * kSentencesPerMedium || due == 0) {
            std::fputs("bench_review: the schedule gave the wrong sentences\n", stderr);
            return 1;
        }
        timer.restart();
        const QList<Attempt> one = RecordReader(path).AttemptsOf(MediumNumber(run));
        peer.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (one.size() != kSentencesPerMedium * kAttemptsPerSentence) {
            std::fputs("bench_review: the peer read the wrong attempts\n", stderr);
            return 1;
        }
    }
    std::printf("every attempt read:           median %.1f ms, max %.1f ms\n", Median(reads),
                Max(reads));
    std::printf("schedules and due list (%lld): median %.1f ms, max %.1f ms\n",
                static_cast<long long>(due), Median(schedules), Max(schedules));
    std::printf("peer, one medium's attempts:  median %.1f ms, max %.1f ms\n", Median(peer),
                Max(peer));
    // A missed goal is only printed; the exit code stays 0.
    std::printf("the due list in total: median %.1f ms, max %.1f ms (goal %.0f ms): %s\n",
                Median(totals), Max(totals), kGoalMilliseconds,
                Median(totals) <= kGoalMilliseconds ? "met" : "NOT met");
    return 0;
}
