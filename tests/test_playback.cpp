#include "base/messages.h"
#include "media_fixtures.h"
#include "platform/settings_store.h"
#include "playback/playback.h"
#include "test_world.h"

#include <QtTest>

#include <malloc.h>

namespace {

constexpr MediaTime kSecond = kMediaTimePerSecond;
constexpr MediaTime kTolerance = kSecond / 5;

// The windows around the playback part, as far as the tests need them.
class FakeWindows : public PlaybackHost {
  public:
    QStringList extensions{QStringLiteral("wav"), QStringLiteral("mp3")};
    QStringList files;
    qsizetype current = 0;
    bool dragging = false;
    bool editorOpen = false;
    QList<MediaTime> positions;
    MediaTime shownStart = -1, shownEnd = -1;
    int opened = 0, renderFailures = 0;
    QList<bool> closes;

    bool IsDragging() override { return dragging; }
    bool IsEditorOpen() override { return editorOpen; }
    void UpdatePosition(MediaTime position) override { positions.append(position); }
    void ShowRange(MediaTime start, MediaTime end) override {
        shownStart = start;
        shownEnd = end;
    }
    std::optional<QString> NextFile() override { return Step(1); }
    std::optional<QString> PreviousFile() override { return Step(-1); }
    bool HasOtherFiles() override { return files.size() > 1; }
    bool HasValidExtension(const QString& path) override {
        return extensions.contains(QFileInfo(path).suffix());
    }
    QWidget* MessageOwner() override { return nullptr; }
    void MediaOpened() override { ++opened; }
    void MediaRenderFailed() override { ++renderFailures; }
    void MediaClosed(bool reset) override { closes.append(reset); }

  private:
    std::optional<QString> Step(int step) {
        if (files.isEmpty()) return std::nullopt;
        current = (current + step + files.size()) % files.size();
        return files[current];
    }
};

// Receives the messages sent to the main frame and hands them to the playback part, as the frame
// does.
class FrameStandIn : public QObject {
  public:
    explicit FrameStandIn(Playback& playback) : m_playback(playback) {}

  protected:
    bool event(QEvent* event) override {
        AppMessageEvent* message = AppMessageEvent::From(event);
        return message ? m_playback.HandleMessage(*message) : QObject::event(event);
    }

  private:
    Playback& m_playback;
};

struct ProcessFootprint {
    qsizetype threads = 0;
    qsizetype fileDescriptors = 0;
    qint64 heapInUseKiB = 0; // what the program holds, without the allocator's free pages
};

ProcessFootprint CurrentFootprint() {
    const auto entries = [](const char* folder) {
        return QDir(QString::fromLatin1(folder))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
            .size();
    };
    const struct mallinfo2 heap = mallinfo2();
    return {entries("/proc/self/task"), entries("/proc/self/fd"),
            static_cast<qint64>((heap.uordblks + heap.hblkhd) / 1024)};
}

} // namespace

class TestPlayback : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<FakeWindows> m_windows;
    std::unique_ptr<Playback> m_playback;
    std::unique_ptr<FrameStandIn> m_frame;
    QString m_short, m_long, m_other;

    MediaPlayer& Player() { return m_playback->Player(); }
    RangeController& Controller() { return m_playback->Controller(); }
    MediaTime Position() {
        MediaTime current = 0, stop = 0;
        Player().Graph().GetPositions(current, stop);
        return current;
    }
    // How often the position shown has moved back since the list was cleared.
    int Loops() const {
        int count = 0;
        for (qsizetype i = 1; i < m_windows->positions.size(); ++i) {
            if (m_windows->positions[i] < m_windows->positions[i - 1]) ++count;
        }
        return count;
    }
    void Send(AppMessage message, double fraction) {
        SendFraction(m_frame.get(), message, fraction);
    }
    void OpenStopped(const QString& path) {
        QVERIFY(Player().OpenMedia(path));
        Controller().PlayOrStop();
        QVERIFY(Player().IsStopped());
    }

  private slots:
    void initTestCase() {
        m_world = std::make_unique<TestWorld>();
        m_short = MakeToneWav(m_world->Home(), QStringLiteral("short one.wav"), 1.0);
        m_long = MakeToneWav(m_world->Home(), QStringLiteral("long.wav"), 4.0);
        m_other = MakeToneMp3(m_world->Home(), QStringLiteral("其の二.mp3"), 1.0);
    }
    void init() {
        m_windows = std::make_unique<FakeWindows>();
        m_playback = std::make_unique<Playback>(*m_windows, AudioOutput::Null);
        m_frame = std::make_unique<FrameStandIn>(*m_playback);
    }
    void cleanup() {
        m_frame.reset();
        m_playback.reset();
        m_world->TakeMessages();
    }
    void cleanupTestCase() { m_world.reset(); }

    void openingPlaysTheWholeMedium() {
        QVERIFY(Player().OpenMedia(m_long));
        QVERIFY(Player().IsOpen());
        QVERIFY(!Player().IsStopped());
        QVERIFY(m_playback->IsTicking());
        QVERIFY(qAbs(Player().Duration() - 4 * kSecond) < kTolerance);
        QCOMPARE(Controller().RangeStart(), MediaTime(0));
        QCOMPARE(Controller().RangeEnd(), Player().Duration());
        QCOMPARE(m_windows->shownEnd, Player().Duration());
        QCOMPARE(Player().VideoSize(), QSize(0, 0));
        QCOMPARE(m_windows->opened, 1);
        QTRY_VERIFY(!m_windows->positions.isEmpty() && m_windows->positions.last() > kSecond / 2);

        QCOMPARE(Player().MediaPath(), m_long);

        QVERIFY(Player().OpenMedia(m_short)); // the old medium is closed with a reset first
        QCOMPARE(m_windows->closes, QList<bool>{true});
        QCOMPARE(Controller().RangeEnd(), Player().Duration());
        QCOMPARE(Player().MediaPath(), m_short);
        Player().CloseMedia(false);
        QCOMPARE(m_windows->closes, (QList<bool>{true, false}));
        QVERIFY(!Player().IsOpen());
        QVERIFY(Player().MediaPath().isEmpty());
    }

    void oneWayStopsAtTheRangeEnd() {
        Controller().SetPlayMode(PlayMode::OneWay);
        QVERIFY(Player().OpenMedia(m_short));
        QTRY_VERIFY_WITH_TIMEOUT(Player().IsStopped(), 5000);
        QTRY_COMPARE(m_windows->positions.last(), Controller().RangeEnd());
        // Play alone does not go past the end: the next tick stops again.
        Controller().PlayOrStop();
        QTRY_VERIFY(Player().IsStopped());
        Controller().BackToRangeStart();
        QVERIFY(!Player().IsStopped());
        QVERIFY(Position() < kSecond / 2);
    }

    void repeatStartsTheRangeAgain() {
        Controller().SetPlayMode(PlayMode::Repeat);
        QVERIFY(Player().OpenMedia(m_long));
        const MediaTime start = kSecond / 2, end = kSecond;
        Controller().SetRange(start, end);
        m_windows->positions.clear();
        QTRY_VERIFY_WITH_TIMEOUT(Loops() >= 2, 5000);
        QVERIFY(!Player().IsStopped());
        for (const MediaTime position : std::as_const(m_windows->positions))
            QVERIFY(position <= end);
    }

    void repeatStopsWhileAMarkerIsDragged() {
        Controller().SetPlayMode(PlayMode::Repeat);
        QVERIFY(Player().OpenMedia(m_short));
        m_windows->dragging = true;
        QTRY_VERIFY_WITH_TIMEOUT(Player().IsStopped(), 5000);
    }

    void listOrderOpensTheNextFileAndWraps() {
        Controller().SetPlayMode(PlayMode::ListOrder);
        m_windows->files = {m_short, m_other};
        QVERIFY(Player().OpenMedia(m_short));
        QTRY_COMPARE_WITH_TIMEOUT(Player().MediaPath(), m_other, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(Player().MediaPath(), m_short, 5000);
        QVERIFY(m_windows->opened >= 3);

        m_windows->editorOpen = true; // the editor keeps the learner on this file
        const QString path = Player().MediaPath();
        QTRY_VERIFY_WITH_TIMEOUT(Player().IsStopped(), 5000);
        QCOMPARE(Player().MediaPath(), path);
    }

    void listOrderWithOneFileOpensItAgain() {
        Controller().SetPlayMode(PlayMode::ListOrder);
        m_windows->files = {m_short};
        QVERIFY(Player().OpenMedia(m_short));
        QTRY_VERIFY_WITH_TIMEOUT(m_windows->opened >= 2, 5000);
        QVERIFY(!Player().IsStopped());
    }

    void setStartAndEndSwapWhenTheyPass_data() {
        QTest::addColumn<int>("firstMessage");
        QTest::addColumn<double>("first");
        QTest::addColumn<int>("secondMessage");
        QTest::addColumn<double>("second");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        const int start = WM_APP_DRAG_START_MARKER, end = WM_APP_DROP_END_MARKER;
        QTest::newRow("start moves on") << start << 0.25 << start << 0.5 << 0.5 << 1.0;
        QTest::newRow("start past the end swaps") << end << 0.5 << start << 0.75 << 0.5 << 0.75;
        QTest::newRow("start at the end changes nothing")
            << end << 0.5 << start << 0.5 << 0.0 << 0.5;
        QTest::newRow("end before the start swaps") << start << 0.5 << end << 0.25 << 0.25 << 0.5;
        QTest::newRow("end at the start changes nothing")
            << start << 0.5 << end << 0.5 << 0.5 << 1.0;
    }
    void setStartAndEndSwapWhenTheyPass() {
        QFETCH(int, firstMessage);
        QFETCH(double, first);
        QFETCH(int, secondMessage);
        QFETCH(double, second);
        QFETCH(double, start);
        QFETCH(double, end);
        OpenStopped(m_long);
        const auto duration = static_cast<double>(Player().Duration());
        Send(static_cast<AppMessage>(firstMessage), first);
        Send(static_cast<AppMessage>(secondMessage), second);
        QCOMPARE(Controller().RangeStart(), static_cast<MediaTime>(duration * start));
        QCOMPARE(Controller().RangeEnd(), static_cast<MediaTime>(duration * end));
        QCOMPARE(m_windows->shownStart, Controller().RangeStart());
        QCOMPARE(m_windows->shownEnd, Controller().RangeEnd());
    }

    void skipsWrap() {
        OpenStopped(m_long);
        const MediaTime step = 3 * kSecond;
        Controller().SkipBack(); // from 0: to the duration less the step
        QTRY_VERIFY(qAbs(Position() - (Player().Duration() - step)) < kTolerance);
        Controller().PlayOrStop();
        Controller().SkipForward(); // past the range end: to the range start
        QVERIFY(Position() < kTolerance);
        QVERIFY(!Player().IsStopped());
    }

    void skipStepIsTakenWithinItsBounds_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<double>("landsAtSeconds"); // skipping back from 2 s in a 4 s file
        QTest::newRow("default") << 3 << 1.0;       // before the start: the duration less the step
        QTest::newRow("one second") << 1 << 1.0;
        QTest::newRow("zero") << 0 << 1.0;
        QTest::newRow("negative") << -3 << 1.0;
        QTest::newRow("longest") << 214 << 0.0;
        QTest::newRow("past 32 bits") << 215 << 0.0;
        QTest::newRow("far past") << 300 << 0.0;
    }
    void skipStepIsTakenWithinItsBounds() {
        QFETCH(int, stored);
        QFETCH(double, landsAtSeconds);
        WriteSetting(Setting::kSkip, stored);
        Controller().LoadSettings();
        OpenStopped(m_long);
        Send(WM_APP_DRAG_PLAY_MARKER, 0.5);
        Controller().PlayOrStop();
        QTRY_VERIFY(qAbs(Position() - 2 * kSecond) < kTolerance);
        Controller().SkipBack();
        const MediaTime expected = static_cast<MediaTime>(landsAtSeconds * kSecond);
        QVERIFY2(qAbs(Position() - expected) < kTolerance, qPrintable(QString::number(Position())));
        WriteSetting(Setting::kSkip, 3);
    }

    void shortMediaCannotBeSkippedNorTheirEndMoved() {
        OpenStopped(m_short);
        Send(WM_APP_DROP_END_MARKER, 0.5);
        Controller().PlayOrStop();
        const MediaTime end = Controller().RangeEnd();
        Controller().EndBack();
        QCOMPARE(Controller().RangeEnd(), end);
        AppMessageEvent back(WM_APP_SKIP_BACK, 0, 0);
        m_playback->HandleMessage(back);
        QVERIFY(Player().IsStopped());
    }

    void endBackStopsAtTheDuration() {
        OpenStopped(m_long);
        Send(WM_APP_DROP_END_MARKER, 0.25);
        Controller().EndBack();
        QCOMPARE(Controller().RangeEnd(), Player().Duration() / 4 + 3 * kSecond);
        Controller().EndBack();
        QCOMPARE(Controller().RangeEnd(), Player().Duration());
        Controller().ShiftRange(); // already at the end of the medium
        QCOMPARE(Controller().RangeEnd(), Player().Duration());
    }

    void aDragBlocksTheCommandsButNotClearOrTheMarkers() {
        OpenStopped(m_long);
        Send(WM_APP_DROP_END_MARKER, 0.5);
        m_windows->dragging = true;
        Controller().SetStartAtCurrent();
        Controller().SetEndAtCurrent();
        Controller().ShiftRange();
        Controller().SetRange(MediaTime(1), MediaTime(2));
        QCOMPARE(Controller().RangeStart(), MediaTime(0));
        QCOMPARE(Controller().RangeEnd(), Player().Duration() / 2);
        Send(WM_APP_DRAG_START_MARKER, 0.25);
        QCOMPARE(Controller().RangeStart(), Player().Duration() / 4);
        Controller().ClearRange();
        QCOMPARE(Controller().RangeStart(), MediaTime(0));
        QCOMPARE(Controller().RangeEnd(), Player().Duration());
    }

    void wholeMediumRangeFromTheRangeList() {
        OpenStopped(m_long);
        const MediaTime start = kSecond, end = 2 * kSecond;
        SendSetRange(m_frame.get(), {start, end});
        QCOMPARE(Controller().RangeStart(), start);
        QCOMPARE(Controller().RangeEnd(), end);
        QVERIFY(!Player().IsStopped());
        AppMessageEvent none(WM_APP_SET_RANGE, 0, 0);
        m_playback->HandleMessage(none);
        QCOMPARE(Controller().RangeStart(), MediaTime(0));
        QCOMPARE(Controller().RangeEnd(), Player().Duration());
        AppMessageEvent mode(WM_APP_GET_PLAY_MODE, 0, 0);
        m_playback->HandleMessage(mode);
        QCOMPARE(mode.Result(), LRESULT(Controller().Mode()));
    }

    void speedAndVolumeFollowTheToolbar() {
        QCOMPARE(MediaPlayer::RateOf(0), 0.5);
        QCOMPARE(MediaPlayer::RateOf(45), 2.0);
        QCOMPARE(MediaPlayer::VolumeOf(50), -5000L);
        AppMessageEvent speed(WM_APP_SPEED, 45, 0);
        m_playback->HandleMessage(speed);
        AudioTap tap;
        const auto closeBeforeTheTap = qScopeGuard([this] { Player().CloseMedia(false); });
        QVERIFY(Player().OpenMedia(m_long)); // a file opened at 2.0 plays at 2.0 from its start
        // The rate as media time over the time its sound took to play, both
        // taken once playback is under way: the samples that reached the sink
        // meanwhile, not the wall clock, which runs on while a busy machine
        // keeps the graph waiting. They come a buffer (tens of ms) at a time.
        QTRY_VERIFY(Position() > kSecond / 10);
        const MediaTime first = Position();
        const size_t renderedFirst = tap.RenderedSamples();
        QTRY_VERIFY(tap.RenderedSamples() >= renderedFirst + AudioTap::kRate / 2);
        const double played =
            double(tap.RenderedSamples() - renderedFirst) / AudioTap::kRate * kSecond;
        const double rate = double(Position() - first) / played;
        QVERIFY2(rate > 1.6 && rate < 2.4, qPrintable(QString::number(rate)));
    }

    // A file cut short under the player is closed as one that cannot be played;
    // a removed one plays on from the descriptor the player still holds.
    void aFileThatBreaksWhilePlayingLeavesAStateToGoOnFrom_data() {
        QTest::addColumn<bool>("removed");
        QTest::newRow("truncated") << false;
        QTest::newRow("removed") << true;
    }
    void aFileThatBreaksWhilePlayingLeavesAStateToGoOnFrom() {
        QFETCH(bool, removed);
        const QString path = m_world->Path(QStringLiteral("breaking.wav"));
        QFile::remove(path);
        QVERIFY(QFile::copy(m_long, path));
        Controller().SetPlayMode(PlayMode::Repeat);
        QVERIFY(Player().OpenMedia(path));
        QTRY_VERIFY(Position() > kSecond / 2);
        QVERIFY(removed ? QFile::remove(path) : QFile::resize(path, 2000));
        Controller().SetRange(MediaTime(0), 3 * kSecond); // play on into what is gone
        if (removed) {
            // The range starts over from 0 at once, so the first position shown
            // lies wherever the first tick fell: the loop shows as a step back
            // from one tick to the next, not as a position below the first.
            m_windows->positions.clear();
            QTRY_VERIFY_WITH_TIMEOUT(Loops() >= 1, 8000);
            QVERIFY(m_world->TakeMessages().isEmpty());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!Player().IsOpen(), 8000);
            QVERIFY(!m_playback->IsTicking());
            const auto shown = m_world->TakeMessages();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].text,
                     QStringLiteral("ファイルの認識ができませんでした。\n\n[%1]").arg(path));
        }
        QVERIFY(Player().OpenMedia(m_other));
        QTRY_VERIFY(Position() > kSecond / 10);
    }

    void filesThatCannotBePlayed_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QString unrecognised = QStringLiteral("ファイルの認識ができませんでした。\n\n[%1]");
        QTest::newRow("text named mp3")
            << QByteArray("hello, not music\n") << "notes.mp3" << unrecognised;
        QTest::newRow("zero-byte wav") << QByteArray() << "empty.wav" << unrecognised;
        QTest::newRow("random bytes")
            << QByteArray(4096, '\x5A') << "noise 'q' $x;.wav" << unrecognised;
        QTest::newRow("extension not in the list")
            << QByteArray("x") << "clip.ogg" << QStringLiteral("対応しない拡張子です。");
    }
    void filesThatCannotBePlayed() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QVERIFY(Player().OpenMedia(m_short));
        const QString path = m_world->Path(name);
        WriteBytes(path, bytes);
        QVERIFY(!Player().OpenMedia(path));
        QVERIFY(!Player().IsOpen());
        QVERIFY(Player().MediaPath().isEmpty()); // neither the old medium's nor the refused one's
        const auto shown = m_world->TakeMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, message.contains(u'%') ? message.arg(path) : message);
        QCOMPARE(shown[0].caption,
                 message.contains(u'%') ? QStringLiteral("err") : QStringLiteral("Talvane"));
        QVERIFY(Player().OpenMedia(m_other)); // the next open works
    }

    // A learner opens hundreds of files in a sitting: each opening and closing
    // gives back its threads, its file descriptors and its memory.
    void manyOpensAndClosesLeaveNothingBehind() {
        const QString video = MakeMedia(MediaFormat::Mp4, m_world->Home(), QStringLiteral("v.mp4"));
        if (video.isEmpty()) QSKIP("no MP4 encoder here");
        m_windows->extensions.append(QStringLiteral("mp4"));
        const QStringList files{m_short, m_other, video};
        const auto openAndClose = [&](int times) {
            for (int i = 0; i < times; ++i) {
                QVERIFY(Player().OpenMedia(files[i % files.size()]));
                QTRY_VERIFY(Position() > 0);
                Player().CloseMedia(false);
                QCoreApplication::processEvents();
            }
        };
        openAndClose(30); // GStreamer's plugins and pools settle in
        const ProcessFootprint before = CurrentFootprint();
        openAndClose(200);
        const ProcessFootprint after = CurrentFootprint();
        QCOMPARE(after.threads, before.threads);
        QCOMPARE(after.fileDescriptors, before.fileDescriptors);
#ifndef __SANITIZE_ADDRESS__ // its allocator keeps no such count
        // A pipeline or a picture kept per opening would be far more.
        QVERIFY2(after.heapInUseKiB - before.heapInUseKiB < 4 * 1024,
                 qPrintable(QStringLiteral("heap in use %1 KiB, then %2 KiB")
                                .arg(before.heapInUseKiB)
                                .arg(after.heapInUseKiB)));
#endif
        QVERIFY(m_world->TakeMessages().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPlayback)
#include "test_playback.moc"
