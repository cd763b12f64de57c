/*
 * Tests the practice record from the first key to the exported text. A recorder turns calls into
 * attempts with their misses, plain functions rank sentences and add up days, a store writes
 * attempts to an SQLite file, and a reader and an export take them out again. The file tests share
 * one order of calls: Open, Add, WaitUntilWritten, and then reading, since an added attempt can be
 * relied on in the file after that wait. Each of them builds its own TestWorld, so they leave no
 * record to one another.
 */
#include "record/practice_record.h"
#include "record/record_export.h"
#include "record/record_reader.h"
#include "record/record_store.h"
#include "record/record_summary.h"
#include "small_file_system.h"
#include "test_world.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Local time, as no time zone is given. Expected times and days are worked out from this value
// instead of the real clock, so results do not depend on when the tests run.
const QDateTime kMorning(QDate(2026, 3, 2), QTime(9, 0));

// What one call of the recorder's callback brought. The attempt and its list stay together so that
// a test can hold the attempt's own count of misses against the length of the list.
struct Recorded {
    Attempt attempt;
    QList<Miss> misses;
};

// A recorder whose clock moves only when told, and what it handed over.
struct RecorderFixture {
    // Both callbacks of the recorder capture this, so a fixture has to stay where it was built:
    // those of a copy would still use the first fixture. The recorder is declared last because
    // members are destroyed in reverse order, which keeps the clock and the list alive as long as
    // it exists.
    QDateTime now = kMorning;
    QList<Recorded> recorded;
    AttemptRecorder recorder{[this](Attempt attempt, QList<Miss> misses) {
                                 recorded.append({std::move(attempt), std::move(misses)});
                             },
                             [this] { return now; }};

    // Steps separated by spaces: B begin "s1", b begin "s2", L letter, M<place><typed>
    // a key refused at that place (0-2) of "cat" ('s' when none is given), H hint, P<rate> play,
    // T<seconds> time passes, F end finished, X end left.
    void Run(const QString& script) {
        // Both sentences belong to this one medium, so B and b differ in name and range alone.
        const MediumIdentity medium{QStringLiteral("/m/a.mp3"), 10, QByteArray("h")};
        for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
            const QString value = step.mid(1);
            switch (step.at(0).unicode()) {
            case 'B':
                recorder.Begin(medium, QStringLiteral("s1"), 10, 20);
                break;
            case 'b':
                recorder.Begin(medium, QStringLiteral("s2"), 30, 40);
                break;
            case 'L':
                recorder.Letter();
                break;
            case 'M': {
                // A bare M means place 1, the a of "cat", with s typed. M0 expects c and still
                // types s, M1x types x for the a, and M17 types the digit 7 at place 1, not
                // anything at place 17.
                const int place = value.isEmpty() ? 1 : value.at(0).digitValue();
                const char16_t typed = value.size() > 1 ? value.at(1).unicode() : u's';
                // digitValue gives -1 for a character that is no digit, which is stopped here
                // before it serves as an index. A failed check leaves Run but not the test that
                // called it, which goes on with what was recorded so far.
                QVERIFY(place >= 0 && place < 3);
                recorder.Miss(QStringLiteral("cat").at(place).unicode(), typed,
                              QStringLiteral("cat"), place);
                break;
            }
            case 'H':
                recorder.Hint();
                break;
            case 'W':
                // A word heard alone ends up in wordsPlayed, apart from the plays and rates that P
                // adds to.
                recorder.WordPlayed();
                break;
            case 'P':
                recorder.Played(value.toDouble());
                break;
            case 'T':
                // Whole seconds: toInt gives 0 for text that is no whole number, and the clock
                // would then stand still.
                now = now.addSecs(value.toInt());
                break;
            case 'F':
                recorder.End(true);
                break;
            case 'X':
                recorder.End(false);
                break;
            default:
                // An unknown step fails the test, so a mistyped script cannot pass as a shorter
                // one.
                QFAIL(qPrintable(step));
            }
        }
    }
};

// The range is derived from the name's length, so attempts of one name share one range and count
// as one sentence: "weak" lies at 4 to 14 each time. Names of equal length, such as "weak" and
// "good", share a range too and are told apart by name.
Attempt SentenceAttempt(const QString& name, int letters, int misses, int hints, bool finished,
                        QDateTime started = kMorning) {
    Attempt attempt;
    attempt.started = started;
    attempt.rangeName = name;
    attempt.rangeStart = name.size();
    attempt.rangeEnd = name.size() + 10;
    attempt.letters = letters;
    attempt.misses = misses;
    attempt.hints = hints;
    attempt.finished = finished;
    return attempt;
}

// Decoded as UTF-8, which the export test needs for the Japanese path and the umlauts it expects.
QString CsvText(const QString& path) {
    return QString::fromUtf8(ReadBytes(path));
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table, and the slot of the same name without that ending runs once for each row. QFETCH
// finds a column by its name and needs the type given to addColumn, so a column has to be changed
// in both places.
class TestRecord : public QObject {
    Q_OBJECT
  private slots:
    void recorderKeepsOneAttemptPerSentence_data() {
        QTest::addColumn<QString>("script");
        // Of the last attempt handed over: name, letters, misses, hints, words
        // heard alone, the rates heard, seconds, finished; and how many were
        // handed over.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("letters");
        QTest::addColumn<int>("misses");
        QTest::addColumn<int>("hints");
        QTest::addColumn<int>("words");
        QTest::addColumn<QList<double>>("rates");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("firstFinished");

        QTest::newRow("a finished sentence")
            << "B L T3 L L T2 F"
            << "s1" << 3 << 0 << 0 << 0 << QList<double>{} << 5.0 << true << 1 << true;
        QTest::newRow("a left sentence")
            << "B L T4 X"
            << "s1" << 1 << 0 << 0 << 0 << QList<double>{} << 4.0 << false << 1 << false;
        QTest::newRow("misses and hints")
            << "B M0 L M1 H L H F"
            << "s1" << 2 << 2 << 2 << 0 << QList<double>{} << 0.0 << true << 1 << true;
        // Words and plays that come before Begin are held and given to the attempt that starts
        // next. Here two words are heard before B and one after it, which makes three, and the
        // single play at rate 1 is kept as well.
        QTest::newRow("words heard before the first key and while typing")
            << "W P1 W B L W F"
            << "s1" << 1 << 0 << 0 << 3 << QList<double>{1} << 0.0 << true << 1 << true;
        // The first W belongs to s1, which is still under way. The second comes after F and waits
        // for s2, so the last attempt has one word and not two.
        QTest::newRow("a word heard between sentences goes to the next")
            << "B L W F W b L F"
            << "s2" << 1 << 0 << 0 << 1 << QList<double>{} << 0.0 << true << 2 << true;
        QTest::newRow("plays before the first key and during it")
            << "P1 P0.5 B L P0.75 F"
            << "s1" << 1 << 0 << 0 << 0 << QList<double>{1, 0.5, 0.75} << 0.0 << true << 1 << true;
        // Begin ends an attempt that is still under way and hands it over as left, so two are
        // recorded and the first is not finished. The clock of the second starts at its own Begin,
        // hence 2 seconds.
        QTest::newRow("a second sentence leaves the first")
            << "B L b T2 L F"
            << "s2" << 1 << 0 << 0 << 0 << QList<double>{} << 2.0 << true << 2 << false;
        // The counterpart of the rows with early plays: P1 comes while s1 is under way, so it must
        // not be carried over to s2. It also shows that an attempt without a single letter is
        // handed over.
        QTest::newRow("plays of a finished attempt stay with it")
            << "B P1 F b L F"
            << "s2" << 1 << 0 << 0 << 0 << QList<double>{} << 0.0 << true << 2 << true;
        // Without an attempt under way, letters, misses and hints are dropped, and an End hands
        // nothing over: both X steps add no attempt, so one remains.
        QTest::newRow("keys before the first and after the end are not recorded")
            << "L M1 H X B L F L M1 X"
            << "s1" << 1 << 0 << 0 << 0 << QList<double>{} << 0.0 << true << 1 << true;
    }
    void recorderKeepsOneAttemptPerSentence() {
        QFETCH(QString, script);
        QFETCH(QString, name);
        QFETCH(int, letters);
        QFETCH(int, misses);
        QFETCH(int, hints);
        QFETCH(int, words);
        QFETCH(QList<double>, rates);
        QFETCH(double, seconds);
        QFETCH(bool, finished);
        QFETCH(int, attempts);
        QFETCH(bool, firstFinished);
        RecorderFixture fixture;
        fixture.Run(script);
        // Compared first, because last() and first() below need a list that is not empty.
        QCOMPARE(fixture.recorded.size(), attempts);
        QVERIFY(!fixture.recorder.IsUnderWay());
        const Attempt& attempt = fixture.recorded.last().attempt;
        QCOMPARE(attempt.rangeName, name);
        QCOMPARE(attempt.letters, letters);
        QCOMPARE(attempt.misses, misses);
        // The count in the attempt and the list handed over with it must agree, as the reader
        // later counts words and confusions from the stored misses.
        QCOMPARE(fixture.recorded.last().misses.size(), misses);
        QCOMPARE(attempt.hints, hints);
        QCOMPARE(attempt.wordsPlayed, words);
        QCOMPARE(attempt.rates, rates);
        QCOMPARE(attempt.plays, rates.size());
        QCOMPARE(attempt.seconds, seconds);
        QCOMPARE(attempt.finished, finished);
        // Looks at the earliest attempt, which in the rows with two sentences shows how the first
        // one ended. In the other rows it is the same attempt as the last.
        QCOMPARE(fixture.recorded.first().attempt.finished, firstFinished);
    }

    // Only a wrong letter is a miss of listening, and each place of the answer
    // is missed once however many keys are refused there.
    void missesAreWrongLettersOncePerPlace_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("misses");
        QTest::newRow("a wrong letter") << "B M1x F" << 1;
        QTest::newRow("punctuation and digits typed from habit") << "B M1, M1. M1' M1- M17 F" << 0;
        // Place 1 counts once for x, y and z together, and place 2 once for q, which gives 2.
        QTest::newRow("a transposition refused again and again") << "B M1x M1y M1z L M2q F" << 2;
        // A refused comma must not use up its place: x is still counted as the miss of place 1,
        // and y after it is not.
        QTest::newRow("a letter after punctuation at one place") << "B M1, M1x M1y F" << 1;
        // The places already missed are forgotten when a new attempt begins. Were they kept, the
        // last attempt would show 0 misses here.
        QTest::newRow("each attempt counts its own places") << "B M1x X B M1x F" << 1;
    }
    void missesAreWrongLettersOncePerPlace() {
        QFETCH(QString, script);
        QFETCH(int, misses);
        RecorderFixture fixture;
        fixture.Run(script);
        // Looks at the last attempt alone, so in the row with two attempts the 1 is the count of
        // the second and not a sum.
        QCOMPARE(fixture.recorded.last().attempt.misses, misses);
        QCOMPARE(fixture.recorded.last().misses.size(), misses);
    }

    void aMissKeepsWhatWasTypedWhereAndWhen() {
        RecorderFixture fixture;
        fixture.Run("B T1");
        // Called directly, since the script can miss letters of "cat" only. An e typed for é
        // counts as a wrong letter, so accents are not folded before the comparison.
        fixture.recorder.Miss(u'é', u'e', QStringLiteral("café"), 3);
        fixture.Run("T2 X");
        QCOMPARE(fixture.recorded.size(), 1);
        const Attempt& attempt = fixture.recorded.first().attempt;
        QCOMPARE(attempt.started, kMorning);
        QCOMPARE(attempt.medium.path, QStringLiteral("/m/a.mp3"));
        QCOMPARE(attempt.rangeStart, 10);
        QCOMPARE(attempt.rangeEnd, 20);
        // The miss carries the time of the key, one second after the start, and not that of the
        // end two seconds later. The whole answer is kept as its text, with the place as an index
        // into it: 3 is the é of "café".
        QCOMPARE(fixture.recorded.first().misses,
                 (QList<Miss>{Miss{kMorning.addSecs(1), u'é', u'e', QStringLiteral("café"), 3}}));
    }

    void sentencesAreMasteredByTheirLastTwoFinishes_data() {
        QTest::addColumn<QList<Attempt>>("attempts");
        QTest::addColumn<bool>("mastered");

        // The first attempt sits on the limit: one miss in 50 letters and one hint still pass. The
        // rows below go just past it in one respect at a time.
        QTest::newRow("two clean finishes") << QList<Attempt>{SentenceAttempt("s", 50, 1, 1, true),
                                                              SentenceAttempt("s", 20, 0, 0, true)}
                                            << true;
        QTest::newRow("one clean finish")
            << QList<Attempt>{SentenceAttempt("s", 50, 0, 0, true)} << false;
        // Two misses in 100 letters would be the same rate as one in 50, so 99 letters are one too
        // few. The second attempt is clean, which leaves the first to decide the result.
        QTest::newRow("two misses in 99 letters")
            << QList<Attempt>{SentenceAttempt("s", 99, 2, 0, true),
                              SentenceAttempt("s", 50, 0, 0, true)}
            << false;
        QTest::newRow("two hints") << QList<Attempt>{SentenceAttempt("s", 50, 0, 2, true),
                                                     SentenceAttempt("s", 50, 0, 0, true)}
                                   << false;
        // The left attempt has as many misses as letters and would spoil the pair if it counted.
        // Skipping it makes the two clean finishes neighbours.
        QTest::newRow("a left attempt between does not count")
            << QList<Attempt>{SentenceAttempt("s", 50, 0, 0, true),
                              SentenceAttempt("s", 3, 3, 3, false),
                              SentenceAttempt("s", 50, 0, 0, true)}
            << true;
        QTest::newRow("a clean left attempt is no finish")
            << QList<Attempt>{SentenceAttempt("s", 50, 0, 0, true),
                              SentenceAttempt("s", 50, 0, 0, false)}
            << false;
        // Mastery can be lost: the last two finishes are now a clean one and one with 5 misses in
        // 50 letters, and the older clean one no longer helps.
        QTest::newRow("weak again after two clean")
            << QList<Attempt>{SentenceAttempt("s", 50, 0, 0, true),
                              SentenceAttempt("s", 50, 0, 0, true),
                              SentenceAttempt("s", 50, 5, 0, true)}
            << false;
    }
    void sentencesAreMasteredByTheirLastTwoFinishes() {
        QFETCH(QList<Attempt>, attempts);
        QFETCH(bool, mastered);
        const QList<SentenceStanding> standings = StandingsOf(attempts);
        // All attempts of a row have one name and one range, so they must fall together into a
        // single standing.
        QCOMPARE(standings.size(), 1);
        QCOMPARE(standings.first().mastered, mastered);
        QCOMPARE(NotMastered(standings).size(), mastered ? 0 : 1);
    }

    // Last and best accuracy, the trend of the last attempt, weakest first,
    // all of finished attempts: one letter typed and left is no "latest 100%".
    void standingsPutTheWeakestFirst() {
        // Accuracy is letters divided by letters plus misses, so 9 letters and 1 miss give 0.9.
        // The order follows the last accuracy, not the best: by their best, steady with 0.75 would
        // come before weak with 0.8.
        const QList<SentenceStanding> standings = StandingsOf({
            SentenceAttempt("good", 9, 1, 0, true),    // 0.9
            SentenceAttempt("weak", 8, 2, 0, true),    // 0.8
            SentenceAttempt("good", 10, 0, 0, true),   // 1.0, better
            SentenceAttempt("weak", 6, 4, 0, true),    // 0.6, worse
            SentenceAttempt("weak", 1, 0, 0, false),   // left after one letter
            SentenceAttempt("steady", 3, 1, 0, true),  // 0.75
            SentenceAttempt("steady", 3, 1, 0, true),  // 0.75, same
            SentenceAttempt("left", 20, 0, 0, false),  // never finished
            SentenceAttempt("steady", 3, 9, 0, false), // left
        });
        // Three and not four: "left" has no finished attempt, so it gets no standing at all.
        QCOMPARE(standings.size(), 3);
        QCOMPARE(standings.at(0).rangeName, QStringLiteral("weak"));
        QCOMPARE(standings.at(0).lastAccuracy, 0.6);
        QCOMPARE(standings.at(0).bestAccuracy, 0.8);
        QCOMPARE(standings.at(0).trend, Trend::Worse);
        // The attempt left after one letter is not counted. Had it been, the last accuracy would
        // be 1.0 and the trend Better.
        QCOMPARE(standings.at(0).attempts, 2);
        QCOMPARE(standings.at(1).rangeName, QStringLiteral("steady"));
        QCOMPARE(standings.at(1).trend, Trend::Same);
        QCOMPARE(standings.at(1).lastAccuracy, 0.75);
        QCOMPARE(standings.at(2).rangeName, QStringLiteral("good"));
        QCOMPARE(standings.at(2).trend, Trend::Better);
        QCOMPARE(standings.at(2).attempts, 2);
        // One finish has no earlier one to be compared with, so there is no trend yet.
        QCOMPARE(StandingsOf({SentenceAttempt("once", 1, 0, 0, true)}).first().trend, Trend::None);
    }

    // Ctrl+W's order: tried and not mastered, weakest first, then never tried
    // in list order; a sentence whose range moved is another sentence.
    void weakSentencesComeInDrillOrder() {
        // At the place SentenceAttempt gives it.
        const auto range = [](const char* name) {
            // Must follow the same rule as SentenceAttempt, the name's length and ten more, or no
            // sentence would match its standing.
            const QString text = QString::fromLatin1(name);
            return rangelist{text, text.size(), text.size() + 10};
        };
        Attempt moved = SentenceAttempt("moved", 1, 5, 0, true);
        // With its start at 500 the standing no longer matches the sentence at 5, so "moved"
        // counts as never tried in spite of its finished attempt and its equal name.
        moved.rangeStart = 500;
        const QList<SentenceStanding> standings = StandingsOf({
            SentenceAttempt("mastered", 50, 0, 0, true),
            SentenceAttempt("mastered", 50, 0, 0, true),
            SentenceAttempt("shaky", 9, 1, 0, true),
            SentenceAttempt("weak", 1, 3, 0, true),
            SentenceAttempt("gone", 1, 3, 0, true),
            SentenceAttempt("only left", 1, 3, 0, false),
            moved,
        });
        const QList<rangelist> sentences{range("new"),      range("mastered"), range("shaky"),
                                         range("moved"),    range("weak"),     range("also new"),
                                         range("only left")};
        // "weak" with 1 of 4 comes before "shaky" with 9 of 10, and "mastered" is left out. The
        // other four keep the order of the list, among them "only left", as an attempt that was
        // not finished does not count as tried. "gone" has a standing but is not in the list, so
        // it does not appear.
        QCOMPARE(WeakSentenceOrder(standings, sentences),
                 (QStringList{"weak", "shaky", "new", "moved", "also new", "only left"}));
        QCOMPARE(WeakSentenceOrder({}, {}), QStringList());
    }

    // The word a missed letter stands in.
    void aMissIsPutInItsWord_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("word");
        // The place is an index from 0 into the text. In "Hi there." the rows ask for 0, the H,
        // for 7, the last e, and for 2, the space, which stands in no word.
        QTest::newRow("first letter") << "Hi there." << 0 << "Hi";
        QTest::newRow("last letter") << "Hi there." << 7 << "there";
        QTest::newRow("inner apostrophe") << "I don't know." << 4 << "don't";
        QTest::newRow("typographic apostrophe")
            << QStringLiteral("l\u2019eau") << 3 << QStringLiteral("l\u2019eau");
        // An apostrophe belongs to a word when letters stand on both sides, as in "don't". Here
        // the marks stand at the edges, so they are cut off.
        QTest::newRow("quotes are not the word") << "'Yes' he said" << 1 << "Yes";
        QTest::newRow("a space") << "Hi there." << 2 << "";
        // Index 2 is one past the last letter of "Hi". It gives an empty word and must not be read
        // from the text.
        QTest::newRow("past the end") << "Hi" << 2 << "";
        QTest::newRow("digits and letters") << "Room 101b." << 6 << "101b";
    }
    void aMissIsPutInItsWord() {
        QFETCH(QString, text);
        QFETCH(int, place);
        QFETCH(QString, word);
        QCOMPARE(WordAround(text, place), word);
    }

    void daysAddUpTheirAttempts() {
        const QDate today = kMorning.date();
        // The window is 30 days and ends with today, so it reaches back 29 days: an attempt 30
        // days old falls just outside, and so does one dated tomorrow. Unlike the standings, the
        // totals include attempts that were left, such as "b".
        const QList<DayTotals> days =
            DailyTotals({SentenceAttempt("a", 90, 10, 2, true, kMorning),
                         SentenceAttempt("b", 110, 0, 0, false, kMorning.addSecs(3600)),
                         SentenceAttempt("c", 10, 0, 5, true, kMorning.addDays(-2)),
                         SentenceAttempt("too old", 10, 0, 0, true, kMorning.addDays(-30)),
                         SentenceAttempt("tomorrow", 10, 0, 0, true, kMorning.addDays(1))},
                        today);
        QCOMPARE(days.size(), 30);
        QCOMPARE(days.first().day, today.addDays(-29));
        // 90 and 110 letters make 200, and with 10 misses the accuracy is 200 of 210. The last
        // number is hints per 100 letters: 2 hints in 200 letters give 1.0.
        QCOMPARE(days.last(), (DayTotals{today, 200, 200.0 / 210.0, 1.0}));
        // Today is at index 29, so index 27 is two days ago. 5 hints in 10 letters give 50 per
        // 100.
        QCOMPARE(days.at(27), (DayTotals{today.addDays(-2), 10, 1.0, 50.0}));
        // A day without attempts keeps its entry, with accuracy 1.0 and no hints, so nothing is
        // divided by zero and the days have no gaps.
        QCOMPARE(days.at(28), (DayTotals{today.addDays(-1), 0, 1.0, 0.0}));
        int letters = 0;
        for (const DayTotals& day : days)
            letters += day.letters;
        // 200 from today and 10 from two days ago. The sum would show letters of the two attempts
        // outside the window on whatever day they had landed.
        QCOMPARE(letters, 210);
    }

    // What is added comes back from the file, in order, with its misses
    // counted by word and by confusion; a second store finds it again.
    void theStoreKeepsAttemptsInTheFile() {
        TestWorld world;
        const QString path = RecordFileIn(world.Home());
        const MediumIdentity medium{QStringLiteral("/media/a.mp3"), 1234, QByteArray(20, 'x')};
        const MediumIdentity other{QStringLiteral("/media/b.mp3"), 99, QByteArray(20, 'y')};
        Attempt first = SentenceAttempt("s1", 10, 3, 1, true, kMorning);
        first.medium = medium;
        first.plays = 2;
        first.rates = {1.0, 0.5};
        first.seconds = 12.5;
        first.wordsPlayed = 2;
        // An empty range name and a list without rates have to come back as they were, since whole
        // attempts are compared below.
        Attempt second = SentenceAttempt("", 4, 1, 0, false, kMorning.addSecs(60));
        second.medium = medium;
        // The same sentence name and range as the first attempt, but of another medium, so it must
        // stay out of what is read for the first medium.
        Attempt elsewhere = SentenceAttempt("s1", 1, 1, 0, true);
        elsewhere.medium = other;
        const auto miss = [](char16_t expected, char16_t typed, const char* word) {
            return Miss{kMorning, expected, typed, QString::fromUtf8(word), 2};
        };
        {
            // The inner block destroys this store before the second one opens the same file.
            RecordStore store(path);
            QSignalSpy failed(&store, &RecordStore::WritingFailed);
            QCOMPARE(store.Open(), RecordStore::Opening::Opened);
            store.Add(first,
                      {miss(u'a', u's', "cat"), miss(u'a', u's', "hat"), miss(u'ä', u'a', "cat")});
            store.Add(second, {miss(u'a', u's', "cat")});
            store.Add(elsewhere, {miss(u'q', u'w', "quiet")});
            QVERIFY(store.WaitUntilWritten(10000));
            // Delivers what is still queued for this thread, so that a late notice of failure is
            // seen by the check below.
            QCoreApplication::processEvents();
            // The message may be built even when the check passes, so it must not call first() on
            // an empty list.
            QVERIFY2(failed.isEmpty(),
                     failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));
        }
        RecordStore again(path);
        QCOMPARE(again.Open(), RecordStore::Opening::Opened);
        const RecordReader reader(path);
        QVERIFY(reader.IsOpen());
        QCOMPARE(reader.AttemptsOf(medium), (QList<Attempt>{first, second}));
        // "cat" is missed twice in the first attempt and once in the second, which was left:
        // misses of such attempts count too. "quiet" belongs to the other medium.
        QCOMPARE(reader.MostMissedWords(medium),
                 (QList<WordMisses>{{QStringLiteral("cat"), 3}, {QStringLiteral("hat"), 1}}));
        QCOMPARE(reader.MostMissedWords(medium, 1).size(), 1);
        // A confusion is the pair of expected and typed letter, whatever the word: a and s meet
        // twice in "cat" and once in "hat". The pair ä and a stays on its own.
        QCOMPARE(reader.MostFrequentConfusions(medium),
                 (QList<Confusion>{{u'a', u's', 3}, {u'ä', u'a', 1}}));
        // Shares its size with the second medium but neither path nor hash, and an equal size
        // alone must not match.
        QVERIFY(
            reader.AttemptsOf({QStringLiteral("/media/c.mp3"), 99, QByteArray(20, 'z')}).isEmpty());
    }

    // A medium whose folder was moved keeps its history, and the record
    // follows it to its new path.
    void aMovedMediumKeepsItsHistory() {
        TestWorld world;
        const QString path = RecordFileIn(world.Home());
        QDir().mkpath(world.Path(QStringLiteral("old")));
        QDir().mkpath(world.Path(QStringLiteral("new")));
        const QString oldPath = world.Path(QStringLiteral("old/a.wav"));
        const QString newPath = world.Path(QStringLiteral("new/a.wav"));
        QByteArray bytes(200 * 1024, '\0');
        // The cast wraps the value, so the pattern repeats every 256 bytes. The last byte comes
        // out as 249, which makes the z that ends the second file a real difference.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7);
        WriteBytes(oldPath, bytes);
        WriteBytes(world.Path(QStringLiteral("old/b.wav")), bytes.left(bytes.size() - 1) + 'z');
        // Taken before the file is renamed, as it is read from the file at its old path.
        const MediumIdentity before = IdentityOf(oldPath);
        QCOMPARE(before.sizeBytes, bytes.size());
        QCOMPARE(before.hash.size(), 20);
        QVERIFY(before.hash != IdentityOf(world.Path(QStringLiteral("old/b.wav"))).hash);
        QVERIFY(QFile::rename(oldPath, newPath));
        const MediumIdentity after = IdentityOf(newPath);
        QCOMPARE(after.hash, before.hash);

        RecordStore store(path);
        QCOMPARE(store.Open(), RecordStore::Opening::Opened);
        Attempt attempt = SentenceAttempt("s1", 5, 0, 0, true);
        attempt.medium = before;
        store.Add(attempt, {});
        QVERIFY(store.WaitUntilWritten(10000));
        const RecordReader reader(path);
        // The record still holds the old path here, so the attempt is found by content. The other
        // file has the same size but another hash and must not get this history.
        QCOMPARE(reader.AttemptsOf(after).size(), 1);
        QVERIFY(reader.AttemptsOf(IdentityOf(world.Path(QStringLiteral("old/b.wav")))).isEmpty());

        attempt.medium = after;
        store.Add(attempt, {});
        QVERIFY(store.WaitUntilWritten(10000));
        // The reader was opened before this attempt was added and still sees it, so it reads the
        // file anew for each question.
        QCOMPARE(reader.AttemptsOf(after).size(), 2);
        // Found by its new path now, whatever it holds.
        QCOMPARE(reader.AttemptsOf({newPath, 0, {}}).size(), 2);
        QVERIFY(reader.AttemptsOf({oldPath, 0, {}}).isEmpty());
    }

    // Two lessons of one size, one time and the same first and last 64 KiB
    // are still two media: each keeps a history of its own.
    void twoFilesAlikeAtTheirEndsKeepTwoHistories() {
        TestWorld world;
        const QString path = RecordFileIn(world.Home());
        QByteArray bytes(300 * 1024, '\0');
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7);
        const QString first = world.Path(QStringLiteral("one/lesson.wav"));
        const QString second = world.Path(QStringLiteral("two/lesson.wav"));
        WriteBytes(first, bytes);
        // Offset 153600 of 307200 lies outside the first 65536 bytes and before the last 65536,
        // which begin at 241664. The pattern has a 0 there, so x does change the file.
        bytes[bytes.size() / 2] = 'x';
        WriteBytes(second, bytes);
        SetModificationTime({first, second}, QDateTime::fromSecsSinceEpoch(1'700'000'000));
        // Establishes the premise: the identities agree in hash, so the histories must be kept
        // apart by something else. Unlike the moved medium, the first file is still at its path
        // here.
        QCOMPARE(IdentityOf(first).hash, IdentityOf(second).hash);

        RecordStore store(path);
        QCOMPARE(store.Open(), RecordStore::Opening::Opened);
        Attempt attempt = SentenceAttempt("s1", 5, 0, 0, true);
        attempt.medium = IdentityOf(first);
        store.Add(attempt, {});
        QVERIFY(store.WaitUntilWritten(10000));
        const RecordReader reader(path);
        // Asked before the second file has any attempt, when the one history in the record is that
        // of its twin.
        QVERIFY(reader.AttemptsOf(IdentityOf(second)).isEmpty());
        attempt.medium = IdentityOf(second);
        store.Add(attempt, {});
        // The second of these must join the entry that the one before it made, not begin a third
        // history.
        store.Add(attempt, {});
        QVERIFY(store.WaitUntilWritten(10000));
        QCOMPARE(reader.AttemptsOf(IdentityOf(first)).size(), 1);
        QCOMPARE(reader.AttemptsOf(IdentityOf(second)).size(), 2);
    }

    // A file that is no record is kept aside as it was and a fresh record
    // begun, which then records.
    void anUnusableFileIsKeptAside_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("garbage bytes") << "garbage";
        QTest::newRow("a folder in its place") << "folder";
        QTest::newRow("a FIFO in its place") << "fifo";
    }
    void anUnusableFileIsKeptAside() {
        QFETCH(QString, kind);
        TestWorld world;
        const QString path = RecordFileIn(world.Home());
        const QByteArray garbage = QByteArray("this is not SQLite at all ").repeated(100);
        if (kind == "garbage") WriteBytes(path, garbage);
        if (kind == "folder") QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
        if (kind == "fifo") QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // The first name for a file set aside is already taken, so the store has to go on to
        // .bad.2 and leave the older file as it is.
        WriteBytes(path + QStringLiteral(".bad"), "an older one");

        {
            RecordStore store(path);
            QCOMPARE(store.Open(), RecordStore::Opening::BegunAfresh);
            QCOMPARE(store.SetAsidePath(), path + QStringLiteral(".bad.2"));
            QCOMPARE(ReadBytes(path + QStringLiteral(".bad")), QByteArray("an older one"));
            const QFileInfo aside(store.SetAsidePath());
            if (kind == "garbage") QCOMPARE(ReadBytes(aside.filePath()), garbage);
            if (kind == "folder")
                QVERIFY(QFileInfo(aside.filePath() + QStringLiteral("/inside")).isDir());
            // The word struct is needed because the function stat hides the type of the same name.
            struct stat status {};
            if (kind == "fifo") {
                // Asks for the kind of file without opening it, since reading a FIFO that has no
                // writer can block.
                QCOMPARE(stat(QFile::encodeName(aside.filePath()).constData(), &status), 0);
                QVERIFY(S_ISFIFO(status.st_mode));
            }
            Attempt attempt = SentenceAttempt("s1", 5, 0, 0, true);
            attempt.medium = {QStringLiteral("/a.mp3"), 1, QByteArray(20, 'a')};
            store.Add(attempt, {});
            QVERIFY(store.WaitUntilWritten(10000));
            // The fresh record must work at once, while the store that began it is still open.
            QCOMPARE(RecordReader(path).AttemptsOf(attempt.medium).size(), 1);
        }
    }

    // A record made before words were heard alone is read as it is, exported
    // with none, and brought up to date, its attempts kept, once written to.
    void aRecordOfTheFirstFormatIsKept() {
        TestWorld world;
        const QString path = RecordFileIn(world.Home());
        const QString name = QStringLiteral("first format");
        {
            // Built by hand with version 1 in user_version and no column for words heard alone.
            // The hash x'61' is the single byte a, which the medium below has to repeat to be the
            // same one.
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            database.setDatabaseName(path);
            QVERIFY(database.open());
            QSqlQuery query(database);
            for (const char* statement :
                 {"CREATE TABLE media (id INTEGER PRIMARY KEY, path TEXT NOT NULL,"
                  " size INTEGER NOT NULL, hash BLOB NOT NULL)",
                  "CREATE TABLE attempts (id INTEGER PRIMARY KEY, medium_id INTEGER NOT NULL,"
                  " started INTEGER NOT NULL, range_name TEXT NOT NULL,"
                  " range_start INTEGER NOT NULL, range_end INTEGER NOT NULL,"
                  " letters INTEGER NOT NULL, misses INTEGER NOT NULL, hints INTEGER NOT NULL,"
                  " plays INTEGER NOT NULL, rates TEXT NOT NULL, seconds REAL NOT NULL,"
                  " finished INTEGER NOT NULL)",
                  "CREATE TABLE misses (id INTEGER PRIMARY KEY, attempt_id INTEGER NOT NULL,"
                  " medium_id INTEGER NOT NULL, at INTEGER NOT NULL, expected TEXT NOT NULL,"
                  " typed TEXT NOT NULL, word TEXT NOT NULL, place INTEGER NOT NULL)",
                  "INSERT INTO media VALUES (1, '/a.mp3', 1, x'61')",
                  "INSERT INTO attempts VALUES (1, 1, 0, 's1', 10, 20, 5, 1, 1, 1, '1', 2.0, 1)",
                  "PRAGMA user_version = 1"})
                QVERIFY2(query.exec(QString::fromLatin1(statement)),
                         qPrintable(query.lastError().text()));
        }
        // The connection is removed after the block has destroyed the database handle and the
        // query, as Qt warns when one that is still in use is removed.
        QSqlDatabase::removeDatabase(name);
        const MediumIdentity medium{QStringLiteral("/a.mp3"), 1, QByteArray("a")};
        const QByteArray before = ReadBytes(path);
        QCOMPARE(RecordReader(path).AttemptsOf(medium).size(), 1);
        QString why;
        QVERIFY2(ExportRecord(path, world.Path(QStringLiteral("out.csv")), &why), qPrintable(why));
        // The 0 after 5,1,1 stands for the words heard alone, which the old table cannot tell. The
        // range of 10 to 20 is so small that both ends are written as 0.000 seconds.
        QVERIFY(CsvText(world.Path(QStringLiteral("out.csv")))
                    .contains(QStringLiteral(",s1,0.000,0.000,5,1,1,0,1,1,2.000,1,")));
        // Reading and exporting must not change a byte: the record is brought up to date by a
        // store that writes to it, and by nothing before that.
        QCOMPARE(ReadBytes(path), before);

        Attempt later = SentenceAttempt("s2", 4, 0, 0, true);
        later.medium = medium;
        later.wordsPlayed = 2;
        {
            RecordStore store(path);
            QCOMPARE(store.Open(), RecordStore::Opening::Opened);
            store.Add(later, {});
            QVERIFY(store.WaitUntilWritten(10000));
            QVERIFY(!store.WritingHasFailed());
        }
        const QList<Attempt> attempts = RecordReader(path).AttemptsOf(medium);
        QCOMPARE(attempts.size(), 2);
        // The old attempt gets 0 for the new count, while the new one keeps its 2, which the
        // comparison of the whole attempt below includes.
        QCOMPARE(attempts[0].wordsPlayed, 0);
        QCOMPARE(attempts[0].letters, 5);
        QCOMPARE(attempts[1], later);
    }

    // A sound database is never set aside: one of another program (or of a
    // later version) is left alone, and a record that another program holds
    // for a while is kept and written once it lets go.
    void aSoundDatabaseIsNeverKeptAside_data() {
        QTest::addColumn<bool>("foreign");
        QTest::newRow("another program's database") << true;
        QTest::newRow("the record, held for 3 s with BEGIN EXCLUSIVE") << false;
    }
    void aSoundDatabaseIsNeverKeptAside() {
        QFETCH(bool, foreign);
        TestWorld world;
        const QString path = RecordFileIn(world.Home());
        Attempt attempt = SentenceAttempt("s1", 5, 0, 0, true);
        attempt.medium = {QStringLiteral("/a.mp3"), 1, QByteArray(20, 'a')};
        // The record has to exist with one attempt before the other connection takes hold of it.
        // The block closes this store first.
        if (!foreign) {
            RecordStore earlier(path);
            QCOMPARE(earlier.Open(), RecordStore::Opening::Opened);
            earlier.Add(attempt, {});
            QVERIFY(earlier.WaitUntilWritten(10000));
        }
        const QString other = QStringLiteral("another program");
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
            database.setDatabaseName(path);
            QVERIFY(database.open());
            QSqlQuery query(database);
            if (foreign) {
                QVERIFY(query.exec(QStringLiteral("CREATE TABLE songs (title TEXT)")));
            } else {
                // A shell that does not know the write-ahead log holds the whole file.
                QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
                QVERIFY(query.exec(QStringLiteral("BEGIN EXCLUSIVE")));
                QVERIFY(query.exec(QStringLiteral("UPDATE attempts SET letters = 6")));
            }
        }
        // Read for the foreign database alone. On POSIX systems, closing a file can drop the locks
        // this process holds on it, so reading the held record here could loosen the very hold
        // being tested.
        const QByteArray foreignBytes = foreign ? ReadBytes(path) : QByteArray();
        {
            RecordStore store(path);
            QCOMPARE(store.Open(),
                     foreign ? RecordStore::Opening::Unavailable : RecordStore::Opening::Held);
            // Added while the file cannot be written. The held record must keep this attempt
            // waiting, while for the foreign database it is dropped and counted as a failure.
            store.Add(attempt, {});
            if (!foreign) {
                QTest::qWait(3000);
                // The named connection outlives the block that opened it, and with it the
                // transaction, so it can be fetched by name to commit.
                QVERIFY(QSqlQuery(QSqlDatabase::database(other)).exec(QStringLiteral("COMMIT")));
            }
            // True in both cases: the wait is over when nothing is left to write, be it written or
            // dropped. Whether it succeeded is told by WritingHasFailed.
            QVERIFY(store.WaitUntilWritten(20000));
            QCOMPARE(store.WritingHasFailed(), foreign);
        }
        QSqlDatabase::removeDatabase(other);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bad")));
        if (foreign) {
            QCOMPARE(ReadBytes(path), foreignBytes);
        } else {
            const QList<Attempt> kept = RecordReader(path).AttemptsOf(attempt.medium);
            QCOMPARE(kept.size(), 2);
            // The 6 comes from the other program's update, so its change was kept and the waiting
            // attempt was added beside it.
            QCOMPARE(kept.first().letters, 6);
        }
    }

    // A full disk: no fresh record can be begun, and a good record is never
    // kept aside for it; what cannot be written is dropped with one word.
    void aFullDiskStopsTheRecordNotPractice() {
        TestWorld world;
        // Lies in the world's folder and is declared after it, so it is destroyed first.
        SmallFileSystem disk(world.Path(QStringLiteral("disk")));
        // Where no small file system can be had, the test is skipped with the reason instead of
        // failing.
        if (!disk.IsMounted())
            QSKIP(qPrintable(QStringLiteral("no small file system: ") + disk.WhyNot()));
        const QString path = RecordFileIn(disk.Path());
        Attempt attempt = SentenceAttempt("s1", 5, 1, 0, true);
        attempt.medium = {QStringLiteral("/a.mp3"), 1, QByteArray(20, 'a')};
        const QList<Miss> misses{{kMorning, u'a', u'b', QStringLiteral("word"), 0}};

        disk.Fill();
        {
            RecordStore store(path);
            QCOMPARE(store.Open(), RecordStore::Opening::Unavailable);
            store.Add(attempt, misses);
            QVERIFY(store.WaitUntilWritten(10000));
        }
        // The failed opening must leave nothing behind, not even an empty file, or the next store
        // would find something there that is no record.
        QVERIFY(!QFileInfo::exists(path));
        disk.FreeSpace();

        RecordStore store(path);
        QCOMPARE(store.Open(), RecordStore::Opening::Opened);
        store.Add(attempt, misses);
        QVERIFY(store.WaitUntilWritten(10000));
        // The spy is set up once the good attempt is written, so what it counts comes from the
        // full disk.
        QSignalSpy failed(&store, &RecordStore::WritingFailed);
        QVERIFY(!store.WritingHasFailed());
        disk.Fill();
        // Enough that the file must grow.
        for (int i = 0; i < 50; ++i)
            store.Add(attempt, QList<Miss>(100, misses.first()));
        QVERIFY(store.WaitUntilWritten(10000));
        // The signal may arrive after the wait has returned, so this runs the event loop until it
        // does.
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(store.WritingHasFailed());
        // Once writing has failed, further attempts are dropped without a second signal. The short
        // wait below gives an unwanted one time to show up.
        for (int i = 0; i < 50; ++i)
            store.Add(attempt, QList<Miss>(100, misses.first()));
        QVERIFY(store.WaitUntilWritten(10000));
        QTest::qWait(50);
        QCOMPARE(failed.size(), 1);
        disk.FreeSpace();

        RecordStore reopened(path);
        QCOMPARE(reopened.Open(), RecordStore::Opening::Opened);
        // Just the attempt written before the disk was filled: none of the hundred added later may
        // appear, not even in part, although there is room again.
        QCOMPARE(RecordReader(path).AttemptsOf(attempt.medium).size(), 1);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bad")));
    }

    // Attempts, misses, then each sentence's schedule (two misses in 12 letters: due again
    // the next day), one header row, fields quoted as RFC 4180 says.
    void theExportWritesAttemptsMissesThenSchedules() {
        TestWorld world;
        const QString path = RecordFileIn(world.Home());
        const QString csv = world.Path(QStringLiteral("record.csv"));
        // UTC is given explicitly, so the times expected in the text hold in whatever time zone
        // the test runs.
        Attempt attempt = SentenceAttempt(QStringLiteral("Line 1, \"hello\""), 12, 2, 1, true,
                                          QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
        // Ten million units make a second in the export: 15,000,000 becomes 1.500 and 32,500,000
        // becomes 3.250.
        attempt.rangeStart = 15'000'000;
        attempt.rangeEnd = 32'500'000;
        // The first byte of the hash is zero, so the hash must be handled as bytes with a length
        // and not as text that ends at a zero.
        attempt.medium = {QStringLiteral("/media/日本語.mp3"), 1234, QByteArray::fromHex("00ff10")};
        attempt.plays = 2;
        attempt.rates = {1.0, 0.75};
        attempt.seconds = 7.25;
        attempt.wordsPlayed = 3;
        const QDateTime at = attempt.started.addSecs(2);
        {
            RecordStore store(path);
            QCOMPARE(store.Open(), RecordStore::Opening::Opened);
            store.Add(attempt, {{at, u'ö', u'o', QStringLiteral("schön"), 3},
                                {at, u',', u'.', QStringLiteral("two\nlines"), 9}});
            QVERIFY(store.WaitUntilWritten(10000));
        }
        QString why;
        QVERIFY2(ExportRecord(path, csv, &why), qPrintable(why));
        // The header names 25 columns, and a row leaves empty what its kind does not have, so the
        // columns stay aligned: the attempt ends in eight empty fields. A miss names its attempt
        // by number and does not repeat the medium. A quote inside a field is doubled, the line
        // break in a word stays as it is between quotes, and rows end in a carriage return and a
        // line feed.
        QCOMPARE(
            CsvText(csv),
            QStringLiteral(
                "record,attempt,time,medium,size,hash,range,start,end,letters,misses,hints,"
                "words_played,plays,rates,seconds,finished,expected,typed,word,place,due,interval,"
                "ease,"
                "repetitions\r\n"
                "attempt,1,2026-03-02T09:00:00.000Z,/media/日本語.mp3,1234,00ff10,"
                "\"Line 1, \"\"hello\"\"\",1.500,3.250,12,2,1,3,2,1 0.75,7.250,1,,,,,,,,\r\n"
                "miss,1,2026-03-02T09:00:02.000Z,,,,,,,,,,,,,,,ö,o,schön,3,,,,\r\n"
                "miss,1,2026-03-02T09:00:02.000Z,,,,,,,,,,,,,,,\",\",.,\"two\nlines\",9,,,,\r\n"
                "schedule,,,/media/日本語.mp3,1234,00ff10,\"Line 1, \"\"hello\"\"\",1.500,"
                "3.250,,,,,,,,,,,,,2026-03-03,1,2.50,0\r\n"));
    }

    void theExportFailsWithAReason_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reasonNames");
        // The first three rows fail on the record and the last two on the target, so the expected
        // words also tell which side was blamed.
        QTest::newRow("no record") << "missing.sqlite"
                                   << "out.csv"
                                   << "no practice record";
        QTest::newRow("a folder as the record") << "folder"
                                                << "out.csv"
                                                << "no practice record";
        QTest::newRow("a record that is no database") << "garbage.sqlite"
                                                      << "out.csv"
                                                      << "cannot read the practice record";
        QTest::newRow("a folder as the target") << "record.sqlite"
                                                << "folder"
                                                << "cannot write";
        // The target's parent is a plain file, so no file can be created below it.
        QTest::newRow("a target through a file") << "record.sqlite"
                                                 << "garbage.sqlite/out.csv"
                                                 << "cannot write";
    }
    void theExportFailsWithAReason() {
        QFETCH(QString, record);
        QFETCH(QString, target);
        QFETCH(QString, reasonNames);
        TestWorld world;
        QDir().mkpath(world.Path(QStringLiteral("folder")));
        WriteBytes(world.Path(QStringLiteral("garbage.sqlite")), QByteArray(4096, 'g'));
        {
            // Opening is enough to make a readable record. The rows about the target need one, so
            // that nothing but the target can fail.
            RecordStore store(world.Path(QStringLiteral("record.sqlite")));
            QCOMPARE(store.Open(), RecordStore::Opening::Opened);
        }
        QString why;
        QVERIFY(!ExportRecord(world.Path(record), world.Path(target), &why));
        QVERIFY2(why.contains(reasonNames), qPrintable(why));
        // The reason is one line that ends in or contains a single line break, fit to be printed
        // as it is.
        QCOMPARE(why.count(u'\n'), 1);
        // A failed export must not leave a target behind, and the garbage file, as record or as
        // part of the target's path, must stay as it was.
        QVERIFY(!QFileInfo::exists(world.Path(QStringLiteral("out.csv"))));
        QCOMPARE(ReadBytes(world.Path(QStringLiteral("garbage.sqlite"))), QByteArray(4096, 'g'));
    }
};

// Runs with a core application, so no display is needed, yet there is an event loop for signals
// and waits. The moc file is included below because the class with Q_OBJECT is defined in a source
// file and not in a header.
QTEST_GUILESS_MAIN(TestRecord)
#include "test_record.moc"
