// How long the record pane's reads take on a large record: 1,000 attempts
// with 100 misses each (100,000 misses) over 200 sentences of one medium and
// 30 days, written through the store as the program writes them. The pane
// reads a medium's attempts (its standings, its days, what is not mastered),
// its ten most-missed words and its most frequent confusions. Goal: all of
// them within 100 ms in total, and so the pane filled in: the overview read
// and shown in a CRecordPane (on the offscreen platform unless another is
// asked for).

#include "bench_support.h"
#include "record/record_overview.h"
#include "record/record_pane.h"
#include "record/record_reader.h"
#include "record/record_store.h"
#include "record/record_summary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

constexpr int kAttempts = 1000;
constexpr int kMissesPerAttempt = 100;
constexpr int kSentences = 200;
constexpr int kRuns = 15;
constexpr double kGoalMilliseconds = 100;

// Written into every attempt and asked for again by every read, so the reads match the whole
// record.
const MediumIdentity kMedium{QStringLiteral("/lessons/unit 1.mp3"), 12'345'678,
                             QByteArray(20, '\x5a')};

// Takes its numbers straight from the generator by remainder, without a distribution, so the seed
// gives the same choices with any standard library; only the dates move with the day of the run.
void Fill(RecordStore& store) {
    std::mt19937 random(24);
    const QStringList words = QStringLiteral("the quick brown fox jumps over lazy dog while "
                                             "seven wizards quietly hex jovial banks")
                                  .split(u' ');
    const QDateTime first = QDateTime::currentDateTime().addDays(-29);
    for (int a = 0; a < kAttempts; ++a) {
        Attempt attempt;
        // Spreads the attempts evenly, about 42 minutes apart. The LL is needed: 999 * 29 * 24 *
        // 3600 is 2,503,094,400, more than a 32-bit int holds.
        attempt.started = first.addSecs(a * 29LL * 24 * 3600 / kAttempts);
        attempt.medium = kMedium;
        const int sentence = static_cast<int>(random() % kSentences);
        attempt.rangeName = QStringLiteral("S%1").arg(sentence);
        // Sentences start 5 s apart and last 4 s, so their ranges never overlap: sentence 3 runs
        // from 15 to 19 s.
        attempt.rangeStart = sentence * 50'000'000LL;
        attempt.rangeEnd = attempt.rangeStart + 40'000'000LL;
        attempt.letters = 200 + static_cast<int>(random() % 300);
        attempt.misses = kMissesPerAttempt;
        attempt.hints = static_cast<int>(random() % 3);
        attempt.plays = 2;
        attempt.rates = {1.0, 0.75};
        attempt.seconds = 40;
        // About three attempts in four are finished.
        attempt.finished = random() % 4 != 0;
        QList<Miss> misses;
        for (int m = 0; m < kMissesPerAttempt; ++m) {
            // The braces matter: they fix the evaluation from left to right, so the random draws
            // reach the same fields with every compiler.
            misses.append({attempt.started, static_cast<char16_t>(u'a' + random() % 26),
                           static_cast<char16_t>(u'a' + random() % 26),
                           words.at(static_cast<qsizetype>(random() % words.size())), m});
        }
        // Both are moved from here and must not be read afterwards.
        store.Add(std::move(attempt), std::move(misses));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // Has to come before the QApplication, which chooses its platform when it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    const QString path = RecordFileIn(folder.path());
    QElapsedTimer timer;
    timer.start();
    {
        // Lives only in this block, so the store is gone before the first reader opens the file.
        RecordStore store(path);
        if (store.Open() != RecordStore::Opening::Opened) {
            std::fputs("bench_record: cannot make the record\n", stderr);
            return 1;
        }
        Fill(store);
        // The reads below expect all kAttempts rows, so they must not begin while some are still
        // waiting to be written.
        if (!store.WaitUntilWritten(600'000)) {
            std::fputs("bench_record: the record was not written in time\n", stderr);
            return 1;
        }
    }
    std::printf("filled %d attempts with %d misses in %.0f ms\n", kAttempts,
                kAttempts * kMissesPerAttempt, static_cast<double>(timer.elapsed()));

    std::vector<double> attempts, words, confusions, totals;
    for (int run = 0; run < kRuns; ++run) {
        // A pane opens its reader when it fills.
        timer.restart();
        // Opened anew in each run and inside the timed part, so the first figure and the total
        // include the cost of opening.
        const RecordReader reader(path);
        const QList<Attempt> all = reader.AttemptsOf(kMedium);
        const QList<SentenceStanding> standings = StandingsOf(all);
        const QList<DayTotals> days = DailyTotals(all, QDate::currentDate());
        const QList<SentenceStanding> weak = NotMastered(standings);
        attempts.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        // A second clock for the single queries; timer runs on undisturbed and gives the total.
        QElapsedTimer part;
        part.start();
        const QList<WordMisses> missed = reader.MostMissedWords(kMedium);
        words.push_back(static_cast<double>(part.nsecsElapsed()) / 1e6);
        part.restart();
        const QList<Confusion> pairs = reader.MostFrequentConfusions(kMedium);
        confusions.push_back(static_cast<double>(part.nsecsElapsed()) / 1e6);
        totals.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        // Checked after the clocks are read. The filling guarantees enough to choose from: 15
        // different words and up to 676 pairs of letters for the two lists of ten. A read that is
        // quick because it returns too little ends the bench.
        if (all.size() != kAttempts || standings.isEmpty() || days.size() != 30 ||
            missed.size() != 10 || pairs.size() != 10 || weak.size() > standings.size()) {
            std::fputs("bench_record: the reads gave the wrong rows\n", stderr);
            return 1;
        }
    }
    std::printf("attempts, standings, days, not mastered: median %.1f ms, max %.1f ms\n",
                Median(attempts), Max(attempts));
    std::printf("ten most-missed words:                  median %.1f ms, max %.1f ms\n",
                Median(words), Max(words));
    std::printf("most frequent confusions:               median %.1f ms, max %.1f ms\n",
                Median(confusions), Max(confusions));
    // The median decides whether the goal is met; one slow run shows only in the maximum.
    std::printf("the pane's reads in total: median %.1f ms, max %.1f ms (goal %.0f ms): %s\n",
                Median(totals), Max(totals), kGoalMilliseconds,
                Median(totals) <= kGoalMilliseconds ? "met" : "NOT met");

    // A pane of a narrow dock, shown: it fills in again after every attempt.
    CRecordPane pane;
    pane.resize(260, 700);
    pane.show();
    // Lets the showing of the pane be handled before the first timed run.
    QApplication::processEvents();
    std::vector<double> filled, painted;
    for (int run = 0; run < kRuns; ++run) {
        timer.restart();
        const RecordReader reader(path);
        const RecordOverview overview = ReadOverview(reader, kMedium, QDate::currentDate());
        pane.ShowOverview(overview);
        // Read before the repaint, so it covers reading the overview and handing it to the pane.
        filled.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        // repaint paints at once, where update would only queue it. The clock is not restarted, so
        // the painted figure includes the filling.
        pane.repaint();
        painted.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (overview.sentences.isEmpty() || overview.words.size() != 10 ||
            overview.confusions.size() != 10 || overview.days.size() != 30) {
            std::fputs("bench_record: the overview gave the wrong rows\n", stderr);
            return 1;
        }
    }
    std::printf("ReadOverview + ShowOverview: median %.1f ms, max %.1f ms (goal %.0f ms): %s\n",
                Median(filled), Max(filled), kGoalMilliseconds,
                Median(filled) <= kGoalMilliseconds ? "met" : "NOT met");
    std::printf("  and painted:               median %.1f ms, max %.1f ms\n", Median(painted),
                Max(painted));
    // A missed goal is only printed; the exit code is 1 for a record that could not be made or
    // rows that are wrong.
    return 0;
}
