// MediaGraph through real GStreamer pipelines into the null sink (or the
// AudioTap that stands in for it), on short media made at test time.

#include "media_fixtures.h"
#include "platform/media_graph.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

constexpr MediaTime kSecond = kMediaTimePerSecond;
constexpr MediaTime kMs = kMediaTimePerSecond / 1000;

// Drains the graph when notified, as the main frame does, and keeps what it got.
class EventSink : public QObject {
public:
    explicit EventSink(MediaGraph& graph, LPARAM instance = 7) : m_graph(graph) {
        graph.SetNotifyWindow(this, WM_APP_MEDIA_EVENT, instance);
        graph.SetVideoFrameReceiver(this);
    }
    ~EventSink() override {
        m_graph.SetNotifyWindow(nullptr, WM_APP_MEDIA_EVENT, 0);
        m_graph.SetVideoFrameReceiver(nullptr);
    }

    int Count(long code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }

    QList<long> codes;
    QList<LPARAM> instances;
    int frames = 0;

protected:
    bool event(QEvent* event) override {
        if (event->type() == kVideoFrameReady) {
            ++frames;
            return true;
        }
        AppMessageEvent* message = AppMessageEvent::From(event);
        if (!message || message->Message() != WM_APP_MEDIA_EVENT) return QObject::event(event);
        instances.append(message->LParam());
        while (const std::optional<MediaEvent> e = m_graph.GetEvent()) codes.append(e->code);
        return true;
    }

private:
    MediaGraph& m_graph;
};

MediaTime Current(const MediaGraph& graph) {
    MediaTime current = -1;
    MediaTime stop = -1;
    graph.GetPositions(current, stop);
    return current;
}

MediaTime Stop(const MediaGraph& graph) {
    MediaTime current = -1;
    MediaTime stop = -1;
    graph.GetPositions(current, stop);
    return stop;
}

double Peak(const std::vector<float>& samples, size_t from) {
    float peak = 0.0f;
    for (size_t i = from; i < samples.size(); ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

// Longest run of near-silence between the first and the last audible sample, in ms.
double LongestSilence(const std::vector<float>& samples) {
    auto audible = [](float s) { return std::fabs(s) >= 0.01f; };
    const auto first = std::find_if(samples.begin(), samples.end(), audible);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), audible).base();
    size_t run = 0;
    size_t longest = 0;
    for (auto it = first; it < last; ++it) {
        run = audible(*it) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest * 1000.0 / AudioTap::kRate;
}

int CountEntries(const QString& folder) {
    return static_cast<int>(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

} // namespace

class TestMediaGraph : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void opensMedia_data();
    void opensMedia();
    void playsToTheStopPositionAndCompletes();
    void stopKeepsThePositionAndRunResumes();
    void unchangedPositionIsKept_data();
    void unchangedPositionIsKept();
    void rateChangesSpeedButNotPitch_data();
    void rateChangesSpeedButNotPitch();
    void volumeInHundredthsOfDecibel_data();
    void volumeInHundredthsOfDecibel();
    void seamlessRepeatLoopsWithoutGap_data();
    void seamlessRepeatLoopsWithoutGap();
    void disarmedRepeatCompletesAtTheStop();
    void unplayableFilesFail_data();
    void unplayableFilesFail();
    void awkwardPathsOpen_data();
    void awkwardPathsOpen();
    void manyOpensLeaveNothingBehind();

private:
    QTemporaryDir m_dir;
    QString m_wav;
    QString m_mp3;
    QString m_video;
};

void TestMediaGraph::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_wav = MakeToneWav(m_dir.path(), QStringLiteral("tone.wav"), 3.0);
    m_mp3 = MakeToneMp3(m_dir.path(), QStringLiteral("tone.mp3"), 3.0);
    m_video = MakeVideo(m_dir.path(), QStringLiteral("clip.ogv"), 2.0, QSize(160, 120));
    QVERIFY(!m_wav.isEmpty() && !m_mp3.isEmpty() && !m_video.isEmpty());
}

void TestMediaGraph::opensMedia_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<MediaTime>("duration");
    QTest::addColumn<QSize>("videoSize");
    QTest::newRow("wav") << QStringLiteral("tone.wav") << 3 * kSecond << QSize(0, 0);
    QTest::newRow("mp3 without a length header") << QStringLiteral("tone.mp3") << 3 * kSecond << QSize(0, 0);
    QTest::newRow("video") << QStringLiteral("clip.ogv") << 2 * kSecond << QSize(160, 120);
}

void TestMediaGraph::opensMedia() {
    QFETCH(QString, file);
    QFETCH(MediaTime, duration);
    QFETCH(QSize, videoSize);
    MediaGraph graph(AudioOutput::Null);
    EventSink events(graph);
    QVERIFY(graph.RenderFile(m_dir.filePath(file)));
    QVERIFY(graph.GetDuration().has_value());
    QVERIFY2(std::abs(*graph.GetDuration() - duration) < 80 * kMs,
             qPrintable(QString::number(*graph.GetDuration())));
    QCOMPARE(Current(graph), 0);
    QCOMPARE(Stop(graph), *graph.GetDuration());
    QCOMPARE(graph.NativeVideoSize(), videoSize);

    QVERIFY(graph.Run());
    QTRY_VERIFY(Current(graph) > 200 * kMs);
    if (videoSize.isEmpty()) {
        QVERIFY(graph.CurrentVideoFrame().isNull());
    } else {
        QTRY_VERIFY(events.frames > 0);
        const QImage frame = graph.CurrentVideoFrame();
        QCOMPARE(frame.size(), videoSize);
        // The test card's left bar is light grey, not black: the picture really arrived.
        QVERIFY(qGray(frame.pixel(5, 5)) > 100);
    }
}

void TestMediaGraph::playsToTheStopPositionAndCompletes() {
    MediaGraph graph(AudioOutput::Null);
    EventSink events(graph, 42);
    QVERIFY(graph.RenderFile(m_wav));
    QVERIFY(graph.SetPositions(kSecond, Positioning::Absolute, 1300 * kMs, Positioning::Absolute));
    QCOMPARE(Current(graph), kSecond);
    QCOMPARE(Stop(graph), 1300 * kMs);
    QVERIFY(graph.Run());
    QTRY_COMPARE(events.Count(EC_COMPLETE), 1);
    QVERIFY(events.instances.contains(42));
    QCOMPARE(Current(graph), 1300 * kMs);
    QVERIFY(!graph.GetEvent().has_value());
}

void TestMediaGraph::stopKeepsThePositionAndRunResumes() {
    MediaGraph graph(AudioOutput::Null);
    QVERIFY(graph.RenderFile(m_mp3));
    QVERIFY(graph.Run());
    QTRY_VERIFY(Current(graph) > 300 * kMs);
    QVERIFY(graph.Stop());
    const MediaTime stoppedAt = Current(graph);
    QTest::qWait(300);
    QVERIFY(std::abs(Current(graph) - stoppedAt) < 20 * kMs);
    QVERIFY(graph.Run());
    QTRY_VERIFY(Current(graph) > stoppedAt + 200 * kMs);
}

void TestMediaGraph::unchangedPositionIsKept_data() {
    QTest::addColumn<bool>("moveCurrent");
    QTest::newRow("stop moves, current kept") << false;
    QTest::newRow("current moves, stop kept") << true;
}

void TestMediaGraph::unchangedPositionIsKept() {
    QFETCH(bool, moveCurrent);
    MediaGraph graph(AudioOutput::Null);
    QVERIFY(graph.RenderFile(m_wav));
    QVERIFY(graph.SetPositions(500 * kMs, Positioning::Absolute, 2 * kSecond, Positioning::Absolute));
    QTRY_COMPARE(Current(graph), 500 * kMs);
    if (moveCurrent) {
        QVERIFY(graph.SetPositions(800 * kMs, Positioning::Absolute, 0, Positioning::None));
        QTRY_COMPARE(Current(graph), 800 * kMs);
        QCOMPARE(Stop(graph), 2 * kSecond);
    } else {
        QVERIFY(graph.SetPositions(0, Positioning::None, 2500 * kMs, Positioning::Absolute));
        QTRY_COMPARE(Stop(graph), 2500 * kMs);
        QVERIFY(std::abs(Current(graph) - 500 * kMs) < 5 * kMs);
    }
}

void TestMediaGraph::rateChangesSpeedButNotPitch_data() {
    QTest::addColumn<double>("rate");
    QTest::newRow("0.5") << 0.5;
    QTest::newRow("1.0") << 1.0;
    QTest::newRow("2.0") << 2.0;
}

void TestMediaGraph::rateChangesSpeedButNotPitch() {
    QFETCH(double, rate);
    AudioTap tap;
    MediaGraph graph(AudioOutput::Null);
    QVERIFY(graph.RenderFile(m_wav));
    QVERIFY(graph.SetRate(rate));
    QVERIFY(graph.Run());
    QTRY_VERIFY(Current(graph) > 100 * kMs);
    const MediaTime from = Current(graph);
    QElapsedTimer wall;
    wall.start();
    QTRY_VERIFY(Current(graph) >= from + 500 * kMs);
    const double advanced = static_cast<double>(Current(graph) - from) / kSecond;
    const double speed = advanced / (wall.nsecsElapsed() / 1e9);
    QVERIFY2(std::abs(speed / rate - 1.0) < 0.25, qPrintable(QString::number(speed)));

    const std::vector<float> samples = tap.Samples();
    QVERIFY(samples.size() > AudioTap::kRate / 4);
    const std::vector<float> settled(samples.begin() + AudioTap::kRate / 10, samples.end());
    const double hz = ZeroCrossingFrequency(settled, AudioTap::kRate);
    QVERIFY2(std::abs(hz - 440.0) < 5.0, qPrintable(QString::number(hz)));
}

void TestMediaGraph::volumeInHundredthsOfDecibel_data() {
    QTest::addColumn<long>("volume");
    QTest::addColumn<double>("gain");
    QTest::newRow("full") << 0L << 1.0;
    QTest::newRow("-6 dB") << -600L << 0.501;
    QTest::newRow("-20 dB") << -2000L << 0.1;
    QTest::newRow("silent") << -10000L << 0.0;
}

void TestMediaGraph::volumeInHundredthsOfDecibel() {
    QFETCH(long, volume);
    QFETCH(double, gain);
    AudioTap tap;
    MediaGraph graph(AudioOutput::Null);
    QVERIFY(graph.RenderFile(m_wav));
    QVERIFY(graph.SetVolume(volume));
    QVERIFY(graph.Run());
    QTRY_VERIFY(tap.Samples().size() > static_cast<size_t>(AudioTap::kRate / 2));
    // The tone peaks at half of full scale.
    const double peak = Peak(tap.Samples(), AudioTap::kRate / 10);
    QVERIFY2(std::abs(peak - 0.5 * gain) < 0.01 + 0.03 * gain, qPrintable(QString::number(peak)));
}

void TestMediaGraph::seamlessRepeatLoopsWithoutGap_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("rate");
    QTest::newRow("wav 1.0") << QStringLiteral("tone.wav") << 1.0;
    QTest::newRow("wav 0.5") << QStringLiteral("tone.wav") << 0.5;
    QTest::newRow("mp3 0.5") << QStringLiteral("tone.mp3") << 0.5;
    QTest::newRow("mp3 2.0") << QStringLiteral("tone.mp3") << 2.0;
}

void TestMediaGraph::seamlessRepeatLoopsWithoutGap() {
    QFETCH(QString, file);
    QFETCH(double, rate);
    const MediaTime start = 600 * kMs;
    const MediaTime end = 1000 * kMs;
    AudioTap tap;
    MediaGraph graph(AudioOutput::Null);
    EventSink events(graph);
    QVERIFY(graph.RenderFile(m_dir.filePath(file)));
    graph.SetSeamlessRepeat(true, start);
    QVERIFY(graph.SetRate(rate));
    QVERIFY(graph.SetPositions(start, Positioning::Absolute, end, Positioning::Absolute));
    QVERIFY(graph.Run());

    // Watch the position while it loops: inside the range, and only moving
    // back from near the end to near the start.
    MediaTime previous = start;
    int wraps = 0;
    QElapsedTimer watch;
    watch.start();
    while (wraps < 3 && watch.elapsed() < 10000) {
        QTest::qWait(5);
        const MediaTime now = Current(graph);
        QVERIFY2(now >= start && now <= end, qPrintable(QString::number(now)));
        if (now < previous) {
            QVERIFY2(previous > end - 150 * kMs && now < start + 150 * kMs,
                     qPrintable(QStringLiteral("%1 -> %2").arg(previous).arg(now)));
            ++wraps;
        }
        previous = now;
    }
    QCOMPARE(wraps, 3);
    QVERIFY(events.Count(EC_REPEATED) >= 3);
    QCOMPARE(events.Count(EC_COMPLETE), 0);
    const double silence = LongestSilence(tap.Samples());
    QVERIFY2(silence < 20.0, qPrintable(QString::number(silence)));
}

void TestMediaGraph::disarmedRepeatCompletesAtTheStop() {
    const MediaTime start = 500 * kMs;
    const MediaTime end = 800 * kMs;
    MediaGraph graph(AudioOutput::Null);
    EventSink events(graph);
    QVERIFY(graph.RenderFile(m_wav));
    graph.SetSeamlessRepeat(true, start);
    QVERIFY(graph.SetPositions(start, Positioning::Absolute, end, Positioning::Absolute));
    QVERIFY(graph.Run());
    QTRY_VERIFY(events.Count(EC_REPEATED) >= 1);
    graph.SetSeamlessRepeat(false, start);
    QTRY_COMPARE(events.Count(EC_COMPLETE), 1);
    QCOMPARE(Current(graph), end);
}

void TestMediaGraph::unplayableFilesFail_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QByteArray random(64 * 1024, Qt::Uninitialized);
    for (char& byte : random) byte = static_cast<char>(QRandomGenerator::global()->generate());
    QFile mp3(m_mp3);
    QVERIFY(mp3.open(QIODevice::ReadOnly));
    QTest::newRow("random bytes") << QStringLiteral("noise.mp3") << random;
    QTest::newRow("text named .mp3") << QStringLiteral("notes.mp3")
                                     << QByteArray("This is a lesson plan, not a recording.\n").repeated(50);
    QTest::newRow("truncated mp3") << QStringLiteral("cut.mp3") << mp3.read(300);
    QTest::newRow("zero-byte wav") << QStringLiteral("empty.wav") << QByteArray();
    QTest::newRow("missing file") << QStringLiteral("missing.wav") << QByteArray("-");
}

void TestMediaGraph::unplayableFilesFail() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(QStringLiteral("bad/") + name);
    QDir().mkpath(m_dir.filePath(QStringLiteral("bad")));
    if (bytes != "-") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    MediaGraph graph(AudioOutput::Null);
    QVERIFY(!graph.RenderFile(path));
    QVERIFY(!graph.GetDuration().has_value());
    QVERIFY(!graph.Run());
    // The same graph opens the next file as if nothing had happened.
    QVERIFY(graph.RenderFile(m_wav));
    QVERIFY(graph.Run());
    QTRY_VERIFY(Current(graph) > 100 * kMs);
}

void TestMediaGraph::awkwardPathsOpen_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("spaces") << QStringLiteral("my lesson 1.wav");
    QTest::newRow("quotes") << QStringLiteral("it's \"day\" 2.wav");
    QTest::newRow("non-ASCII") << QStringLiteral("聞き取り練習 ü.wav");
    QTest::newRow("shell characters") << QStringLiteral("a;b&c$(x)`y`#%20?*.wav");
}

void TestMediaGraph::awkwardPathsOpen() {
    QFETCH(QString, name);
    const QString folder = m_dir.filePath(QStringLiteral("odd dir #%"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile::remove(path);
    QVERIFY(QFile::copy(m_wav, path));
    MediaGraph graph(AudioOutput::Null);
    QVERIFY(graph.RenderFile(path));
    QVERIFY(std::abs(*graph.GetDuration() - 3 * kSecond) < 20 * kMs);
}

void TestMediaGraph::manyOpensLeaveNothingBehind() {
    const QString bad = m_dir.filePath(QStringLiteral("bad/notes.mp3"));
    {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("plain text\n");
    }
    MediaGraph graph(AudioOutput::Null);
    // Warm up: GStreamer's own lasting threads and the plug-in registry.
    QVERIFY(graph.RenderFile(m_wav));
    QVERIFY(graph.RenderFile(m_mp3));
    const int threads = CountEntries(QStringLiteral("/proc/self/task"));
    const int files = CountEntries(QStringLiteral("/proc/self/fd"));
    for (int i = 0; i < 200; ++i) {
        const QString& path = i % 4 == 3 ? bad : (i % 2 ? m_mp3 : m_wav);
        QCOMPARE(graph.RenderFile(path), i % 4 != 3);
        if (i % 10 == 0) graph.Run();
    }
    QVERIFY(graph.RenderFile(m_wav));
    QVERIFY2(CountEntries(QStringLiteral("/proc/self/task")) <= threads + 4,
             qPrintable(QString::number(CountEntries(QStringLiteral("/proc/self/task")) - threads)));
    QVERIFY2(CountEntries(QStringLiteral("/proc/self/fd")) <= files + 2,
             qPrintable(QString::number(CountEntries(QStringLiteral("/proc/self/fd")) - files)));
}

QTEST_GUILESS_MAIN(TestMediaGraph)
#include "test_media_graph.moc"
