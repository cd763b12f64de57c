// Drill mode: the plan of repeats, speeds and pauses as plain logic, and the
// drill played through the media graph into a tap: what is heard, in order,
// with its pauses, and how navigation starts it over.

#include "app/data_folder.h"
#include "app/main_frame.h"
#include "base/command_ids.h"
#include "base/messages.h"
#include "drill/drill_plan.h"
#include "drill/drill_runner.h"
#include "drill/resume_keeper.h"
#include "drill/resume_points.h"
#include "files/sidecar_paths.h"
#include "media_fixtures.h"
#include "platform/settings_store.h"
#include "playback/playback.h"
#include "playback/tool_sliders.h"
#include "ranges/play_range.h"
#include "test_world.h"
#include "view/child_view.h"

#include <QtTest>

#include <cmath>

namespace {

constexpr MediaTime kSecond = kMediaTimePerSecond;
constexpr MediaTime kMs = kSecond / 1000;

QByteArray RangeFile(const QList<std::pair<MediaTime, MediaTime>>& ranges) {
    QString text;
    int number = 0;
    for (const auto& [start, end] : ranges)
        text += QStringLiteral("r%1●御●目●%2●御●目●%3\n").arg(++number).arg(start).arg(end);
    return Utf16WithBom(text);
}

// Drill settings and, in `folder`, a two-second tone with the named ranges r1
// (0.2-0.6 s) and r2 (1.0-1.4 s).
void MakeTwoRangeDrill(const QString& folder, int repeats, const QString& speeds, int pauseMs) {
    WriteSetting(Setting::kRepType, static_cast<int>(PlayMode::Drill));
    WriteSetting(Setting::kDrillRepeats, repeats);
    WriteSetting(Setting::kDrillSpeeds, speeds);
    WriteSetting(Setting::kDrillPause, pauseMs);
    const QString track = MakeToneWav(folder, QStringLiteral("track.wav"), 2.0);
    WriteBytes(RangeFilePath(track),
               RangeFile({{2 * kSecond / 10, 6 * kSecond / 10}, {kSecond, 14 * kSecond / 10}}));
}

// A one-second track heard whole. The tap counts samples, so a busy machine
// does not lengthen or shorten what it hears within one opening; the margin
// is for the 1 ms windows that tell sound from silence and a track's first
// buffer. A track opened where it was left (0.4 s or more in) lacks far more.
bool IsWholeTrack(const AudioTap::Stretch& stretch) {
    return std::abs(stretch.endMs - stretch.startMs - 1000.0) < 40.0;
}

QString Describe(const std::vector<AudioTap::Stretch>& heard, size_t index) {
    QStringList lengths;
    for (const AudioTap::Stretch& stretch : heard)
        lengths.append(QString::number(stretch.endMs - stretch.startMs, 'f', 0));
    return QStringLiteral("stretch %1 of %2 ms").arg(index).arg(lengths.join(u' '));
}

} // namespace

using Steps = QList<DrillPlan::Step>;
Q_DECLARE_METATYPE(DrillSettings)

class TestDrill : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;

    // A folder of three one-second tones, a.wav, b.wav and c.wav.
    QString MakeThreeTracks(const QString& name) {
        const QString folder = m_world->Path(name);
        for (const char* track : {"a.wav", "b.wav", "c.wav"})
            MakeToneWav(folder, QString::fromLatin1(track), 1.0);
        return folder;
    }

  private slots:
    void initTestCase() {
        m_world = std::make_unique<TestWorld>();
        WriteSetting(Setting::kVersion, Setting::kCurrentVersion);
        WriteSetting(Setting::kEffect, 2);
    }
    void cleanup() {
        for (const NumberSetting* setting :
             {&Setting::kDrillRepeats, &Setting::kDrillPause, &Setting::kDrillPauseRate,
              &Setting::kDrillHoldTyping, &Setting::kDrillWait, &Setting::kRepType,
              &Setting::kSpeedChange}) {
            WriteSetting(*setting, setting->defaultValue);
        }
        WriteSetting(Setting::kDrillSpeeds, Setting::kDrillSpeeds.defaultValue());
        m_world->TakeMessages();
    }

    // Each row: the steps of a 2-second range after each repeat in turn.
    void thePlanCountsRepeatsAndSpeeds_data() {
        QTest::addColumn<DrillSettings>("settings");
        QTest::addColumn<Steps>("steps");
        const MediaTime second = kSecond;
        QTest::newRow("the defaults") << DrillSettings{}
                                      << Steps{{false, 1.0, second},
                                               {false, 1.0, second},
                                               {true, 0.75, second},
                                               {false, 1.0, second}};
        QTest::newRow("the last speed holds")
            << DrillSettings{.repeats = 4, .speedsPercent = {50, 80}, .pauseMs = 0}
            << Steps{{false, 0.8, 0}, {false, 0.8, 0}, {false, 0.8, 0}, {true, 0.5, 0}};
        QTest::newRow("until the learner moves on")
            << DrillSettings{.repeats = 0, .speedsPercent = {100}, .pauseMs = 250}
            << Steps{{false, 1.0, 250 * kMs}, {false, 1.0, 250 * kMs}, {false, 1.0, 250 * kMs}};
        // Half of what was heard: 2 s at 0.5x is 4 s heard, 2 s of pause; at 2x, 0.5 s.
        QTest::newRow("a pause in proportion")
            << DrillSettings{.repeats = 2, .speedsPercent = {50, 200}, .pauseRatePercent = 50}
            << Steps{{false, 2.0, 2 * second}, {true, 0.5, second / 2}};
        QTest::newRow("a proportional pause is at least half a second")
            << DrillSettings{.repeats = 1, .speedsPercent = {200}, .pauseRatePercent = 10}
            << Steps{{true, 2.0, second / 2}};
        QTest::newRow("and at most 15 seconds")
            << DrillSettings{.repeats = 1, .speedsPercent = {50}, .pauseRatePercent = 500}
            << Steps{{true, 0.5, 15 * second}};
        QTest::newRow("waiting for a key")
            << DrillSettings{.repeats = 2, .speedsPercent = {100}, .waitForKey = true}
            << Steps{{false, 1.0, std::nullopt}, {true, 1.0, std::nullopt}};
    }
    void thePlanCountsRepeatsAndSpeeds() {
        QFETCH(DrillSettings, settings);
        QFETCH(Steps, steps);
        DrillPlan plan(settings);
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const DrillPlan::Step step = plan.Advance(2 * kSecond);
            QCOMPARE(step.moveOn, steps[i].moveOn);
            QCOMPARE(step.rate, steps[i].rate);
            QCOMPARE(step.pause, steps[i].pause);
            QCOMPARE(plan.Rate(), steps[i].rate);
        }
        plan.Restart();
        QCOMPARE(plan.Repeat(), 1);
        QCOMPARE(plan.Rate(), settings.speedsPercent.first() / 100.0);
    }

    void aRepeatWithoutAPauseJoinsAtAnySpeed() {
        DrillPlan plan({.repeats = 3, .speedsPercent = {100, 100, 75}, .pauseMs = 0});
        QVERIFY(plan.JoinsWithoutBreak(kSecond));
        plan.Advance(kSecond);
        QVERIFY(plan.JoinsWithoutBreak(kSecond)); // the speed changes with the repeat
        plan.Advance(kSecond);
        QVERIFY(!plan.JoinsWithoutBreak(kSecond)); // the next range follows
        plan.SetSettings({.repeats = 3, .speedsPercent = {100}, .pauseMs = 1});
        QVERIFY(!plan.JoinsWithoutBreak(kSecond));
        plan.SetSettings({.repeats = 3, .speedsPercent = {100}, .pauseMs = 0, .waitForKey = true});
        QVERIFY(!plan.JoinsWithoutBreak(kSecond));
    }

    void storedValuesAreTakenWithinTheirBounds() {
        WriteSetting(Setting::kDrillRepeats, 1000);
        WriteSetting(Setting::kDrillSpeeds, QStringLiteral(" 10, x,300 ,90"));
        WriteSetting(Setting::kDrillPause, -5);
        WriteSetting(Setting::kDrillPauseRate, 9999);
        const DrillSettings read = ReadDrillSettings();
        QCOMPARE(read.repeats, DrillSettings::kMostRepeats);
        QCOMPARE(read.speedsPercent, (QList<int>{50, 200, 90}));
        QCOMPARE(read.pauseMs, 0);
        QCOMPARE(read.pauseRatePercent, DrillSettings::kLargestPauseRate);
        QCOMPARE(ParseDrillSpeeds(QStringLiteral("fast")), DrillSettings{}.speedsPercent);
        StoreDrillSettings(read);
        QCOMPARE(ReadSetting(Setting::kDrillSpeeds), QStringLiteral("50,200,90"));
    }

    void aHeldPauseWaitsForTheTypingToStop() {
        QCOMPARE(PauseEnd(0, kSecond, std::nullopt, true), kSecond);
        QCOMPARE(PauseEnd(0, kSecond, 700 * kMs, true), 1700 * kMs);
        QCOMPARE(PauseEnd(0, kSecond, 700 * kMs, false), kSecond);
        QCOMPARE(PauseEnd(5 * kSecond, kSecond, 700 * kMs, true), 6 * kSecond);
    }

    void theStatusSaysWhereTheDrillStands() {
        QCOMPARE(DrillStatusText(2, 3, 0.75, 600 * kMs),
                 QStringLiteral("2/3 · 0.75× · 次まで 0.6 秒"));
        QCOMPARE(DrillStatusText(7, 0, 1.0, std::nullopt), QStringLiteral("7 · 1.00×"));
    }

    // Two ranges, each twice with a 300 ms pause, then the next file (the same one again).
    void aDrillIsHeardRepeatAfterRepeat() {
        const QString folder = m_world->Path(QStringLiteral("drill"));
        MakeTwoRangeDrill(folder, 2, QStringLiteral("100"), 300);
        AudioTap tap;
        CMainFrame frame;
        frame.show();
        frame.OpenPath(folder, false);
        RangeList& ranges = frame.findChild<CPlayRange*>()->Ranges();
        QCOMPARE(ranges.CurrentRange(), QStringLiteral("r1"));
        QTRY_COMPARE_WITH_TIMEOUT(ranges.CurrentRange(), QStringLiteral("r2"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(ranges.CurrentRange(), QStringLiteral("r1"), 5000);
        const std::vector<AudioTap::Stretch> blocks = tap.HeardStretches();
        QVERIFY2(blocks.size() >= 4, qPrintable(QString::number(blocks.size())));
        for (int i = 0; i < 4; ++i) {
            const double length = blocks[i].endMs - blocks[i].startMs;
            QVERIFY2(std::abs(length - 400) < 60, qPrintable(QString::number(length)));
            if (i == 0) continue;
            // The pause is timed by the clock of the program, not the sink's: load can
            // only make it longer (a late timer, a slow restart). A pause skipped is
            // about 0, one taken twice about 600.
            const double pause = blocks[i].startMs - blocks[i - 1].endMs;
            QVERIFY2(pause > 250 && pause < 600, qPrintable(QString::number(pause)));
        }
    }

    // Without a pause, the second repeat follows the first at once at its own
    // speed: each range is heard as one stretch as long as the range at 75 %
    // and then at 100 %, and the speed in force is the second repeat's.
    void aRepeatWithoutAPauseJoinsAtItsOwnSpeed() {
        const QString folder = m_world->Path(QStringLiteral("joined"));
        MakeTwoRangeDrill(folder, 2, QStringLiteral("75,100"), 0);
        AudioTap tap;
        CMainFrame frame;
        frame.show();
        frame.OpenPath(folder, false);
        MediaPlayer& player = frame.PlaybackPart().Player();
        const DrillPlan& plan = frame.findChild<DrillRunner*>()->Plan();
        RangeList& ranges = frame.findChild<CPlayRange*>()->Ranges();
        QTRY_COMPARE_WITH_TIMEOUT(plan.Repeat(), 2, 5000);
        QCOMPARE(player.RateInForce(), 1.0);
        QVERIFY(!player.IsStopped());
        QTRY_COMPARE_WITH_TIMEOUT(ranges.CurrentRange(), QStringLiteral("r2"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(ranges.CurrentRange(), QStringLiteral("r1"), 5000);
        const std::vector<AudioTap::Stretch> blocks = tap.HeardStretches();
        QVERIFY2(blocks.size() >= 2, qPrintable(QString::number(blocks.size())));
        for (int i = 0; i < 2; ++i) {
            const double length = blocks[i].endMs - blocks[i].startMs;
            QVERIFY2(std::abs(length - (400 / 0.75 + 400)) < 80,
                     qPrintable(QString::number(length)));
        }
    }

    // F10 on a range stopped or playing half-way: the drill's first pass is
    // still the whole range from its start, at the drill's speed, though speed
    // change ("spdchg") is off, and the toolbar's readout says that speed.
    void aDrillBegunHalfWayPlaysItsFirstPassWhole_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("stopFirst");
        QTest::newRow("stopped, 60 %") << 60 << true;
        QTest::newRow("stopped, 100 %") << 100 << true;
        QTest::newRow("playing, 60 %") << 60 << false;
        QTest::newRow("playing, 200 %") << 200 << false;
    }
    void aDrillBegunHalfWayPlaysItsFirstPassWhole() {
        QFETCH(int, percent);
        QFETCH(bool, stopFirst);
        WriteSetting(Setting::kSpeedChange, 0);
        WriteSetting(Setting::kRepType, static_cast<int>(PlayMode::Repeat));
        WriteSetting(Setting::kDrillRepeats, 2);
        WriteSetting(Setting::kDrillSpeeds, QString::number(percent));
        WriteSetting(Setting::kDrillPause, 1000);
        const QString track = MakeToneWav(m_world->Path(QStringLiteral("half-way")),
                                          QStringLiteral("track.wav"), 3.0);
        AudioTap tap;
        CMainFrame frame;
        frame.show();
        QVERIFY(frame.OpenMedia(track));
        MediaPlayer& player = frame.PlaybackPart().Player();
        constexpr MediaTime start = kSecond / 2, end = 2 * kSecond;
        frame.PlaybackPart().Controller().SetRange(start, end);
        const auto position = [&player] {
            MediaTime current = 0, stop = 0;
            player.Graph().GetPositions(current, stop);
            return current;
        };
        QTRY_VERIFY_WITH_TIMEOUT(position() > kSecond, 3000);
        if (stopFirst) QVERIFY(frame.OnCommand(Command::kPlayStop));
        const size_t before = tap.HeardStretches().size();
        QVERIFY(frame.OnCommand(Command::kModeDrill));
        if (stopFirst) QVERIFY(frame.OnCommand(Command::kPlayStop));
        QVERIFY(!player.IsStopped());
        QCOMPARE(player.RateInForce(), percent / 100.0);
        QCOMPARE(frame.findChild<CToolSliders*>()->Sliders().SpeedReadout(),
                 QStringLiteral("×%1").arg(percent / 100.0, 0, 'f', 2));
        // The pass ends in the drill's pause.
        QTRY_VERIFY_WITH_TIMEOUT(player.IsStopped(), 5000);
        const std::vector<AudioTap::Stretch> heard = tap.HeardStretches();
        QVERIFY2(heard.size() > before, qPrintable(QString::number(heard.size())));
        // The tap counts samples, so a busy machine does not lengthen what it
        // hears; the tempo filter's window may trim a few tens of ms at either
        // edge. A pass begun where the range was stopped would lack 500 ms of
        // the range or more, 250 ms heard even at 200 %.
        const double expected = 1500.0 * 100 / percent;
        const double length = heard[before].endMs - heard[before].startMs;
        QVERIFY2(std::abs(length - expected) < 100,
                 qPrintable(QStringLiteral("%1 ms, expected %2").arg(length).arg(expected)));
    }

    void navigationAndF12StartOverOrReplay() {
        WriteSetting(Setting::kRepType, static_cast<int>(PlayMode::Drill));
        WriteSetting(Setting::kDrillRepeats, 3);
        WriteSetting(Setting::kDrillSpeeds, QStringLiteral("100,75"));
        WriteSetting(Setting::kDrillPause, 2000);
        const QString track = MakeToneWav(m_world->Path(QStringLiteral("navigation")),
                                          QStringLiteral("track.wav"), 2.0);
        WriteBytes(RangeFilePath(track),
                   RangeFile({{0, 3 * kSecond / 10}, {kSecond, 13 * kSecond / 10}}));
        CMainFrame frame;
        frame.show();
        QVERIFY(frame.OpenMedia(track));
        MediaPlayer& player = frame.PlaybackPart().Player();
        auto* pane = frame.findChild<CPlayRange*>();
        // The first repeat ends: a pause, with the next repeat's speed ready.
        QTRY_VERIFY_WITH_TIMEOUT(player.IsStopped(), 3000);
        QCOMPARE(player.RateInForce(), 0.75);
        // F12 plays it now, still the second repeat.
        frame.OnCommand(Command::kBackToRangeStart);
        QVERIFY(!player.IsStopped());
        QTRY_VERIFY_WITH_TIMEOUT(player.IsStopped(), 3000);
        QCOMPARE(player.RateInForce(), 0.75);
        // Down: the next range, from its first repeat at its first speed.
        SendAppMessage(pane, WM_APP_NEXT_RANGE);
        QCOMPARE(pane->Ranges().CurrentRange(), QStringLiteral("r2"));
        QCOMPARE(player.RateInForce(), 1.0);
        QVERIFY(!player.IsStopped());
        // Another play mode: the slider's speed again.
        frame.OnCommand(Command::kModeRepeat);
        QCOMPARE(player.RateInForce(), MediaPlayer::RateOf(player.SpeedPosition()));
    }

    // Three one-second tracks in list order, two rounds: each track is heard
    // whole every time, though the first round left each where it ended.
    void listOrderPlaysEachTrackWholeEveryRound() {
        WriteSetting(Setting::kRepType, static_cast<int>(PlayMode::ListOrder));
        const QString folder = MakeThreeTracks(QStringLiteral("rounds"));
        AudioTap tap;
        CMainFrame frame;
        frame.show();
        frame.OpenPath(folder, false);
        // The seventh stretch begins the third round: the sixth is over.
        QTRY_VERIFY_WITH_TIMEOUT(tap.HeardStretches().size() >= 7, 20000);
        const std::vector<AudioTap::Stretch> heard = tap.HeardStretches();
        for (size_t i = 0; i < 6; ++i)
            QVERIFY2(IsWholeTrack(heard[i]), qPrintable(Describe(heard, i)));
    }

    // Ctrl+N and Ctrl+P, and list order after them, play a track from its
    // start also when it was left half-way.
    void steppingToATrackLeftHalfWayPlaysItWhole() {
        WriteSetting(Setting::kRepType, static_cast<int>(PlayMode::ListOrder));
        const QString folder = MakeThreeTracks(QStringLiteral("half-way tracks"));
        AudioTap tap;
        CMainFrame frame;
        frame.show();
        frame.OpenPath(folder, false);
        MediaPlayer& player = frame.PlaybackPart().Player();
        const auto halfWay = [&player] {
            MediaTime current = 0, stop = 0;
            return player.IsOpen() && player.Graph().GetPositions(current, stop) &&
                   current > 4 * kSecond / 10;
        };
        QTRY_VERIFY_WITH_TIMEOUT(halfWay(), 3000);
        QVERIFY(frame.OnCommand(Command::kNextFile));
        QTRY_VERIFY_WITH_TIMEOUT(halfWay(), 3000);
        const size_t before = tap.HeardStretches().size();
        // Back to the first track, left at 0.4 s, then on to the second, left
        // there too.
        QVERIFY(frame.OnCommand(Command::kPreviousFile));
        QTRY_VERIFY_WITH_TIMEOUT(tap.HeardStretches().size() >= before + 3, 10000);
        const std::vector<AudioTap::Stretch> heard = tap.HeardStretches();
        for (size_t i = before; i < before + 2; ++i)
            QVERIFY2(IsWholeTrack(heard[i]), qPrintable(Describe(heard, i)));
    }

    // Where a medium was left comes back after a restart, typed text and all,
    // unless the file changed meanwhile.
    void aMediumComesBackAsItWasLeft() {
        QVERIFY(QDir().mkpath(DataFolderPath()));
        const QString track =
            MakeToneWav(m_world->Path(QStringLiteral("resume")), QStringLiteral("track.wav"), 2.0);
        WriteBytes(RangeFilePath(track),
                   RangeFile({{0, 5 * kSecond / 10}, {kSecond, 15 * kSecond / 10}}));
        const auto leave = [&] {
            auto* frame = new CMainFrame;
            frame->show();
            frame->OpenMedia(track);
            auto* pane = frame->findChild<CPlayRange*>();
            SendAppMessage(pane, WM_APP_NEXT_RANGE);
            SendAppMessage(pane, WM_APP_NEXT_RANGE);
            for (const QChar c : QStringLiteral("HELLO"))
                frame->Dictation().InputCharacter(c.unicode(), KeyCase::Lower);
            QVERIFY(frame->close());
        };
        leave();
        {
            CMainFrame frame;
            frame.show();
            QVERIFY(frame.OpenMedia(track));
            QCOMPARE(frame.findChild<CPlayRange*>()->Ranges().CurrentRange(), QStringLiteral("r2"));
            QCOMPARE(frame.PlaybackPart().Controller().RangeStart(), kSecond);
            // The position bar shows it too.
            QCOMPARE(frame.MainView()->Bar().RangeStart(), kSecond);
            QCOMPARE(frame.Dictation().Typed(), QStringLiteral("hello"));
        }
        leave();
        QFile file(track);
        QVERIFY(file.open(QIODevice::Append));
        file.write(QByteArray(2, '\0'));
        file.close();
        CMainFrame frame;
        frame.show();
        QVERIFY(frame.OpenMedia(track));
        QCOMPARE(frame.findChild<CPlayRange*>()->Ranges().CurrentRange(), RangeList::NoneName());
        QVERIFY(frame.Dictation().Typed().isEmpty());
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    // What was typed is on the disk a moment after the keys, the window still
    // open: a kill then loses nothing.
    void typedTextOutlivesAKill() {
        QVERIFY(QDir().mkpath(DataFolderPath()));
        const QString track =
            MakeToneWav(m_world->Path(QStringLiteral("kill")), QStringLiteral("track.wav"), 1.0);
        const QString store = DataFolderPath() + QStringLiteral("/resume.json");
        CMainFrame frame;
        frame.show();
        QVERIFY(frame.OpenMedia(track));
        for (const QChar c : QStringLiteral("KEPT"))
            frame.Dictation().InputCharacter(c.unicode(), KeyCase::Lower);
        const auto typedOnDisk = [&] {
            const std::optional<ResumePoint> point = ResumePoints(store).PointFor(track);
            return point ? point->typed : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(typedOnDisk(), QStringLiteral("kept"),
                                  ResumeKeeper::kDraftDelayMs + 1000);
    }

    // Waiting at a range end, the drill takes no typed character: a space goes
    // into the dictation, and only F9 or Insert starts the next repeat.
    void theWaitListensOnlyToKeysDictationNeverTypes() {
        const QString folder = m_world->Path(QStringLiteral("wait"));
        MakeTwoRangeDrill(folder, 3, QStringLiteral("100"), 500);
        WriteSetting(Setting::kDrillWait, 1);
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.OpenPath(folder, false);
        const auto* runner = frame.findChild<DrillRunner*>();
        QTRY_VERIFY_WITH_TIMEOUT(runner->IsWaitingForKey(), 5000);
        const int waitingAt = runner->Plan().Repeat();
        QWidget* view = frame.MainView();
        QTest::keyClicks(view, QStringLiteral("today we"));
        QCOMPARE(frame.Dictation().Typed(), QStringLiteral("today we"));
        QVERIFY(runner->IsWaitingForKey());
        QCOMPARE(runner->Plan().Repeat(), waitingAt);
        QTest::keyClick(view, Qt::Key_Insert);
        QVERIFY(!runner->IsWaitingForKey());
        QTRY_VERIFY_WITH_TIMEOUT(runner->IsWaitingForKey(), 5000);
        QCOMPARE(runner->Plan().Repeat(), waitingAt + 1);
        QVERIFY(frame.OnCommand(Command::kPlayStop));
        QVERIFY(!runner->IsWaitingForKey());
        QCOMPARE(frame.Dictation().Typed(), QStringLiteral("today we"));
        WriteSetting(Setting::kDrillWait, 0);
    }

    // A track that played to its end is no place to come back to: the next
    // time it starts from the beginning.
    void aTrackPlayedToItsEndComesBackAtItsStart() {
        QVERIFY(QDir().mkpath(DataFolderPath()));
        WriteSetting(Setting::kRepType, static_cast<int>(PlayMode::OneWay));
        const QString track =
            MakeToneWav(m_world->Path(QStringLiteral("ended")), QStringLiteral("track.wav"), 1.0);
        {
            CMainFrame frame;
            frame.show();
            QVERIFY(frame.OpenMedia(track));
            MediaPlayer& player = frame.PlaybackPart().Player();
            if (player.IsStopped()) QVERIFY(frame.OnCommand(Command::kPlayStop));
            QVERIFY(!player.IsStopped());
            QTRY_VERIFY_WITH_TIMEOUT(player.IsStopped(), 5000);
        }
        const std::optional<ResumePoint> point =
            ResumePoints(DataFolderPath() + QStringLiteral("/resume.json")).PointFor(track);
        QVERIFY(point);
        QCOMPARE(point->position, 0);
        WriteSetting(Setting::kRepType, static_cast<int>(PlayMode::Repeat));
    }
};

QTEST_MAIN(TestDrill)
#include "test_drill.moc"
