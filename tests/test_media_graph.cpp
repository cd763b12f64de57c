// MediaGraph through real GStreamer pipelines into the null sink (or the
// AudioTap that stands in for it), on short media made at test time.

#include "media_fixtures.h"
#include "platform/media_graph.h"
#include "platform/nanoseconds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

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

    int Count(long code) const {
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }

    QList<long> codes;
    QList<LPARAM> instances;
    int frames = 0;
    std::function<void(long code)> onEvent; // as each event is taken

  protected:
    bool event(QEvent* event) override {
        if (event->type() == kVideoFrameReady) {
            ++frames;
            return true;
        }
        AppMessageEvent* message = AppMessageEvent::From(event);
        if (!message || message->Message() != WM_APP_MEDIA_EVENT) return QObject::event(event);
        instances.append(message->LParam());
        while (const std::optional<MediaEvent> e = m_graph.GetEvent()) {
            codes.append(e->code);
            if (onEvent) onEvent(e->code);
        }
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
    for (size_t i = from; i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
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

// How much of the record is sound, in ms.
double AudibleMs(const std::vector<float>& samples) {
    const auto audible = std::count_if(samples.begin(), samples.end(),
                                       [](float s) { return std::fabs(s) >= 0.01f; });
    return audible * 1000.0 / AudioTap::kRate;
}

// The last 300 ms of the record, once `rendered` samples in all have reached
// the sink and the record holds that much; empty when that does not come. A
// pass that ends at the sinks starts a new record with its flush: taken at
// the moment that the sink has heard enough, the record could have only just
// begun, and how far into a pass that moment falls is up to the machine.
std::vector<float> TailOnceHeard(const AudioTap& tap, size_t rendered) {
    constexpr size_t kTail = AudioTap::kRate * 3 / 10;
    std::vector<float> samples;
    const bool heard = QTest::qWaitFor(
        [&] {
            if (tap.RenderedSamples() < rendered) return false;
            samples = tap.Samples();
            return samples.size() >= kTail;
        },
        5000);
    if (!heard) return {};
    return {samples.end() - static_cast<std::ptrdiff_t>(kTail), samples.end()};
}

// The longest stretch of the record without 5 ms of near-silence: the tone
// without the encoder's quiet padding around it, or a gap within it.
std::vector<float> LongestSound(const std::vector<float>& samples) {
    constexpr size_t kBreak = AudioTap::kRate / 200;
    size_t bestFrom = 0;
    size_t bestTo = 0;
    size_t from = 0;
    size_t lastAudible = 0;
    bool inSound = false;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) < 0.01f) {
            if (inSound && i - lastAudible > kBreak) inSound = false;
            continue;
        }
        if (!inSound) {
            from = i;
            inSound = true;
        }
        lastAudible = i;
        if (lastAudible + 1 - from > bestTo - bestFrom) {
            bestFrom = from;
            bestTo = lastAudible + 1;
        }
    }
    return {samples.begin() + static_cast<std::ptrdiff_t>(bestFrom),
            samples.begin() + static_cast<std::ptrdiff_t>(bestTo)};
}

// At least `ms` of the tone at `hz` in one stretch.
bool HeardTone(const std::vector<float>& samples, int hz, int ms) {
    const std::vector<float> sound = LongestSound(samples);
    return sound.size() * 1000 >= static_cast<size_t>(ms) * AudioTap::kRate &&
           std::abs(ZeroCrossingFrequency(sound, AudioTap::kRate) - hz) < hz * 0.02;
}

QString Heard(const std::vector<float>& samples) {
    const std::vector<float> sound = LongestSound(samples);
    return QStringLiteral("%1 Hz over the longest %2 ms of sound, %3 ms of sound in all")
        .arg(ZeroCrossingFrequency(sound, AudioTap::kRate))
        .arg(sound.size() * 1000.0 / AudioTap::kRate)
        .arg(AudibleMs(samples));
}

// The picture of a clip of `size` (none when empty) keeps arriving.
void VerifyPicture(const MediaGraph& graph, const int& frames, QSize size) {
    QCOMPARE(graph.NativeVideoSize(), size);
    if (size.isEmpty()) {
        QVERIFY(graph.CurrentVideoFrame().isNull());
        return;
    }
    const int before = frames;
    QTRY_VERIFY(frames > before);
    const QImage frame = graph.CurrentVideoFrame();
    QCOMPARE(frame.size(), size);
    // The test card's left bar is light grey, not black: the picture really arrived.
    QVERIFY(qGray(frame.pixel(5, 5)) > 100);
}

// The ways the program plays a file through the graph.
enum class Way {
    OneWay,    // from a start to a stop position, then EC_COMPLETE
    Repeat,    // a range repeated seamlessly
    ListOrder, // to the end, then the next file of the list in a new graph
};

struct FormatCase {
    MediaFormat format;
    const char* name;
    const char* extension;
};

constexpr FormatCase kFormats[] = {
    {MediaFormat::Wav, "WAV", "wav"},      {MediaFormat::Mp3, "MP3", "mp3"},
    {MediaFormat::Wma, "WMA", "wma"},      {MediaFormat::Wmv, "WMV", "wmv"},
    {MediaFormat::Mpeg, "MPEG-PS", "mpg"}, {MediaFormat::Mp4, "MP4", "mp4"},
    {MediaFormat::Ogg, "Ogg", "ogv"},
};

constexpr int kClipHz = 440;
constexpr int kNextClipHz = 660;
const QSize kClipSize(160, 120);
constexpr double kClipSeconds = 1.5;

// Plays a list as the player does: when a file has played to its end, its
// graph (and the tap that heard it) is dropped from inside the notification
// and a new graph opens the next file.
class ListPlayer : public QObject {
  public:
    explicit ListPlayer(QStringList files, MediaTime from)
        : m_files(std::move(files)), m_from(from) {}

    bool Open(int index) {
        m_graph.reset();
        m_tap.reset();
        m_tap = std::make_unique<AudioTap>();
        m_graph = std::make_unique<MediaGraph>(AudioOutput::Null);
        m_graph->SetNotifyWindow(this, WM_APP_MEDIA_EVENT, index);
        m_graph->SetVideoFrameReceiver(this);
        m_index = index;
        frames = 0;
        codes.clear();
        return m_graph->RenderFile(m_files[index]) &&
               m_graph->SetPositions(m_from, Positioning::Absolute, 0, Positioning::None) &&
               m_graph->Run();
    }

    int Index() const { return m_index; }
    const MediaGraph& Graph() const { return *m_graph; }
    const AudioTap& Tap() const { return *m_tap; }

    QList<long> codes; // of the file open now
    int frames = 0;
    bool openFailed = false;

  protected:
    bool event(QEvent* event) override {
        if (event->type() == kVideoFrameReady) {
            ++frames;
            return true;
        }
        AppMessageEvent* message = AppMessageEvent::From(event);
        if (!message || message->Message() != WM_APP_MEDIA_EVENT) return QObject::event(event);
        if (message->LParam() != m_index) return true; // posted by a graph already dropped
        while (const std::optional<MediaEvent> e = m_graph->GetEvent()) {
            codes.append(e->code);
            if (e->code == EC_COMPLETE && m_index + 1 < m_files.size()) {
                openFailed = !Open(m_index + 1);
                break;
            }
        }
        return true;
    }

  private:
    QStringList m_files;
    MediaTime m_from;
    int m_index = -1;
    std::unique_ptr<AudioTap> m_tap;
    std::unique_ptr<MediaGraph> m_graph;
};

} // namespace

Q_DECLARE_METATYPE(MediaFormat)
Q_DECLARE_METATYPE(Way)

class TestMediaGraph : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void nanosecondsSaturate_data();
    void nanosecondsSaturate();
    void opensMedia_data();
    void opensMedia();
    void playsToTheStopPositionAndCompletes();
    void theSameRateAgainDoesNotInterrupt();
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
    void slowedRangeEndIsHeardInFull();
    void repeatAtAnotherRateJoinsWithTheEndWhole_data();
    void repeatAtAnotherRateJoinsWithTheEndWhole();
    void unplayableFilesFail_data();
    void unplayableFilesFail();
    void awkwardPathsOpen_data();
    void awkwardPathsOpen();
    void manyOpensLeaveNothingBehind();
    void playsEveryFormat_data();
    void playsEveryFormat();
    void rangeWithoutPictureKeepsPlaying_data();
    void rangeWithoutPictureKeepsPlaying();
    void passBegunAtItsStopIsNoCutFile_data();
    void passBegunAtItsStopIsNoCutFile();
    void declaredPictureSizeWithoutAPicture();
    void seekLandingFarPastItsTargetFails();
    void truncatedWhilePlayingEnds_data();
    void truncatedWhilePlayingEnds();

  private:
    QString Clip(const FormatCase& format, bool next = false) const;

    QTemporaryDir m_dir;
    QString m_wav;
    QString m_mp3;
    QString m_video;
};

QString TestMediaGraph::Clip(const FormatCase& format, bool next) const {
    return m_dir.filePath(QStringLiteral("formats/%1.%2")
                              .arg(next ? QStringLiteral("next") : QStringLiteral("clip"),
                                   QLatin1String(format.extension)));
}

void TestMediaGraph::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_wav = MakeToneWav(m_dir.path(), QStringLiteral("tone.wav"), 3.0);
    m_mp3 = MakeToneMp3(m_dir.path(), QStringLiteral("tone.mp3"), 3.0);
    m_video =
        MakeMedia(MediaFormat::Ogg, m_dir.path(), QStringLiteral("clip.ogv"), {.seconds = 2.0});
    QVERIFY(!m_wav.isEmpty() && !m_mp3.isEmpty() && !m_video.isEmpty());
    const QString formats = m_dir.filePath(QStringLiteral("formats"));
    for (const FormatCase& format : kFormats) {
        qInfo("%s: %s", format.name, qPrintable(MediaRecipe(format.format)));
        const ClipShape clip{.seconds = kClipSeconds, .hz = kClipHz, .size = kClipSize};
        QVERIFY(
            !MakeMedia(format.format, formats, QFileInfo(Clip(format)).fileName(), clip).isEmpty());
        ClipShape next = clip;
        next.hz = kNextClipHz;
        QVERIFY(!MakeMedia(format.format, formats, QFileInfo(Clip(format, true)).fileName(), next)
                     .isEmpty());
    }
}

void TestMediaGraph::nanosecondsSaturate_data() {
    QTest::addColumn<MediaTime>("time");
    QTest::addColumn<qint64>("nanoseconds");
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    constexpr MediaTime kLargestExact = kMax / 100;
    QTest::newRow("zero") << MediaTime{0} << qint64{0};
    QTest::newRow("an hour") << 3600 * kSecond << qint64{3'600'000'000'000};
    QTest::newRow("before the start") << MediaTime{-1} << qint64{-100};
    QTest::newRow("largest exact") << kLargestExact << kLargestExact * 100;
    QTest::newRow("one past it") << kLargestExact + 1 << kMax;
    QTest::newRow("range start of a hand-edited file")
        << MediaTime{100'000'000'000'000'000} << kMax;
    QTest::newRow("largest media time") << kMax << kMax;
    QTest::newRow("smallest exact") << -kLargestExact << -kLargestExact * 100;
    QTest::newRow("one below it") << -kLargestExact - 1 << kMin;
    QTest::newRow("smallest media time") << kMin << kMin;
}

void TestMediaGraph::nanosecondsSaturate() {
    QFETCH(MediaTime, time);
    QFETCH(qint64, nanoseconds);
    QCOMPARE(ToNanoseconds(time), nanoseconds);
}

void TestMediaGraph::opensMedia_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<MediaTime>("duration");
    QTest::addColumn<QSize>("videoSize");
    QTest::newRow("wav") << QStringLiteral("tone.wav") << 3 * kSecond << QSize(0, 0);
    QTest::newRow("mp3 without a length header")
        << QStringLiteral("tone.mp3") << 3 * kSecond << QSize(0, 0);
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
    // Paused and played again at the stop, the sinks announce their end once
    // more: that is not a second completion (list order would skip a file).
    QVERIFY(graph.Stop());
    QVERIFY(graph.Run());
    QTest::qWait(300);
    QCOMPARE(events.Count(EC_COMPLETE), 1);
    QCOMPARE(Current(graph), 1300 * kMs);
}

// A speed slider sends its rate on every mouse move, changed or not.
void TestMediaGraph::theSameRateAgainDoesNotInterrupt() {
    AudioTap tap;
    MediaGraph graph(AudioOutput::Null);
    QVERIFY(graph.RenderFile(m_wav));
    QVERIFY(graph.SetRate(1.5));
    QVERIFY(graph.Run());
    QTRY_VERIFY(tap.FirstSampleTime().has_value());
    const auto recordStarted = tap.FirstSampleTime();
    for (int move = 0; move < 5; ++move)
        QVERIFY(graph.SetRate(1.5));
    QTRY_VERIFY(Current(graph) > 300 * kMs);
    QCOMPARE(tap.FirstSampleTime(), recordStarted); // no flush started a new record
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
    QVERIFY(
        graph.SetPositions(500 * kMs, Positioning::Absolute, 2 * kSecond, Positioning::Absolute));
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

namespace {
// The slowest, the normal and the fastest rate of the speed slider.
void AddRateRows() {
    QTest::addColumn<double>("rate");
    QTest::newRow("0.5") << 0.5;
    QTest::newRow("1.0") << 1.0;
    QTest::newRow("2.0") << 2.0;
}
} // namespace

void TestMediaGraph::rateChangesSpeedButNotPitch_data() {
    AddRateRows();
}

void TestMediaGraph::rateChangesSpeedButNotPitch() {
    QFETCH(double, rate);
    AudioTap tap;
    MediaGraph graph(AudioOutput::Null);
    QVERIFY(graph.RenderFile(m_wav));
    QVERIFY(graph.SetRate(rate));
    QVERIFY(graph.Run());
    QTRY_VERIFY(Current(graph) > 100 * kMs);
    // The speed as media time over the time that the sound took to play: the
    // samples that reached the sink meanwhile, not the wall clock, which runs
    // on while a busy machine keeps the graph waiting. The sink gets its
    // sound a buffer at a time (tens of ms), small beside the half second.
    const MediaTime from = Current(graph);
    const size_t renderedFrom = tap.RenderedSamples();
    QTRY_VERIFY(tap.RenderedSamples() >= renderedFrom + AudioTap::kRate / 2);
    const double advanced = static_cast<double>(Current(graph) - from) / kSecond;
    const double played =
        static_cast<double>(tap.RenderedSamples() - renderedFrom) / AudioTap::kRate;
    const double speed = advanced / played;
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
    // A look that comes late (a busy machine) lets the position run on by as
    // much times the rate, on either side of the wrap, beyond the 150 ms that
    // a look every 5 ms allows; a jump back to anywhere else in the range
    // still shows.
    MediaTime previous = start;
    int wraps = 0;
    QElapsedTimer watch;
    watch.start();
    qint64 lookedAt = 0;
    while (wraps < 3 && watch.elapsed() < 10000) {
        QTest::qWait(5);
        const MediaTime now = Current(graph);
        const qint64 looked = watch.elapsed();
        const auto slack = 150 * kMs + static_cast<MediaTime>((looked - lookedAt) * rate * kMs);
        lookedAt = looked;
        QVERIFY2(now >= start && now <= end, qPrintable(QString::number(now)));
        if (now < previous) {
            QVERIFY2(previous > end - slack && now < start + slack,
                     qPrintable(QStringLiteral("%1 -> %2").arg(previous).arg(now)));
            ++wraps;
        }
        previous = now;
    }
    QCOMPARE(wraps, 3);
    QVERIFY(events.Count(EC_REPEATED) >= 3);
    QCOMPARE(events.Count(EC_COMPLETE), 0);
    // One record: the passes were joined, not restarted with a flush.
    const double recordedPasses = static_cast<double>(tap.Samples().size()) / AudioTap::kRate /
                                  ((end - start) / static_cast<double>(kSecond) / rate);
    QVERIFY2(recordedPasses > 2.5, qPrintable(QString::number(recordedPasses)));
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

// How long the record holds a tone at `hz`, in ms: the periods of that length
// between its rising zero crossings, added up.
double ToneMs(const std::vector<float>& samples, int hz) {
    const double period = static_cast<double>(AudioTap::kRate) / hz;
    double total = 0.0;
    size_t previous = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (!(samples[i - 1] < 0.0f && samples[i] >= 0.0f)) continue;
        const double length = static_cast<double>(i - previous);
        if (previous > 0 && std::abs(length - period) < period * 0.25) total += length;
        previous = i;
    }
    return total * 1000.0 / AudioTap::kRate;
}

// Slowed down, the tempo filter keeps the last tens of milliseconds of its
// input back until more comes; at the end of playback they must still be heard.
// The range ends in 30 ms of a marker tone, all of it inside what the filter
// holds back (a window of some 50 ms), and heard for 60 ms at half speed.
// Where the flush of the seek lands in the filter's stride moves that by some
// 15 ms either way; without the play-out at the end the filter drops most of
// the marker, and less than 25 ms of it is heard.
void TestMediaGraph::slowedRangeEndIsHeardInFull() {
    const QString file =
        MakeMarkedWav(m_dir.filePath(QStringLiteral("marked.wav")), 2.0, 1.47, 1.5);
    QVERIFY(!file.isEmpty());
    AudioTap tap;
    MediaGraph graph(AudioOutput::Null);
    EventSink events(graph);
    QVERIFY(graph.RenderFile(file));
    QVERIFY(graph.SetRate(0.5));
    QVERIFY(
        graph.SetPositions(1000 * kMs, Positioning::Absolute, 1500 * kMs, Positioning::Absolute));
    QVERIFY(graph.Run());
    QTRY_COMPARE(events.Count(EC_COMPLETE), 1);
    const double marker = ToneMs(tap.Samples(), 1000);
    QVERIFY2(marker >= 35.0, qPrintable(QString::number(marker)));
}

// The lengths in ms of the passes of a repeated range that ends in a marker
// tone at `markerHz` after a lower body tone: the record split where the body
// comes back for 20 ms after 20 ms of the marker.
std::vector<double> PassesMs(const std::vector<float>& samples, int markerHz) {
    const auto ms = [](size_t count) { return count * 1000.0 / AudioTap::kRate; };
    const double markerPeriod = static_cast<double>(AudioTap::kRate) / markerHz;
    std::vector<double> passes;
    size_t passStart = 0;
    size_t previous = 0;
    bool inMarker = false;
    size_t otherFrom = 0; // where the other tone began, 0 while the current one goes on
    for (size_t i = 1; i < samples.size(); ++i) {
        if (!(samples[i - 1] < 0.0f && samples[i] >= 0.0f)) continue;
        const double period = static_cast<double>(i - previous);
        const bool marker = std::abs(period - markerPeriod) < markerPeriod * 0.25;
        const bool body = period > markerPeriod * 1.5;
        const size_t from = previous;
        previous = i;
        if (marker == inMarker && (marker || body)) {
            otherFrom = 0;
            continue;
        }
        if (!marker && !body) continue;
        if (otherFrom == 0) otherFrom = from;
        if (ms(i - otherFrom) < 20.0) continue;
        if (inMarker) {
            passes.push_back(ms(otherFrom - passStart));
            passStart = otherFrom;
        }
        inMarker = !inMarker;
        otherFrom = 0;
    }
    passes.push_back(ms(samples.size() - passStart));
    return passes;
}

void TestMediaGraph::repeatAtAnotherRateJoinsWithTheEndWhole_data() {
    QTest::addColumn<QList<double>>("rates");
    QTest::newRow("0.75, 1.0, 0.75") << QList<double>{0.75, 1.0, 0.75};
    QTest::newRow("1.0, 0.75, 0.5") << QList<double>{1.0, 0.75, 0.5};
    QTest::newRow("0.5, 2.0") << QList<double>{0.5, 2.0};
}

// Passes at the given rates, each repeat armed with the rate of the pass it
// begins, as drill mode arms them: each pass follows the last without a gap,
// from its first sample, lasts as long as the range at its own rate, and ends
// with the last 100 ms of the range (a marker tone) heard whole at that rate.
void TestMediaGraph::repeatAtAnotherRateJoinsWithTheEndWhole() {
    QFETCH(QList<double>, rates);
    const QString file =
        MakeMarkedWav(m_dir.filePath(QStringLiteral("joined.wav")), 2.0, 1.4, 1.5, 440, 1000);
    QVERIFY(!file.isEmpty());
    const MediaTime start = 1000 * kMs;
    const MediaTime end = 1500 * kMs;
    AudioTap tap;
    MediaGraph graph(AudioOutput::Null);
    EventSink events(graph);
    QVERIFY(graph.RenderFile(file));
    QVERIFY(graph.SetRate(rates[0]));
    graph.SetSeamlessRepeat(true, start, rates[1]);
    QVERIFY(graph.SetPositions(start, Positioning::Absolute, end, Positioning::Absolute));
    // A repeat is announced ahead of its sound; its rate is then the rate in
    // force, which set again changes nothing.
    qsizetype pass = 0;
    events.onEvent = [&](long code) {
        if (code != EC_REPEATED) return;
        ++pass;
        const bool more = pass + 1 < rates.size();
        graph.SetSeamlessRepeat(more, start, more ? std::optional(rates[pass + 1]) : std::nullopt);
        QVERIFY(graph.SetRate(rates[pass]));
    };
    QVERIFY(graph.Run());
    QTRY_VERIFY(tap.FirstSampleTime().has_value());
    const auto recordStarted = tap.FirstSampleTime();
    QTRY_COMPARE_WITH_TIMEOUT(events.Count(EC_COMPLETE), 1, 10000);
    QCOMPARE(events.Count(EC_REPEATED), rates.size() - 1);
    QCOMPARE(tap.FirstSampleTime(), recordStarted); // one record: no flush

    const std::vector<float> samples = tap.Samples();
    const double silence = LongestSilence(samples);
    QVERIFY2(silence < 10.0, qPrintable(QString::number(silence)));
    const std::vector<double> passes = PassesMs(LongestSound(samples), 1000);
    QCOMPARE(passes.size(), static_cast<size_t>(rates.size()));
    double markerMs = 0.0;
    for (qsizetype i = 0; i < rates.size(); ++i) {
        const double expectedMs = (end - start) / static_cast<double>(kMs) / rates[i];
        QVERIFY2(std::abs(passes[i] - expectedMs) < expectedMs * 0.1,
                 qPrintable(
                     QStringLiteral("pass %1: %2 of %3 ms").arg(i).arg(passes[i]).arg(expectedMs)));
        markerMs += 100.0 / rates[i];
    }
    const double marker = ToneMs(samples, 1000);
    QVERIFY2(marker > markerMs * 0.9 && marker < markerMs * 1.15,
             qPrintable(QStringLiteral("%1 of %2 ms").arg(marker).arg(markerMs)));
}

void TestMediaGraph::unplayableFilesFail_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QByteArray random(64 * 1024, Qt::Uninitialized);
    for (char& byte : random)
        byte = static_cast<char>(QRandomGenerator::global()->generate());
    QFile mp3(m_mp3);
    QVERIFY(mp3.open(QIODevice::ReadOnly));
    QTest::newRow("random bytes") << QStringLiteral("noise.mp3") << random;
    QTest::newRow("text named .mp3")
        << QStringLiteral("notes.mp3")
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
    QVERIFY2(
        CountEntries(QStringLiteral("/proc/self/task")) <= threads + 4,
        qPrintable(QString::number(CountEntries(QStringLiteral("/proc/self/task")) - threads)));
    QVERIFY2(CountEntries(QStringLiteral("/proc/self/fd")) <= files + 2,
             qPrintable(QString::number(CountEntries(QStringLiteral("/proc/self/fd")) - files)));
}

void TestMediaGraph::playsEveryFormat_data() {
    QTest::addColumn<int>("formatIndex");
    QTest::addColumn<Way>("way");
    for (int i = 0; i < static_cast<int>(std::size(kFormats)); ++i) {
        const char* name = kFormats[i].name;
        QTest::addRow("%s one-way", name) << i << Way::OneWay;
        QTest::addRow("%s repeat", name) << i << Way::Repeat;
        QTest::addRow("%s list order", name) << i << Way::ListOrder;
    }
}

// Sound and picture in every way the program plays a file, for every format it offers.
void TestMediaGraph::playsEveryFormat() {
    QFETCH(int, formatIndex);
    QFETCH(Way, way);
    const FormatCase& format = kFormats[formatIndex];
    const QSize size = HasPicture(format.format) ? kClipSize : QSize(0, 0);
    if (way == Way::ListOrder) {
        ListPlayer list({Clip(format), Clip(format, true)}, 900 * kMs);
        QVERIFY(list.Open(0));
        QTRY_COMPARE_WITH_TIMEOUT(list.Index(), 1, 5000);
        QVERIFY(!list.openFailed);
        QVERIFY(list.Graph().GetDuration().has_value());
        VerifyPicture(list.Graph(), list.frames, size);
        if (QTest::currentTestFailed()) return;
        QTRY_VERIFY_WITH_TIMEOUT(list.codes.contains(EC_COMPLETE), 5000);
        const std::vector<float> heard = list.Tap().Samples();
        QVERIFY2(HeardTone(heard, kNextClipHz, 400), qPrintable(Heard(heard)));
        return;
    }

    AudioTap tap;
    MediaGraph graph(AudioOutput::Null);
    EventSink events(graph);
    QVERIFY(graph.RenderFile(Clip(format)));
    QCOMPARE(graph.NativeVideoSize(), size);
    if (way == Way::OneWay) {
        // Moved while it plays, as the range commands do.
        QVERIFY(graph.Run());
        QTRY_VERIFY(Current(graph) > 100 * kMs);
        QVERIFY(graph.SetPositions(300 * kMs, Positioning::Absolute, 1100 * kMs,
                                   Positioning::Absolute));
        VerifyPicture(graph, events.frames, size);
        if (QTest::currentTestFailed()) return;
        QTRY_COMPARE_WITH_TIMEOUT(events.Count(EC_COMPLETE), 1, 5000);
        QCOMPARE(Current(graph), 1100 * kMs);
        const std::vector<float> heard = tap.Samples();
        QVERIFY2(HeardTone(heard, kClipHz, 600), qPrintable(Heard(heard)));
    } else {
        graph.SetSeamlessRepeat(true, 300 * kMs);
        QVERIFY(
            graph.SetPositions(300 * kMs, Positioning::Absolute, 800 * kMs, Positioning::Absolute));
        QVERIFY(graph.Run());
        QTRY_VERIFY_WITH_TIMEOUT(events.Count(EC_REPEATED) >= 2, 5000);
        // The sound goes on into the third pass, and so does the picture.
        const std::vector<float> heard =
            TailOnceHeard(tap, tap.RenderedSamples() + AudioTap::kRate * 6 / 10);
        QVERIFY2(HeardTone(heard, kClipHz, 150), qPrintable(Heard(heard)));
        VerifyPicture(graph, events.frames, size);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(events.Count(EC_COMPLETE), 0);
        QVERIFY(!events.codes.contains(EC_ERRORABORT));
    }
}

void TestMediaGraph::rangeWithoutPictureKeepsPlaying_data() {
    QTest::addColumn<int>("formatIndex");
    QTest::addColumn<Way>("way");
    for (int i = 0; i < static_cast<int>(std::size(kFormats)); ++i) {
        const FormatCase& format = kFormats[i];
        if (format.format != MediaFormat::Ogg && format.format != MediaFormat::Mp4) continue;
        QTest::addRow("%s one-way", format.name) << i << Way::OneWay;
        QTest::addRow("%s repeat", format.name) << i << Way::Repeat;
    }
}

// A range that lies before the first picture, set while the file plays: the
// video sink gets nothing in it, and the sound must neither wait for it nor
// lose its end.
void TestMediaGraph::rangeWithoutPictureKeepsPlaying() {
    QFETCH(int, formatIndex);
    QFETCH(Way, way);
    const FormatCase& format = kFormats[formatIndex];
    const QString path =
        MakeMedia(format.format, m_dir.filePath(QStringLiteral("late")),
                  QStringLiteral("clip.") + QLatin1String(format.extension), {.pictureFrom = 0.6});
    QVERIFY(!path.isEmpty());
    AudioTap tap;
    MediaGraph graph(AudioOutput::Null);
    EventSink events(graph);
    QVERIFY(graph.RenderFile(path));
    QVERIFY(graph.Run());
    QTRY_VERIFY(Current(graph) > 100 * kMs);
    graph.SetSeamlessRepeat(way == Way::Repeat, 50 * kMs);
    QVERIFY(graph.SetPositions(50 * kMs, Positioning::Absolute, 400 * kMs, Positioning::Absolute));
    if (way == Way::OneWay) {
        QTRY_COMPARE_WITH_TIMEOUT(events.Count(EC_COMPLETE), 1, 5000);
        QCOMPARE(Current(graph), 400 * kMs);
        const std::vector<float> heard = tap.Samples();
        QVERIFY2(HeardTone(heard, kClipHz, 250), qPrintable(Heard(heard)));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(events.Count(EC_REPEATED) >= 2, 5000);
        const std::vector<float> heard =
            TailOnceHeard(tap, tap.RenderedSamples() + AudioTap::kRate / 2);
        QVERIFY2(HeardTone(heard, kClipHz, 150), qPrintable(Heard(heard)));
        QCOMPARE(events.Count(EC_COMPLETE), 0);
    }
}

void TestMediaGraph::passBegunAtItsStopIsNoCutFile_data() {
    AddRateRows();
}

// A rate change, as the speed slider makes them, can begin a pass a moment
// before the range's stop, where no data may be left to play: the file is
// whole, so the range goes on repeating.
void TestMediaGraph::passBegunAtItsStopIsNoCutFile() {
    QFETCH(double, rate);
    AudioTap tap;
    MediaGraph graph(AudioOutput::Null);
    EventSink events(graph);
    QVERIFY(graph.RenderFile(m_wav));
    QVERIFY(graph.SetRate(rate));
    graph.SetSeamlessRepeat(true, 300 * kMs);
    QVERIFY(graph.Run());
    for (const MediaTime from : {MediaTime(799 * kMs), 7999 * kMs / 10, 800 * kMs - 1}) {
        QVERIFY(graph.SetPositions(from, Positioning::Absolute, 800 * kMs, Positioning::Absolute));
        const int repeats = events.Count(EC_REPEATED);
        QTRY_VERIFY_WITH_TIMEOUT(events.Count(EC_REPEATED) > repeats + 1, 5000);
    }
    QVERIFY(!events.codes.contains(EC_ERRORABORT));
    QCOMPARE(events.Count(EC_COMPLETE), 0);

    // At the stop itself (the position rests there between passes), a new
    // rate begins the next pass.
    QVERIFY(graph.SetPositions(800 * kMs, Positioning::Absolute, 800 * kMs, Positioning::Absolute));
    QVERIFY(graph.SetRate(rate == 1.0 ? 1.5 : 1.0));
    const int repeats = events.Count(EC_REPEATED);
    QTRY_VERIFY_WITH_TIMEOUT(events.Count(EC_REPEATED) > repeats + 1, 5000);
    QVERIFY(!events.codes.contains(EC_ERRORABORT));
}

// A WMV as asfmux writes libav's pictures unless they are moved to running
// time: its pictures lie 1000 hours after its sound, so no picture is ever
// decoded, yet the stream declares its size, and the sound plays.
void TestMediaGraph::declaredPictureSizeWithoutAPicture() {
    const QString path = MakeMedia(MediaFormat::Wmv, m_dir.filePath(QStringLiteral("asmuxed")),
                                   QStringLiteral("clip.wmv"), {.picturesAsEncoded = true});
    QVERIFY(!path.isEmpty());
    AudioTap tap;
    MediaGraph graph(AudioOutput::Null);
    EventSink events(graph);
    QVERIFY(graph.RenderFile(path));
    QCOMPARE(graph.NativeVideoSize(), kClipSize);
    QVERIFY(graph.Run());
    QTRY_COMPARE_WITH_TIMEOUT(events.Count(EC_COMPLETE), 1, 5000);
    const std::vector<float> heard = tap.Samples();
    QVERIFY2(HeardTone(heard, kClipHz, 1000), qPrintable(Heard(heard)));
}

// The same file seeks through an index made from those pictures: here every
// seek lands in its last packets. Playing on in silence to the end would pass
// for playing it; the graph gives up as soon as the data turns up so late.
void TestMediaGraph::seekLandingFarPastItsTargetFails() {
    const QString path =
        MakeMedia(MediaFormat::Wmv, m_dir.filePath(QStringLiteral("asmuxed")),
                  QStringLiteral("long.wmv"), {.seconds = 3.0, .picturesAsEncoded = true});
    QVERIFY(!path.isEmpty());
    AudioTap tap;
    MediaGraph graph(AudioOutput::Null);
    EventSink events(graph);
    QVERIFY(graph.RenderFile(path));
    const MediaTime duration = graph.GetDuration().value_or(0);
    QVERIFY(graph.SetPositions(0, Positioning::Absolute, duration, Positioning::Absolute));
    QElapsedTimer playing;
    playing.start();
    QVERIFY(graph.Run());
    QTRY_VERIFY_WITH_TIMEOUT(events.Count(EC_ERRORABORT) + events.Count(EC_COMPLETE) > 0, 6000);
    if (events.Count(EC_ERRORABORT)) {
        // Playing on in silence takes the file's length on the sink's clock;
        // the rest of it is time for a busy machine to start the graph.
        QVERIFY2(playing.elapsed() < (duration - kSecond) / kMs,
                 qPrintable(QString::number(playing.elapsed())));
        QCOMPARE(events.Count(EC_COMPLETE), 0);
    } else {
        // A demuxer that finds the start plays the file through.
        const std::vector<float> heard = tap.Samples();
        QVERIFY2(HeardTone(heard, kClipHz, 2500), qPrintable(Heard(heard)));
    }
}

void TestMediaGraph::truncatedWhilePlayingEnds_data() {
    QTest::addColumn<int>("formatIndex");
    QTest::addColumn<MediaTime>("repeatFrom"); // -1: one-way from the start
    QTest::addColumn<MediaTime>("repeatTo");
    for (int i = 0; i < static_cast<int>(std::size(kFormats)); ++i) {
        const char* name = kFormats[i].name;
        QTest::addRow("%s one-way", name) << i << MediaTime(-1) << MediaTime(0);
        QTest::addRow("%s repeat where nothing is left", name) << i << 500 * kMs << 1000 * kMs;
        QTest::addRow("%s repeat where a little is left", name) << i << MediaTime(0) << 900 * kMs;
    }
}

// A file cut short on disk while it plays ends playback with an event rather
// than leaving the graph waiting, or repeating what little is left of a range
// at once and without end, and the next graph plays as usual.
void TestMediaGraph::truncatedWhilePlayingEnds() {
    QFETCH(int, formatIndex);
    QFETCH(MediaTime, repeatFrom);
    QFETCH(MediaTime, repeatTo);
    const FormatCase& format = kFormats[formatIndex];
    const QString path =
        m_dir.filePath(QStringLiteral("cut/clip.") + QLatin1String(format.extension));
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    QVERIFY(QFile::copy(Clip(format), path));
    {
        MediaGraph graph(AudioOutput::Null);
        EventSink events(graph);
        QVERIFY(graph.RenderFile(path));
        if (repeatFrom >= 0) {
            graph.SetSeamlessRepeat(true, repeatFrom);
            QVERIFY(graph.SetPositions(repeatFrom, Positioning::Absolute, repeatTo,
                                       Positioning::Absolute));
        }
        QVERIFY(graph.Run());
        QTRY_VERIFY(Current(graph) > std::max<MediaTime>(repeatFrom, 0) + 100 * kMs);
        QVERIFY(QFile::resize(path, QFileInfo(path).size() / 10));
        QTRY_VERIFY_WITH_TIMEOUT(events.Count(EC_COMPLETE) + events.Count(EC_ERRORABORT) > 0,
                                 10000);
    }
    MediaGraph graph(AudioOutput::Null);
    EventSink events(graph);
    QVERIFY(graph.RenderFile(m_wav));
    QVERIFY(graph.Run());
    QTRY_VERIFY(Current(graph) > 200 * kMs);
}

QTEST_GUILESS_MAIN(TestMediaGraph)
#include "test_media_graph.moc"
