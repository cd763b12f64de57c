// The schedule of each sentence's next review and today's review round: the
// grades, SM-2's intervals, the due list, the round as plain logic, and the
// round in the program across two tracks.

#include "app/data_folder.h"
#include "app/main_frame.h"
#include "base/command_ids.h"
#include "base/messages.h"
#include "files/media_file_list.h"
#include "files/sidecar_paths.h"
#include "lesson_fixtures.h"
#include "media_fixtures.h"
#include "platform/settings_store.h"
#include "ranges/play_range.h"
#include "record/record_store.h"
#include "review/review_grade.h"
#include "review/review_list.h"
#include "review/review_part.h"
#include "review/review_reader.h"
#include "review/review_round.h"
#include "review/review_schedule.h"
#include "sentences/subtitle_import_dlg.h"
#include "test_world.h"
#include "widgets/command_table.h"

#include <QDir>
#include <QLabel>
#include <QtTest>

namespace {

const QDate kMonday(2026, 3, 2);
const MediumIdentity kTrackA{QStringLiteral("/lessons/a.mp3"), 100, QByteArray("ha")};
const MediumIdentity kTrackB{QStringLiteral("/lessons/b.mp3"), 200, QByteArray("hb")};

// A finished attempt at sentence `name` of `medium` on `day`: 40 letters in
// 30 seconds, heard twice, so "good" unless misses or hints say otherwise.
Attempt Typed(const MediumIdentity& medium, const QString& name, QDate day, int misses = 0,
              bool finished = true) {
    Attempt attempt;
    attempt.started = QDateTime(day, QTime(10, 0));
    attempt.medium = medium;
    attempt.rangeName = name;
    attempt.rangeStart = name.size() * 10'000'000LL;
    attempt.rangeEnd = attempt.rangeStart + 20'000'000;
    attempt.letters = 40;
    attempt.misses = misses;
    attempt.plays = 2;
    attempt.seconds = 30;
    attempt.finished = finished;
    return attempt;
}

ReviewGrade GradeFromLetter(QChar letter) {
    switch (letter.unicode()) {
    case 'a':
        return ReviewGrade::Again;
    case 'h':
        return ReviewGrade::Hard;
    case 'g':
        return ReviewGrade::Good;
    default:
        return ReviewGrade::Easy;
    }
}

const QString kFirst = QStringLiteral("001 Hi there.");
const QString kSecond = QStringLiteral("002 I am Ken.");

// The program with two tracks of the lesson, each cut into its sentences.
struct TwoTracks {
    CMainFrame* frame = new CMainFrame;
    QStringList tracks;

    ~TwoTracks() {
        delete frame;
        SetSubtitleImportHandler({});
    }
    RangeList& Ranges() { return frame->findChild<CPlayRange*>()->Ranges(); }
    QString OpenTrack() const { return frame->PlaybackPart().Player().MediaPath(); }
    void Make(const TestWorld& world) {
        frame->show();
        SetSubtitleImportHandler(AcceptAsShown);
        for (int i = 1; i <= 2; ++i) {
            // Tracks of their own sound, so that neither is taken for the other moved.
            const QString track = MakeToneWav(world.Path(QStringLiteral("lesson%1").arg(i)),
                                              QStringLiteral("track.wav"), 6.0, 300 + 40 * i);
            WriteBytes(SidecarPath(track, u".srt"), kLessonSrt);
            QVERIFY(frame->OpenMedia(track));
            QVERIFY(frame->OnCommand(Command::kImportSubtitles));
            tracks += track;
        }
    }
    // Types `letters` of sentence `name` of `track` in test mode, to its end,
    // and waits for the step to the next sentence.
    void Type(const QString& track, const QString& name, const QString& letters) {
        if (OpenTrack() != track) QVERIFY(frame->OpenMedia(track));
        frame->findChild<CPlayRange*>()->SelectRange(name);
        if (!frame->Dictation().IsTestMode()) QVERIFY(frame->OnCommand(Command::kTestMode));
        TypeLetters(frame->Dictation(), letters);
        QTRY_VERIFY(Ranges().CurrentRange() != name);
        QVERIFY(frame->Record().Store().WaitUntilWritten(5000));
        QCOMPARE(Attempts().last().rangeName, name);
    }
    QList<Attempt> Attempts() const {
        return ReadAllAttempts(RecordFileIn(DataFolderPath())).value_or(QList<Attempt>());
    }
    // The day after the attempts were made: every sentence typed is due.
    void MoveToTheNextDay() {
        const QDate next = Attempts().last().started.date().addDays(1);
        frame->Review().SetToday([next] { return next; });
        frame->Review().RefreshCount();
    }
    QString CountShown() const { return frame->Review().CountLabel()->text(); }
};

QStringList NamesOf(const QList<SentenceSchedule>& schedules) {
    QStringList names;
    for (const SentenceSchedule& schedule : schedules)
        names += QFileInfo(schedule.medium.path).baseName() + u':' + schedule.rangeName;
    return names;
}

} // namespace

class TestReview : public QObject {
    Q_OBJECT

  private slots:
    void anAttemptGradesItself_data() {
        QTest::addColumn<bool>("finished");
        QTest::addColumn<int>("letters");
        QTest::addColumn<int>("misses");
        QTest::addColumn<int>("hints");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("plays");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<ReviewGrade>("grade");
        QTest::newRow("left unfinished, clean so far")
            << false << 40 << 0 << 0 << 0 << 1 << 5.0 << ReviewGrade::Again;
        QTest::newRow("two misses in 39 letters")
            << true << 39 << 2 << 0 << 0 << 1 << 30.0 << ReviewGrade::Again;
        QTest::newRow("two misses in 40 letters")
            << true << 40 << 2 << 0 << 0 << 1 << 30.0 << ReviewGrade::Hard;
        QTest::newRow("one hint, fast")
            << true << 40 << 0 << 1 << 0 << 1 << 5.0 << ReviewGrade::Hard;
        QTest::newRow("a word heard alone, fast")
            << true << 40 << 0 << 0 << 1 << 1 << 5.0 << ReviewGrade::Hard;
        QTest::newRow("clean, heard once, two letters a second")
            << true << 40 << 0 << 0 << 0 << 1 << 20.0 << ReviewGrade::Easy;
        QTest::newRow("clean, heard once, slower")
            << true << 40 << 0 << 0 << 0 << 1 << 20.5 << ReviewGrade::Good;
        QTest::newRow("clean and fast, heard twice")
            << true << 40 << 0 << 0 << 0 << 2 << 10.0 << ReviewGrade::Good;
    }
    void anAttemptGradesItself() {
        QFETCH(bool, finished);
        QFETCH(int, letters);
        QFETCH(int, misses);
        QFETCH(int, hints);
        QFETCH(int, words);
        QFETCH(int, plays);
        QFETCH(double, seconds);
        QFETCH(ReviewGrade, grade);
        Attempt attempt;
        attempt.finished = finished;
        attempt.letters = letters;
        attempt.misses = misses;
        attempt.hints = hints;
        attempt.wordsPlayed = words;
        attempt.plays = plays;
        attempt.seconds = seconds;
        QCOMPARE(GradeOf(attempt), grade);
    }

    // SM-2's published intervals from a new item, each review made on the day
    // it is due: 1 and 6 days, then the interval times the ease (rounded up).
    void smTwoIntervalsFromANewItem_data() {
        QTest::addColumn<QString>("grades");
        QTest::addColumn<QList<int>>("intervals");
        QTest::addColumn<double>("ease");
        QTest::newRow("again") << "a" << QList<int>{1} << 2.5;
        QTest::newRow("hard") << "h" << QList<int>{1} << 2.36;
        QTest::newRow("good") << "g" << QList<int>{1} << 2.5;
        QTest::newRow("easy") << "e" << QList<int>{1} << 2.6;
        QTest::newRow("good thrice") << "ggg" << QList<int>{1, 6, 15} << 2.5;
        QTest::newRow("easy thrice") << "eee" << QList<int>{1, 6, 17} << 2.8;
        QTest::newRow("hard thrice") << "hhh" << QList<int>{1, 6, 14} << 2.08;
        QTest::newRow("a lapse starts over, the ease stays")
            << "ggeag" << QList<int>{1, 6, 15, 1, 1} << 2.6;
        QTest::newRow("the ease never falls below 1.3")
            << "hhhhhhhhh" << QList<int>{1, 6, 14, 30, 59, 107, 178, 271, 374} << 1.3;
    }
    void smTwoIntervalsFromANewItem() {
        QFETCH(QString, grades);
        QFETCH(QList<int>, intervals);
        QFETCH(double, ease);
        ReviewState state;
        QDate day = kMonday;
        QList<int> seen;
        for (QChar letter : grades) {
            state = Reviewed(state, GradeFromLetter(letter), day);
            QCOMPARE(state.due, day.addDays(state.intervalDays));
            seen += state.intervalDays;
            day = state.due;
        }
        QCOMPARE(seen, intervals);
        QVERIFY2(qAbs(state.ease - ease) < 1e-9, qPrintable(QString::number(state.ease)));
    }

    // Only reviews move the schedule: practice before the due day does not,
    // except a lapse, and unfinished tries alone or the model answer make none.
    void theScheduleIsReadFromTheAttempts() {
        Attempt modelAnswer = Typed(kTrackA, {}, kMonday);
        const QList<Attempt> attempts = {
            Typed(kTrackA, QStringLiteral("s1"), kMonday),
            Typed(kTrackA, QStringLiteral("s1"), kMonday),            // practice: nothing
            Typed(kTrackA, QStringLiteral("s1"), kMonday.addDays(1)), // due: 6 days
            Typed(kTrackA, QStringLiteral("s2"), kMonday),
            Typed(kTrackA, QStringLiteral("s2"), kMonday, 5),        // a lapse the same day
            Typed(kTrackA, QStringLiteral("s3"), kMonday, 0, false), // never finished
            modelAnswer,
            Typed(kTrackB, QStringLiteral("s1"), kMonday, 0, false),  // left: again
            Typed(kTrackB, QStringLiteral("s1"), kMonday.addDays(1)), // due again: 1 day
        };
        const QList<SentenceSchedule> schedules = SchedulesOf(attempts);
        QCOMPARE(NamesOf(schedules), QStringList({"a:s1", "a:s2", "b:s1"}));
        QCOMPARE(schedules.at(0).state.due, kMonday.addDays(7));
        QCOMPARE(schedules.at(0).state.repetitions, 2);
        QCOMPARE(schedules.at(1).state.due, kMonday.addDays(1));
        QCOMPARE(schedules.at(1).state.repetitions, 0);
        QCOMPARE(schedules.at(1).last.misses, 5);
        QCOMPARE(schedules.at(2).state.due, kMonday.addDays(2));
    }

    // The longest overdue first; sentences due the same day take turns by medium.
    void theDueListPutsOverdueFirstAndMixesMedia() {
        const QDate earlier = kMonday.addDays(-3);
        const QList<Attempt> attempts = {
            Typed(kTrackA, QStringLiteral("s1"), kMonday),
            Typed(kTrackA, QStringLiteral("s2"), kMonday),
            Typed(kTrackA, QStringLiteral("s3"), kMonday),
            Typed(kTrackB, QStringLiteral("s1"), kMonday),
            Typed(kTrackB, QStringLiteral("s2"), earlier),
            Typed(kTrackB, QStringLiteral("s3"), kMonday.addDays(1)),
        };
        const QList<SentenceSchedule> schedules = SchedulesOf(attempts);
        QCOMPARE(NamesOf(DueOn(schedules, kMonday)), QStringList({"b:s2"}));
        QCOMPARE(NamesOf(DueOn(schedules, kMonday.addDays(1))),
                 QStringList({"b:s2", "a:s1", "b:s1", "a:s2", "a:s3"}));
        QCOMPARE(DueOn(schedules, kMonday.addDays(2)).size(), 6);
    }

    // A round goes through the due list, passes over every sentence of a
    // medium that is lost (listed once), and when ended early goes on the same
    // day where it ended; the next day it starts afresh.
    void aRoundSkipsLostMediaAndResumes() {
        const QDate day = kMonday.addDays(1);
        const QList<SentenceSchedule> due =
            DueOn(SchedulesOf({Typed(kTrackA, QStringLiteral("s1"), kMonday),
                               Typed(kTrackA, QStringLiteral("s2"), kMonday),
                               Typed(kTrackB, QStringLiteral("s1"), kMonday),
                               Typed(kTrackB, QStringLiteral("s2"), kMonday)}),
                  day);
        ReviewRound round;
        QVERIFY(!round.Current());
        round.Start(due, day, QDateTime(day, QTime(8, 0)));
        QCOMPARE(round.Current()->rangeName, QStringLiteral("s1"));
        QCOMPARE(round.Current()->medium, kTrackA);
        round.Advance();
        QCOMPARE(round.Current()->medium, kTrackB);
        QVERIFY(round.MediumLost());
        QCOMPARE(round.Current()->medium, kTrackA);
        QCOMPARE(round.Current()->rangeName, QStringLiteral("s2"));
        round.End();
        QVERIFY(!round.IsRunning());
        QVERIFY(!round.Current());

        round.Start(due, day, QDateTime(day, QTime(8, 0)));
        QCOMPARE(round.Current()->medium, kTrackA);
        QCOMPARE(round.Current()->rangeName, QStringLiteral("s2"));
        QCOMPARE(round.Left(due, day).size(), 1);
        round.Advance();
        QVERIFY(!round.Current());
        QVERIFY(round.Left(due, day).isEmpty());
        QCOMPARE(round.Left(due, day.addDays(1)).size(), 4);
        QCOMPARE(round.LostMedia(), QStringList{kTrackB.path});
        QCOMPARE(round.Passed().size(), 2);

        round.Start(due, day.addDays(1), QDateTime(day.addDays(1), QTime(8, 0)));
        QCOMPARE(round.Current()->medium, kTrackA);
        QCOMPARE(round.Current()->rangeName, QStringLiteral("s1"));
        QVERIFY(round.LostMedia().isEmpty());
    }

    // Only what was typed since the round began, in its sentences, counts.
    void theDayResultCountsTheRoundsSentencesSinceItBegan() {
        const Attempt first = Typed(kTrackA, QStringLiteral("s1"), kMonday, 0, false);
        const Attempt again = Typed(kTrackA, QStringLiteral("s1"), kMonday, 10);
        const Attempt other = Typed(kTrackA, QStringLiteral("s2"), kMonday);
        const Attempt yesterday = Typed(kTrackA, QStringLiteral("s1"), kMonday.addDays(-1));
        const QSet<QString> round = {
            SentenceKey(kTrackA, first.rangeName, first.rangeStart, first.rangeEnd)};
        const ReviewDayResult result =
            DayResultOf({yesterday, first, again, other}, round, QDateTime(kMonday, QTime(8, 0)));
        QCOMPARE(result.sentences, 1);
        QCOMPARE(result.accuracy, 80.0 / 90.0);
        QCOMPARE(result.seconds, 60.0);
        QCOMPARE(DayResultText({12, 0.956, 250.4}),
                 QStringLiteral("復習は終わりました。12 文 · 正確さ 96% · 4 分 10 秒"));
    }

    // What --review-count says, read from a record on disk.
    void theDueCountIsReadFromTheRecord() {
        TestWorld world;
        const QString path = RecordFileIn(world.Home());
        QCOMPARE(DueCount(path, kMonday), 0);
        {
            RecordStore store(path);
            QCOMPARE(store.Open(), RecordStore::Opening::Opened);
            store.Add(Typed(kTrackA, QStringLiteral("s1"), kMonday), {});
            store.Add(Typed(kTrackB, QStringLiteral("s1"), kMonday.addDays(-5)), {});
            QVERIFY(store.WaitUntilWritten(10000));
        }
        QCOMPARE(DueCount(path, kMonday), 1);
        QCOMPARE(DueCount(path, kMonday.addDays(1)), 2);

        // A folder where the record should be cannot be read.
        QVERIFY(QDir(world.Home()).mkpath(QStringLiteral("folder/record.sqlite")));
        QCOMPARE(DueCount(RecordFileIn(world.Path(QStringLiteral("folder"))), kMonday),
                 std::nullopt);
    }

    void initTestCase() {
        WriteSetting(Setting::kVersion, 160);
        WriteSetting(Setting::kResume, 0);
    }

    // Ctrl+E across two tracks: the sentences typed the day before, media
    // taking turns; a finished sentence leads to the next in the other track,
    // Ctrl+N skips one, Esc ends the round and Ctrl+E goes on where it ended;
    // at the end the day's result.
    void aReviewRoundGoesAcrossTracks() {
        TestWorld world;
        QVERIFY(QDir().mkpath(DataFolderPath()));
        TwoTracks lesson;
        lesson.Make(world);
        lesson.Type(lesson.tracks[0], kFirst, QStringLiteral("Hithere"));
        lesson.Type(lesson.tracks[0], kSecond, QStringLiteral("IXXamKen"));
        lesson.Type(lesson.tracks[1], kFirst, QStringLiteral("Hithere"));
        QCOMPARE(lesson.CountShown(), QString());
        lesson.MoveToTheNextDay();
        QCOMPARE(lesson.CountShown(), QStringLiteral("復習 3"));

        // The first sentence of the round is open and half typed: it starts afresh.
        QVERIFY(lesson.frame->OpenMedia(lesson.tracks[0]));
        lesson.frame->findChild<CPlayRange*>()->SelectRange(kFirst);
        QVERIFY(lesson.frame->OnCommand(Command::kTestMode));
        TypeLetters(lesson.frame->Dictation(), QStringLiteral("Hi"));
        QVERIFY(lesson.frame->OnCommand(Command::kReviewToday));
        QVERIFY(lesson.frame->Review().IsRunning());
        QCOMPARE(lesson.OpenTrack(), lesson.tracks[0]);
        QCOMPARE(lesson.Ranges().CurrentRange(), kFirst);
        QVERIFY(lesson.frame->Dictation().IsTestMode());
        QCOMPARE(lesson.frame->Dictation().Typed(), QString());
        TypeLetters(lesson.frame->Dictation(), QStringLiteral("Hithere"));
        QTRY_COMPARE(lesson.OpenTrack(), lesson.tracks[1]);
        QCOMPARE(lesson.frame->FileList().CurrentFile(), lesson.tracks[1]);
        QCOMPARE(lesson.Ranges().CurrentRange(), kFirst);
        QTRY_COMPARE(lesson.CountShown(), QStringLiteral("復習 2"));

        QVERIFY(lesson.frame->OnCommand(Command::kNextFile)); // skipped
        QCOMPARE(lesson.OpenTrack(), lesson.tracks[0]);
        QCOMPARE(lesson.Ranges().CurrentRange(), kSecond);
        QVERIFY(lesson.frame->OnCommand(Command::kEndReview));
        QVERIFY(!lesson.frame->Review().IsRunning());
        QVERIFY(!lesson.frame->Commands().IsEnabled(Command::kEndReview));

        QVERIFY(lesson.frame->OpenMedia(lesson.tracks[1]));
        QVERIFY(lesson.frame->OnCommand(Command::kReviewToday));
        QCOMPARE(lesson.OpenTrack(), lesson.tracks[0]);
        QCOMPARE(lesson.Ranges().CurrentRange(), kSecond);
        QVERIFY(world.TakeMessages().isEmpty());
        TypeLetters(lesson.frame->Dictation(), QStringLiteral("IamKen"));
        QTRY_VERIFY(!lesson.frame->Review().IsRunning());
        const QList<MessageRequest> told = world.TakeMessages();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().text.startsWith(
                     QStringLiteral("復習は終わりました。2 文 · 正確さ 100% · ")),
                 qPrintable(told.first().text));
        QCOMPARE(lesson.CountShown(), QString()); // the one skipped is due, but today is done
    }

    // The Record pane's "復習" view starts the round at the sentence chosen. A
    // track that is gone is passed over and named once at the end; one that
    // moved is found again among the files of the list; opening another file
    // ends the round.
    void aRoundPassesOverALostTrackAndFindsAMovedOne() {
        TestWorld world;
        QVERIFY(QDir().mkpath(DataFolderPath()));
        TwoTracks lesson;
        lesson.Make(world);
        lesson.Type(lesson.tracks[0], kFirst, QStringLiteral("Hithere"));
        lesson.Type(lesson.tracks[0], kSecond, QStringLiteral("IamKen"));
        lesson.Type(lesson.tracks[1], kFirst, QStringLiteral("Hithere"));
        lesson.MoveToTheNextDay();
        lesson.frame->PlaybackPart().Player().CloseMedia(true);
        QVERIFY(QFile::remove(lesson.tracks[0]));
        // The folder moves, and the track's ranges and sentences with it.
        QVERIFY(
            QDir().rename(QFileInfo(lesson.tracks[1]).path(), world.Path(QStringLiteral("moved"))));
        const QString moved = world.Path(QStringLiteral("moved/track.wav"));
        lesson.frame->OpenPath(world.Path(QStringLiteral("moved")), false);
        QCOMPARE(lesson.OpenTrack(), moved);

        CReviewList* list = lesson.frame->Review().List();
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(list->item(1, 1)->text(), kFirst);
        QCOMPARE(list->item(2, 1)->text(), kSecond);
        list->setCurrentCell(1, 0);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(lesson.frame->Review().IsRunning());
        QCOMPARE(lesson.OpenTrack(), moved);
        QCOMPARE(lesson.Ranges().CurrentRange(), kFirst);
        TypeLetters(lesson.frame->Dictation(), QStringLiteral("Hithere"));
        QTRY_VERIFY(!lesson.frame->Review().IsRunning());
        const QList<MessageRequest> told = world.TakeMessages();
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().text.count(lesson.tracks[0]), 1);
        QVERIFY2(told.first().text.startsWith(QStringLiteral("復習は終わりました。1 文")),
                 qPrintable(told.first().text));
        QVERIFY(lesson.Attempts().size() >= 3); // nothing dropped from the record

        // Started again: nothing left to do today but the result.
        lesson.frame->Review().SetToday([] { return QDate(2030, 1, 1); });
        QVERIFY(lesson.frame->OnCommand(Command::kReviewToday));
        QCOMPARE(lesson.OpenTrack(), moved);
        QVERIFY(lesson.frame->Review().IsRunning());
        QVERIFY(lesson.frame->OpenMedia(moved));
        QVERIFY(!lesson.frame->Review().IsRunning());
        world.TakeMessages();
    }
};

QTEST_MAIN(TestReview)
#include "test_review.moc"
