#include "analysis/envelope_builder.h"
#include "analysis/envelope_cache.h"
#include "analysis/sound_pass.h"
#include "media_fixtures.h"
#include "platform/file_fingerprint.h"
#include "platform/media_graph.h"
#include "test_world.h"

#include <QtTest>

#include <sys/stat.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <optional>

Q_DECLARE_METATYPE(MediaFormat)
Q_DECLARE_METATYPE(SoundChunk::Sample)

namespace {

constexpr int kWaitMs = 60'000;
constexpr int kWavRate = 44100;

// A sine at half of full scale: -6 dBFS peak, -9 dBFS RMS.
const quint8 kTonePeak = LevelOfAmplitude(0.5);
const quint8 kToneRms = LevelOfAmplitude(0.5 / std::numbers::sqrt2);

// A mono 16-bit WAV of 440 Hz tone and silence at `rate`: `parts` alternate,
// tone first, in seconds; each part begins at the frame nearest its time.
QString MakeToneAndSilenceWav(const QString& path, std::initializer_list<double> parts,
                              int rate = kWavRate) {
    QByteArray data;
    bool tone = true;
    double seconds = 0.0;
    qint64 frame = 0;
    for (const double part : parts) {
        seconds += part;
        for (const qint64 end = std::llround(seconds * rate); frame < end; ++frame) {
            const double value =
                tone ? 0.5 * std::sin(2 * std::numbers::pi * 440 * frame / rate) : 0;
            const auto sample = static_cast<qint16>(std::lround(value * 32767));
            data.append(reinterpret_cast<const char*>(&sample), 2);
        }
        tone = !tone;
    }
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    WriteBytes(path, "RIFF" + le32(36 + data.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
                         le32(rate) + le32(rate * 2) + le16(2) + le16(16) + "data" +
                         le32(data.size()) + data);
    return path;
}

// The samples of each channel, in full scale.
using Channels = QList<QList<double>>;

// Sound laid out as a decoder may hand it over: 16-bit or float, interleaved
// or one plane for each channel. Holds the samples that Chunk() points into.
class LaidOutSound {
  public:
    LaidOutSound(SoundChunk::Sample sample, bool interleaved, const Channels& channels)
        : m_sample(sample), m_channels(channels.size()), m_frames(channels.first().size()) {
        const int planes = interleaved ? 1 : m_channels;
        m_planes.resize(planes);
        for (qsizetype frame = 0; frame < m_frames; ++frame) {
            for (int channel = 0; channel < m_channels; ++channel)
                Append(m_planes[interleaved ? 0 : channel], channels[channel][frame]);
        }
        for (const QByteArray& plane : std::as_const(m_planes))
            m_pointers.append(plane.constData());
    }

    SoundChunk Chunk(int rate, std::optional<MediaTime> start = std::nullopt) const {
        return {.sample = m_sample,
                .rate = rate,
                .channels = m_channels,
                .frames = m_frames,
                .planes = std::span(m_pointers.constData(), m_pointers.size()),
                .start = start};
    }

  private:
    void Append(QByteArray& plane, double value) const {
        if (m_sample == SoundChunk::Sample::Float32) {
            const auto sample = static_cast<float>(value);
            plane.append(reinterpret_cast<const char*>(&sample), sizeof sample);
        } else {
            const auto sample =
                static_cast<qint16>(std::clamp(std::lround(value * 32768), -32768L, 32767L));
            plane.append(reinterpret_cast<const char*>(&sample), sizeof sample);
        }
    }

    SoundChunk::Sample m_sample;
    int m_channels;
    qsizetype m_frames;
    QList<QByteArray> m_planes;
    QList<const void*> m_pointers;
};

QList<EnvelopeBlock> Repeated(qsizetype count, EnvelopeBlock block) {
    return QList<EnvelopeBlock>(count, block);
}

// A chunk of mono sound at one level, as the decoder may place it.
struct Piece {
    std::optional<int> startMs;
    int frames = 0;
    double level = 0.0;
    int rate = 8000;
};

// Every block of [from, to) has levels within `slack` of the given ones.
void CheckLevels(const Envelope& envelope, qsizetype from, qsizetype to, quint8 peak, quint8 rms,
                 int slack) {
    for (qsizetype i = from; i < to; ++i) {
        const EnvelopeBlock block = envelope.blocks.at(i);
        if (std::abs(block.peak - peak) > slack || std::abs(block.rms - rms) > slack) {
            QFAIL(qPrintable(QStringLiteral("block %1: peak %2, rms %3; expected %4, %5")
                                 .arg(i)
                                 .arg(block.peak)
                                 .arg(block.rms)
                                 .arg(peak)
                                 .arg(rms)));
        }
    }
}

// `wav` encoded as a VBR MP3 by lame without a header of its length, as
// simple encoders write it; an empty string when gst-launch or lame is missing.
QString EncodeVbrMp3(const QString& wav, const QString& mp3) {
    const int made = QProcess::execute(QStringLiteral("gst-launch-1.0"),
                                       {"-q", "filesrc", "location=" + wav, "!", "wavparse", "!",
                                        "audioconvert", "!", "lamemp3enc", "target=quality",
                                        "quality=2", "!", "filesink", "location=" + mp3});
    return made == 0 ? mp3 : QString();
}

// Every block of [from, to) is under -60 dBFS.
void CheckQuiet(const Envelope& envelope, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i) {
        if (envelope.blocks.at(i).peak > LevelOfDecibels(-60))
            QFAIL(qPrintable(
                QStringLiteral("block %1: peak %2").arg(i).arg(envelope.blocks.at(i).peak)));
    }
}

} // namespace

// The first channel of a decoding, as floats, and where it began.
struct Decoded {
    QList<float> samples;
    std::optional<MediaTime> start;
    int rate = 0;

    void Add(const SoundChunk& chunk) {
        if (samples.isEmpty()) start = chunk.start;
        rate = chunk.rate;
        const qsizetype step = chunk.Interleaved() ? chunk.channels : 1;
        for (qsizetype frame = 0; frame < chunk.frames; ++frame) {
            const qsizetype at = frame * step;
            samples.append(chunk.sample == SoundChunk::Sample::Int16
                               ? static_cast<const qint16*>(chunk.planes[0])[at] / 32768.0f
                               : static_cast<const float*>(chunk.planes[0])[at]);
        }
    }
};

// What a sound pass hands over as speech, from its worker's threads; held at
// its first chunk until Release when asked.
class KeptSpeech : public SpeechSink {
  public:
    explicit KeptSpeech(bool hold = false) : m_held(hold) {}

    void Add(const SoundChunk& chunk) override {
        std::unique_lock lock(m_mutex);
        m_decoded.Add(chunk);
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_held; });
    }
    bool Holding() {
        const std::lock_guard lock(m_mutex);
        return m_held && !m_decoded.samples.isEmpty();
    }
    void Release() {
        {
            const std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_changed.notify_all();
    }
    void End(bool complete) override {
        const std::lock_guard lock(m_mutex);
        m_ends.append(complete);
    }
    Decoded Samples() {
        const std::lock_guard lock(m_mutex);
        return m_decoded;
    }
    QList<bool> Ends() {
        const std::lock_guard lock(m_mutex);
        return m_ends;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held;
    Decoded m_decoded;
    QList<bool> m_ends;
};

class TestAnalysis : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;

    QString Media(const QString& name) const {
        return m_world->Path(QStringLiteral("media/") + name);
    }

    // Runs a pass over `path` to its end; the spy holds its Finished.
    static void RunToEnd(SoundPass& pass, const QString& path, QSignalSpy& finished) {
        pass.Start(path);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWaitMs);
    }

    // Runs a pass over `path`, which must reach the medium's end.
    static void RunToCompleteEnd(SoundPass& pass, const QString& path) {
        QSignalSpy finished(&pass, &SoundPass::Finished);
        RunToEnd(pass, path, finished);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(pass.Current().complete);
    }

    std::optional<QString> Entry(const QString& path) const {
        const std::optional<QString> key = MediumCacheKey(path);
        if (!key) return std::nullopt;
        return EnvelopeCache().EntryPath(*key);
    }

  private slots:
    void init() {
        m_world = std::make_unique<TestWorld>();
        qputenv("XDG_CACHE_HOME", m_world->Path(QStringLiteral("cache")).toLocal8Bit());
        QCoreApplication::setOrganizationName(QStringLiteral("kestova"));
        QCoreApplication::setApplicationName(QStringLiteral("Talvane"));
    }
    void cleanup() { m_world.reset(); }

    void cacheLivesInTheUsersCacheFolder() {
        QCOMPARE(EnvelopeCache::DefaultFolder(),
                 m_world->Path(QStringLiteral("cache/kestova/Talvane/envelopes")));
    }

    void builderMakesBlocksOf10Ms_data() {
        QTest::addColumn<QList<double>>("samples");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QList<EnvelopeBlock>>("blocks");
        const quint8 half = LevelOfAmplitude(0.5);
        QTest::newRow("silence") << QList<double>(80, 0) << 80 << QList<EnvelopeBlock>{{0, 0}};
        QTest::newRow("full scale, negative")
            << QList<double>(80, -1.0) << 80 << QList<EnvelopeBlock>{{255, 255}};
        QTest::newRow("half scale, in uneven chunks")
            << QList<double>(160, 0.5) << 7 << QList<EnvelopeBlock>{{half, half}, {half, half}};
        QList<double> spike(80, 0);
        spike[79] = 0.5;
        // One sample in 80 at -6 dBFS: RMS 19 dB below.
        QTest::newRow("one spike ends its block")
            << (spike + QList<double>(80, 0)) << 33
            << QList<EnvelopeBlock>{{half, LevelOfAmplitude(0.5 / std::sqrt(80.0))}, {0, 0}};
        QTest::newRow("a partial last block") << (QList<double>(80, 0) + QList<double>(3, 0.5))
                                              << 80 << QList<EnvelopeBlock>{{0, 0}, {half, half}};
    }
    void builderMakesBlocksOf10Ms() {
        QFETCH(QList<double>, samples);
        QFETCH(int, chunk);
        QFETCH(QList<EnvelopeBlock>, blocks);
        EnvelopeBuilder builder;
        QList<EnvelopeBlock> made;
        for (qsizetype at = 0; at < samples.size(); at += chunk) {
            const LaidOutSound piece(SoundChunk::Sample::Int16, true, {samples.mid(at, chunk)});
            builder.Add(piece.Chunk(8000), made);
        }
        builder.Finish(made);
        QCOMPARE(made, blocks);
    }

    // One block of sound in each layout that a decoder hands over: the mean
    // of the channels.
    void builderMixesChannelsToMono_data() {
        QTest::addColumn<SoundChunk::Sample>("sample");
        QTest::addColumn<bool>("interleaved");
        QTest::addColumn<Channels>("channels");
        QTest::addColumn<EnvelopeBlock>("block");
        const QList<double> full(80, 1.0);
        const QList<double> half(80, 0.5);
        const QList<double> silent(80, 0.0);
        QList<double> lastSpike = silent;
        lastSpike.last() = 0.5;
        const quint8 halfLevel = LevelOfAmplitude(0.5);
        const quint8 quarterLevel = LevelOfAmplitude(0.25);
        constexpr auto kInt16 = SoundChunk::Sample::Int16;
        constexpr auto kFloat32 = SoundChunk::Sample::Float32;
        QTest::newRow("16-bit stereo, interleaved")
            << kInt16 << true << Channels{half, half} << EnvelopeBlock{halfLevel, halfLevel};
        QTest::newRow("16-bit stereo, planar, one channel silent")
            << kInt16 << false << Channels{half, silent}
            << EnvelopeBlock{quarterLevel, quarterLevel};
        QTest::newRow("16-bit stereo, opposite phases cancel")
            << kInt16 << true << Channels{half, QList<double>(80, -0.5)} << EnvelopeBlock{0, 0};
        QTest::newRow("16-bit stereo, planar, a spike in the last frame")
            << kInt16 << false << Channels{lastSpike, lastSpike}
            << EnvelopeBlock{halfLevel, LevelOfAmplitude(0.5 / std::sqrt(80.0))};
        QTest::newRow("16-bit, three planes")
            << kInt16 << false << Channels{half, half, half} << EnvelopeBlock{halfLevel, halfLevel};
        QTest::newRow("float mono at full scale")
            << kFloat32 << true << Channels{full} << EnvelopeBlock{255, 255};
        QTest::newRow("float stereo, planar, one channel silent")
            << kFloat32 << false << Channels{silent, half}
            << EnvelopeBlock{quarterLevel, quarterLevel};
        QTest::newRow("float 5.1, interleaved, one channel at full scale")
            << kFloat32 << true << Channels{full, silent, silent, silent, silent, silent}
            << EnvelopeBlock{LevelOfAmplitude(1 / 6.0), LevelOfAmplitude(1 / 6.0)};
    }
    void builderMixesChannelsToMono() {
        QFETCH(SoundChunk::Sample, sample);
        QFETCH(bool, interleaved);
        QFETCH(Channels, channels);
        QFETCH(EnvelopeBlock, block);
        EnvelopeBuilder builder;
        QList<EnvelopeBlock> made;
        builder.Add(LaidOutSound(sample, interleaved, channels).Chunk(8000), made);
        builder.Finish(made);
        QCOMPARE(made, QList<EnvelopeBlock>{block});
    }

    // Chunks go where their start times put them, as a perfect stream would
    // have them; blocks stay 10 ms of the medium.
    void builderPlacesChunksByTheirStart_data() {
        QTest::addColumn<QList<Piece>>("pieces");
        QTest::addColumn<QList<EnvelopeBlock>>("blocks");
        const EnvelopeBlock a{LevelOfAmplitude(0.5), LevelOfAmplitude(0.5)};
        const EnvelopeBlock b{LevelOfAmplitude(0.25), LevelOfAmplitude(0.25)};
        const EnvelopeBlock silent{0, 0};
        QTest::newRow("no start times: one after another")
            << QList<Piece>{{{}, 800, 0.5}, {{}, 400, 0.25}} << Repeated(10, a) + Repeated(5, b);
        QTest::newRow("up to 40 ms late: follows on")
            << QList<Piece>{{0, 800, 0.5}, {130, 400, 0.25}} << Repeated(10, a) + Repeated(5, b);
        QTest::newRow("later: silence before it")
            << QList<Piece>{{0, 800, 0.5}, {150, 400, 0.25}}
            << Repeated(10, a) + Repeated(5, silent) + Repeated(5, b);
        QTest::newRow("earlier: the overlap is dropped")
            << QList<Piece>{{0, 800, 0.5}, {50, 800, 0.25}} << Repeated(10, a) + Repeated(5, b);
        QTest::newRow("wholly overlapped: dropped")
            << QList<Piece>{{0, 800, 0.5}, {0, 400, 0.25}, {100, 400, 0.25}}
            << Repeated(10, a) + Repeated(5, b);
        QTest::newRow("the first one late: silence from the start")
            << QList<Piece>{{500, 400, 0.5}} << Repeated(50, silent) + Repeated(5, a);
        QTest::newRow("before the start of the medium: cut there")
            << QList<Piece>{{-100, 1600, 0.5}} << Repeated(10, a);
        // 55 ms of a, 50 ms of silence, 50 ms of b.
        QTest::newRow("a gap in the middle of a block: both in it")
            << QList<Piece>{{0, 440, 0.5}, {105, 400, 0.25}}
            << Repeated(5, a) + Repeated(1, {a.peak, LevelOfAmplitude(0.5 / std::sqrt(2.0))}) +
                   Repeated(4, silent) +
                   Repeated(1, {b.peak, LevelOfAmplitude(0.25 / std::sqrt(2.0))}) + Repeated(5, b);
        QTest::newRow("a new rate: time goes on")
            << QList<Piece>{{{}, 800, 0.5, 8000}, {{}, 1600, 0.25, 16000}}
            << Repeated(10, a) + Repeated(10, b);
        // 40 ms each: 111, 110, 110 and 110 frames.
        QTest::newRow("11025 Hz: blocks of 110.25 frames")
            << QList<Piece>{{{}, 441, 0.5, 11025}, {{}, 441, 0.25, 11025}}
            << Repeated(4, a) + Repeated(4, b);
    }
    void builderPlacesChunksByTheirStart() {
        QFETCH(QList<Piece>, pieces);
        QFETCH(QList<EnvelopeBlock>, blocks);
        EnvelopeBuilder builder;
        QList<EnvelopeBlock> made;
        for (const Piece& piece : std::as_const(pieces)) {
            const LaidOutSound sound(SoundChunk::Sample::Int16, true,
                                     {QList<double>(piece.frames, piece.level)});
            std::optional<MediaTime> start;
            if (piece.startMs) start = *piece.startMs * (kMediaTimePerSecond / 1000);
            builder.Add(sound.Chunk(piece.rate, start), made);
        }
        builder.Finish(made);
        QCOMPARE(made, blocks);
    }

    // Tone for 1 s, silence for 1 s, tone for 0.5 s, in the formats as the
    // program meets them; compressed ones as a whole tone or silence.
    void envelopeOfMedia_data() {
        QTest::addColumn<MediaFormat>("format");
        QTest::addColumn<int>("hz");          // 0: silence
        QTest::addColumn<int>("slackBlocks"); // encoder delay and padding
        QTest::newRow("WAV, tone and silence") << MediaFormat::Wav << 440 << 1;
        QTest::newRow("MP3 tone") << MediaFormat::Mp3 << 440 << 8;
        QTest::newRow("MP3 silence") << MediaFormat::Mp3 << 0 << 8;
        QTest::newRow("MP4 video, sound only") << MediaFormat::Mp4 << 440 << 8;
        QTest::newRow("Ogg video, sound only") << MediaFormat::Ogg << 440 << 8;
    }
    void envelopeOfMedia() {
        QFETCH(MediaFormat, format);
        QFETCH(int, hz);
        QFETCH(int, slackBlocks);
        const bool toneAndSilence = format == MediaFormat::Wav;
        const QString path =
            toneAndSilence ? MakeToneAndSilenceWav(Media(QStringLiteral("a.wav")), {1.0, 1.0, 0.5})
                           : MakeMedia(format, Media(QString()), QStringLiteral("clip"),
                                       {.seconds = 2.5, .hz = hz});
        if (path.isEmpty()) QSKIP("no encoder for this format here");

        SoundPass pass;
        RunToCompleteEnd(pass, path);
        if (QTest::currentTestFailed()) return;
        const Envelope& envelope = pass.Current();
        QVERIFY2(std::abs(envelope.blocks.size() - 250) <= slackBlocks,
                 qPrintable(QString::number(envelope.blocks.size())));
        const qsizetype end = envelope.blocks.size() - slackBlocks - 2;
        if (hz == 0) {
            CheckLevels(envelope, 0, envelope.blocks.size(), 0, 0, 0);
        } else if (toneAndSilence) {
            CheckLevels(envelope, 0, 100, kTonePeak, kToneRms, 2);
            CheckLevels(envelope, 100, 200, 0, 0, 0);
            CheckLevels(envelope, 200, end, kTonePeak, kToneRms, 2);
        } else {
            CheckLevels(envelope, slackBlocks + 2, end, kTonePeak, kToneRms, 3);
        }
    }

    // Tone for 0.505 s, silence for 0.5 s, tone for 0.3 s: each change in
    // the middle of a block.
    void sameSoundSameBlocksAtAnyRate() {
        QList<QList<EnvelopeBlock>> envelopes;
        for (const int rate : {44100, 22050, 8000}) {
            const QString path = MakeToneAndSilenceWav(Media(QStringLiteral("%1.wav").arg(rate)),
                                                       {0.505, 0.5, 0.3}, rate);
            SoundPass pass;
            QSignalSpy finished(&pass, &SoundPass::Finished);
            RunToEnd(pass, path, finished);
            QVERIFY(pass.Current().complete);
            envelopes.append(pass.Current().blocks);
        }
        const Envelope first{envelopes.first(), true};
        QCOMPARE(first.blocks.size(), 131);
        // Half of a block's frames at the tone's level: its RMS 3 dB under.
        const quint8 halfBlockRms = LevelOfAmplitude(0.25);
        CheckLevels(first, 0, 50, kTonePeak, kToneRms, 2);
        CheckLevels(first, 50, 51, kTonePeak, halfBlockRms, 2);
        CheckLevels(first, 51, 100, 0, 0, 0);
        CheckLevels(first, 100, 101, kTonePeak, halfBlockRms, 2);
        CheckLevels(first, 101, 131, kTonePeak, kToneRms, 2);
        for (const QList<EnvelopeBlock>& other : std::as_const(envelopes)) {
            QCOMPARE(other.size(), first.blocks.size());
            for (qsizetype i = 0; i < other.size(); ++i) {
                QVERIFY2(std::abs(other[i].peak - first.blocks[i].peak) <= 1 &&
                             std::abs(other[i].rms - first.blocks[i].rms) <= 1,
                         qPrintable(QString::number(i)));
            }
        }
    }

    // Ten minutes of silence with bursts of tone, at rates that 100 does not
    // divide: the blocks keep to the 10 ms grid to the end.
    void blocksStayOnTheGridOfALongFile_data() {
        QTest::addColumn<int>("rate");
        QTest::newRow("11025 Hz") << 11025;
        QTest::newRow("22050 Hz") << 22050;
    }
    void blocksStayOnTheGridOfALongFile() {
        QFETCH(int, rate);
        // Tone in [0, 0.505), [300.005, 300.505) and [599.995, 600) s.
        const QString path = MakeToneAndSilenceWav(Media(QStringLiteral("long.wav")),
                                                   {0.505, 299.5, 0.5, 299.49, 0.005}, rate);
        SoundPass pass;
        QSignalSpy finished(&pass, &SoundPass::Finished);
        RunToEnd(pass, path, finished);
        const Envelope& envelope = pass.Current();
        QVERIFY(envelope.complete);
        QCOMPARE(envelope.blocks.size(), 60'000);
        const quint8 halfBlockRms = LevelOfAmplitude(0.25);
        CheckLevels(envelope, 0, 50, kTonePeak, kToneRms, 2);
        CheckLevels(envelope, 50, 51, kTonePeak, halfBlockRms, 2);
        CheckLevels(envelope, 51, 30'000, 0, 0, 0);
        CheckLevels(envelope, 30'000, 30'001, kTonePeak, halfBlockRms, 2);
        CheckLevels(envelope, 30'001, 30'050, kTonePeak, kToneRms, 2);
        CheckLevels(envelope, 30'050, 30'051, kTonePeak, halfBlockRms, 2);
        CheckLevels(envelope, 30'051, 59'999, 0, 0, 0);
        CheckLevels(envelope, 59'999, 60'000, kTonePeak, halfBlockRms, 2);
    }

    // A medium whose sound begins after its clock has started (an MPEG
    // program stream as ffmpeg writes it, half a second in): the blocks lie
    // at the medium's time, where playback puts its sound.
    void blocksFollowTheMediumsTime() {
        const QString path = Media(QStringLiteral("clip.mpg"));
        QVERIFY(QDir().mkpath(Media(QString())));
        const int made =
            QProcess::execute(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-f", "lavfi", "-i",
                                                         "sine=frequency=440:duration=2.5", "-c:a",
                                                         "mp2", "-f", "vob", path});
        if (made != 0) QSKIP("ffmpeg could not make an MPEG program stream here");
        MediaGraph graph(AudioOutput::Null);
        QVERIFY(graph.RenderFile(path));
        MediaTime soundStart = 0;
        MediaTime stop = 0;
        QVERIFY(graph.GetPositions(soundStart, stop));
        QVERIFY2(soundStart >= 20 * kEnvelopeBlock, "playback puts the sound at the start");

        SoundPass pass;
        QSignalSpy finished(&pass, &SoundPass::Finished);
        RunToEnd(pass, path, finished);
        const QList<EnvelopeBlock>& blocks = pass.Current().blocks;
        const qsizetype firstSound =
            std::find_if(blocks.begin(), blocks.end(),
                         [](EnvelopeBlock block) { return block.peak >= LevelOfDecibels(-40); }) -
            blocks.begin();
        QVERIFY2(std::abs(firstSound * kEnvelopeBlock - soundStart) <= 2 * kEnvelopeBlock,
                 qPrintable(QStringLiteral("first sound in block %1, played at %2 ms")
                                .arg(firstSound)
                                .arg(soundStart / 10'000)));
    }

    // A VBR MP3 without a header of its length begins with silence in the
    // smallest frames, so the length the stream first estimates grows as the
    // tone's larger frames come: the pass still reaches the end, and each
    // block lies where its sound is (the encoder's delay moves it by up to
    // a few blocks).
    void vbrMp3IsCoveredToItsEnd() {
        // Silence 1 s, tone 1.5 s, silence 1 s, tone 0.5 s.
        const QString wav =
            MakeToneAndSilenceWav(Media(QStringLiteral("vbr.wav")), {0.0, 1.0, 1.5, 1.0, 0.5});
        const QString path = EncodeVbrMp3(wav, Media(QStringLiteral("vbr.mp3")));
        if (path.isEmpty()) QSKIP("gst-launch-1.0 with lamemp3enc is not here");

        SoundPass pass;
        RunToCompleteEnd(pass, path);
        if (QTest::currentTestFailed()) return;
        const Envelope& envelope = pass.Current();
        constexpr int kShift = 6;
        QVERIFY2(envelope.blocks.size() >= 400 && envelope.blocks.size() <= 400 + kShift,
                 qPrintable(QString::number(envelope.blocks.size())));
        CheckQuiet(envelope, 0, 100);
        CheckLevels(envelope, 100 + kShift, 250, kTonePeak, kToneRms, 3);
        CheckQuiet(envelope, 250 + kShift, 350);
        CheckLevels(envelope, 350 + kShift, 400, kTonePeak, kToneRms, 3);
    }

    // A file that breaks off halfway, 2 s into 4 s of tone: the decoder
    // takes the end of the good sound for the end of the stream, so the pass
    // ends complete there; bytes of garbage in a WAV's samples are sound to
    // it, to the length the header gives.
    void damagedSoundEndsThePassWhereTheSoundStops_data() {
        QTest::addColumn<MediaFormat>("format");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("slackBlocks"); // encoder delay and the part frame
        QTest::newRow("MP3, second half garbage") << MediaFormat::Mp3 << "garbage" << 200 << 8;
        QTest::newRow("MP3 cut mid-frame") << MediaFormat::Mp3 << "cut" << 200 << 8;
        QTest::newRow("WAV cut mid-sample") << MediaFormat::Wav << "cut" << 200 << 1;
        QTest::newRow("WAV, second half garbage") << MediaFormat::Wav << "garbage" << 400 << 1;
    }
    void damagedSoundEndsThePassWhereTheSoundStops() {
        QFETCH(MediaFormat, format);
        QFETCH(QString, damage);
        QFETCH(int, blocks);
        QFETCH(int, slackBlocks);
        const QString path =
            MakeMedia(format, Media(QString()), QStringLiteral("clip"), {.seconds = 4.0});
        if (path.isEmpty()) QSKIP("no encoder for this format here");
        QByteArray bytes = ReadBytes(path);
        const qsizetype half = bytes.size() / 2;
        if (damage == u"cut") {
            bytes.truncate(half + 101);
        } else {
            QRandomGenerator generator(11);
            for (qsizetype i = half; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(generator.bounded(256));
        }
        WriteBytes(path, bytes);

        SoundPass pass;
        RunToCompleteEnd(pass, path);
        if (QTest::currentTestFailed()) return;
        const Envelope& envelope = pass.Current();
        QVERIFY2(std::abs(envelope.blocks.size() - blocks) <= slackBlocks,
                 qPrintable(QString::number(envelope.blocks.size())));
        CheckLevels(envelope, slackBlocks + 2, 200 - slackBlocks - 2, kTonePeak, kToneRms, 3);
    }

    void notMediaFails_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("bytes of noise") << "noise";
        QTest::newRow("text") << "text";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("folder") << "folder";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("missing") << "missing";
    }
    void notMediaFails() {
        QFETCH(QString, what);
        const QString path = Media(QStringLiteral("clip.mp3"));
        QDir().mkpath(Media(QString()));
        if (what == u"noise") {
            QByteArray noise(256 * 1024, Qt::Uninitialized);
            QRandomGenerator generator(7);
            for (char& byte : noise)
                byte = static_cast<char>(generator.bounded(256));
            WriteBytes(path, noise);
        } else if (what == u"text") {
            WriteBytes(path, "Not a sound at all.\n");
        } else if (what == u"empty") {
            WriteBytes(path, {});
        } else if (what == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (what == u"fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        SoundPass pass;
        QSignalSpy finished(&pass, &SoundPass::Finished);
        RunToEnd(pass, path, finished);
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!pass.Current().complete);
        QVERIFY(QDir(EnvelopeCache::DefaultFolder()).isEmpty());
    }

    // Stopped before its worker began, as its first blocks arrive (when the
    // rest, or the end, may be on its way already), or when it has ended but
    // its blocks still wait in the event queue: nothing more of the stopped
    // pass is delivered.
    void stopDeliversNothingMore_data() {
        QTest::addColumn<QString>("when");
        QTest::newRow("at once") << "at once";
        QTest::newRow("at the first blocks") << "first blocks";
        QTest::newRow("ended, not yet delivered") << "undelivered";
    }
    void stopDeliversNothingMore() {
        QFETCH(QString, when);
        const QString stopped =
            when == u"undelivered" ? MakeToneAndSilenceWav(Media(QStringLiteral("s.wav")), {0.3})
                                   : MakeToneAndSilenceWav(Media(QStringLiteral("l.wav")), {60, 1});
        const QString next = MakeToneAndSilenceWav(Media(QStringLiteral("next.wav")), {0.5});
        SoundPass pass;
        bool stoppedYet = false;
        auto stop = [&] {
            if (std::exchange(stoppedYet, true)) return;
            pass.Stop();
            QVERIFY(pass.Current().blocks.isEmpty());
        };
        connect(&pass, &SoundPass::Progressed, this, stop);
        QSignalSpy finished(&pass, &SoundPass::Finished);
        pass.Start(stopped);
        if (when == u"first blocks") {
            QTRY_VERIFY_WITH_TIMEOUT(stoppedYet, kWaitMs);
        } else if (when == u"undelivered") {
            // The entry is written just after the last blocks are sent; the
            // event loop does not run meanwhile.
            const QString entry = *Entry(stopped);
            QDeadlineTimer deadline(kWaitMs);
            while (!QFileInfo::exists(entry) && !deadline.hasExpired())
                QThread::msleep(5);
            QVERIFY(QFileInfo::exists(entry));
            stop();
        } else {
            stop();
        }
        RunToEnd(pass, next, finished);
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(pass.Current().blocks.size(), 50);
        CheckLevels(pass.Current(), 0, 49, kTonePeak, kToneRms, 2);
    }

    void secondStartComesFromTheCache() {
        const QString path = MakeToneAndSilenceWav(Media(QStringLiteral("a.wav")), {0.3, 0.3});
        SoundPass pass;
        QSignalSpy finished(&pass, &SoundPass::Finished);
        RunToEnd(pass, path, finished);
        const Envelope first = pass.Current();
        const std::optional<QString> entry = Entry(path);
        QVERIFY(entry && QFileInfo(*entry).isFile());
        QCOMPARE(QFileInfo(*entry).size(), 16 + 2 * first.blocks.size());
        const QByteArray entryBytes = ReadBytes(*entry);

        SoundPass again;
        QSignalSpy finishedAgain(&again, &SoundPass::Finished);
        again.Start(path);
        // Whole before the event loop has run: no worker could have made it.
        QVERIFY(again.Current().complete);
        QCOMPARE(again.Current().blocks, first.blocks);
        QTRY_COMPARE_WITH_TIMEOUT(finishedAgain.count(), 1, kWaitMs);
        QCOMPARE(finishedAgain.first().first().toBool(), true);
        QCOMPARE(ReadBytes(*entry), entryBytes);
    }

    // Two files of one size and time with the same ends are two media: the
    // second never gets the first one's envelope.
    void twoFilesAlikeAtTheirEndsHaveTwoEnvelopes() {
        const QString first =
            MakeToneWav(Media(QStringLiteral("one")), QStringLiteral("a.wav"), 3.0);
        QByteArray bytes = ReadBytes(first);
        // Silence in the middle, far from either 64 KiB end.
        bytes.replace(bytes.size() / 2 - 4000, 8000, QByteArray(8000, '\0'));
        const QString second = Media(QStringLiteral("two/a.wav"));
        WriteBytes(second, bytes);
        SetModificationTime({first, second}, QDateTime::fromSecsSinceEpoch(1'700'000'000));
        QVERIFY(MediumCacheKey(first) != MediumCacheKey(second));
        SoundPass pass;
        RunToCompleteEnd(pass, first);
        SoundPass other;
        other.Start(second);
        QVERIFY(!other.Current().complete); // not from the first one's entry
        QSignalSpy finished(&other, &SoundPass::Finished);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWaitMs);
        QVERIFY(other.Current().blocks != pass.Current().blocks);
    }

    void damagedEntryIsRebuilt_data() {
        QTest::addColumn<QByteArray>("damage"); // what the entry becomes
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another magic") << QByteArray("XXXX");
        QTest::newRow("an older version") << QByteArray("v1");
        QTest::newRow("a newer version") << QByteArray("v3");
        QTest::newRow("short") << QByteArray("-");
        QTest::newRow("long") << QByteArray("+");
    }
    void damagedEntryIsRebuilt() {
        QFETCH(QByteArray, damage);
        const QString path = MakeToneAndSilenceWav(Media(QStringLiteral("a.wav")), {0.3, 0.3});
        SoundPass pass;
        QSignalSpy finished(&pass, &SoundPass::Finished);
        RunToEnd(pass, path, finished);
        const Envelope first = pass.Current();
        const QString entry = *Entry(path);
        const QByteArray good = ReadBytes(entry);

        QByteArray bad = good;
        if (damage == "XXXX")
            bad.replace(0, 4, damage);
        else if (damage.startsWith('v'))
            bad[4] = static_cast<char>(damage.mid(1).toInt());
        else if (damage == "-")
            bad.chop(1);
        else if (damage == "+")
            bad.append("\0\0", 2);
        else
            bad = damage;
        WriteBytes(entry, bad);

        finished.clear();
        pass.Start(path);
        QVERIFY(!pass.Current().complete);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWaitMs);
        QCOMPARE(pass.Current().blocks, first.blocks);
        QCOMPARE(ReadBytes(entry), good);
    }

    void keyFollowsTheFile_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("sameKey");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("a byte added") << "grow" << false;
        QTest::newRow("its first byte, same size and time") << "first" << false;
        QTest::newRow("its last byte, same size and time") << "last" << false;
        // Written again, it lies at another place on the disk.
        QTest::newRow("a byte in the middle, same size and time") << "middle" << false;
        QTest::newRow("its time") << "time" << false;
    }
    void keyFollowsTheFile() {
        QFETCH(QString, change);
        QFETCH(bool, sameKey);
        const QString path = Media(QStringLiteral("a.mp3"));
        QByteArray bytes(300 * 1024, 'a');
        WriteBytes(path, bytes);
        const QDateTime modified = QFileInfo(path).lastModified();
        const std::optional<QString> before = MediumCacheKey(path);
        QVERIFY(before);

        if (change == u"grow") bytes.append('b');
        if (change == u"first") bytes[0] = 'b';
        if (change == u"last") bytes[bytes.size() - 1] = 'b';
        if (change == u"middle") bytes[bytes.size() / 2] = 'b';
        if (change == u"nothing") {
            QCOMPARE(MediumCacheKey(path), before);
            return;
        }
        WriteBytes(path, bytes);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(change == u"time" ? modified.addSecs(-60) : modified,
                                 QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(MediumCacheKey(path) == before, sameKey);
    }

    // A range read alone holds the samples that the whole decoding has there,
    // from the first sample at or after its start to the last before its end
    // or the medium's end. An MP3 decoder may round a sample the other way
    // after a seek; a resampler that starts afresh may place its samples a
    // fraction of one apart, never a whole one.
    void rangeDecodingGivesThatRangesSamples_data() {
        QTest::addColumn<MediaFormat>("format");
        QTest::addColumn<bool>("speech");
        QTest::newRow("WAV as decoded") << MediaFormat::Wav << false;
        QTest::newRow("WAV as speech") << MediaFormat::Wav << true;
        QTest::newRow("MP3 as decoded") << MediaFormat::Mp3 << false;
        QTest::newRow("MP3 as speech") << MediaFormat::Mp3 << true;
    }
    void rangeDecodingGivesThatRangesSamples() {
        QFETCH(MediaFormat, format);
        QFETCH(bool, speech);
        const QString path =
            format == MediaFormat::Wav
                ? MakeToneAndSilenceWav(Media(QStringLiteral("a.wav")), {1.0, 0.5, 1.5})
                : MakeMedia(format, Media(QString()), QStringLiteral("clip"), {.seconds = 3.0});
        if (path.isEmpty()) QSKIP("no encoder for the format");
        const auto formatWanted =
            speech ? SoundDecoder::Format::Speech : SoundDecoder::Format::AsDecoded;
        Decoded whole;
        SoundDecoder wholeDecoder(formatWanted);
        QCOMPARE(wholeDecoder.Decode(path, [&](const SoundChunk& chunk) { whole.Add(chunk); }).end,
                 SoundDecoding::End::Complete);
        QCOMPARE(whole.start, std::optional<MediaTime>(0));
        const struct {
            MediaTime start;
            MediaTime end;
        } ranges[] = {{5'003'117, 17'000'000}, {0, 2'500'000}, {25'000'000, 100'000'000}};
        for (const auto& range : ranges) {
            Decoded part;
            SoundDecoder decoder(formatWanted);
            QCOMPARE(decoder
                         .DecodeRange(path, range.start, range.end,
                                      [&](const SoundChunk& chunk) { part.Add(chunk); })
                         .end,
                     SoundDecoding::End::Complete);
            const int rate = whole.rate;
            const auto at = [rate](MediaTime time) {
                return qsizetype(std::ceil(double(time) * rate / kMediaTimePerSecond));
            };
            const qsizetype first = at(range.start);
            const qsizetype last = std::min(at(range.end), whole.samples.size());
            QCOMPARE(part.start, std::optional<MediaTime>(first * kMediaTimePerSecond / rate));
            QCOMPARE(part.samples.size(), last - first);
            // The sum of squared differences against the whole decoding moved by `lag`.
            const auto apart = [&](qsizetype lag) {
                double sum = 0;
                for (qsizetype i = 1; i + 1 < part.samples.size(); ++i)
                    sum += std::pow(part.samples[i] - whole.samples[first + i + lag], 2);
                return sum;
            };
            if (speech) {
                QVERIFY(apart(0) < apart(-1));
                QVERIFY(apart(0) < apart(1));
                continue;
            }
            for (qsizetype i = 0; i < part.samples.size(); ++i)
                QVERIFY(std::abs(part.samples[i] - whole.samples[first + i]) <= 1.0f / 32768);
        }
    }

    // The sound a pass hands over is every chunk of its own decoding, and the
    // envelope is the same as without it; a pass that needs no decoding ends
    // the sink at once, not complete.
    void speechSinkTakesThePassesOwnDecoding() {
        const QString path = MakeToneAndSilenceWav(Media(QStringLiteral("a.wav")), {1.0, 0.5, 1.0});
        Decoded alone;
        SoundDecoder().Decode(path, [&](const SoundChunk& chunk) { alone.Add(chunk); });
        SoundPass plain{EnvelopeCache(m_world->Path(QStringLiteral("plain")))};
        RunToCompleteEnd(plain, path);

        SoundPass pass;
        QSignalSpy finished(&pass, &SoundPass::Finished);
        auto speech = std::make_shared<KeptSpeech>();
        pass.Start(path, speech);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(speech->Ends(), QList<bool>{true}, kWaitMs);
        QCOMPARE(pass.Current().blocks, plain.Current().blocks);
        const Decoded got = speech->Samples();
        QCOMPARE(got.rate, kWavRate);
        QCOMPARE(got.start, alone.start);
        QCOMPARE(got.samples, alone.samples);

        auto cached = std::make_shared<KeptSpeech>();
        pass.Start(path, cached);
        QCOMPARE(cached->Ends(), QList<bool>{false});
        QVERIFY(cached->Samples().samples.isEmpty());
    }

    // Samples of another rate made 16 kHz are those of a decoding to speech:
    // as many, and in place (nearer than one sample either way).
    void speechRateAsTheSpeechDecoding_data() {
        QTest::addColumn<int>("rate");
        QTest::newRow("44.1 kHz") << 44100;
        QTest::newRow("22.05 kHz") << 22050;
        QTest::newRow("48 kHz") << 48000;
        QTest::newRow("16 kHz, untouched") << 16000;
    }
    void speechRateAsTheSpeechDecoding() {
        QFETCH(int, rate);
        const QString path =
            MakeToneAndSilenceWav(Media(QStringLiteral("a.wav")), {0.7, 0.3, 0.5}, rate);
        Decoded speech;
        SoundDecoder(SoundDecoder::Format::Speech).Decode(path, [&](const SoundChunk& chunk) {
            speech.Add(chunk);
        });
        QList<qint16> asDecoded;
        SoundDecoder().Decode(path, [&](const SoundChunk& chunk) {
            QCOMPARE(chunk.sample, SoundChunk::Sample::Int16);
            const auto* samples = static_cast<const qint16*>(chunk.planes[0]);
            asDecoded.append(QList<qint16>(samples, samples + chunk.frames));
        });
        const QList<qint16> made = ToSpeechRate(asDecoded, rate);
        QCOMPARE(made.size(), speech.samples.size());
        const auto apart = [&](qsizetype lag) {
            double sum = 0;
            for (qsizetype i = 1; i + 1 < made.size(); ++i)
                sum += std::pow(made[i] / 32768.0 - speech.samples[i + lag], 2);
            return sum;
        };
        QVERIFY(apart(0) < apart(-1));
        QVERIFY(apart(0) < apart(1));
        if (rate == 16000) QCOMPARE(apart(0), 0.0);
    }

    // Stopped in the middle of its decoding, the pass ends the speech, not
    // complete, and lets it go.
    void stoppedPassEndsTheSpeech() {
        const QString path = MakeToneAndSilenceWav(Media(QStringLiteral("a.wav")), {2.0, 1.0});
        auto pass = std::make_unique<SoundPass>();
        auto speech = std::make_shared<KeptSpeech>(true);
        pass->Start(path, speech);
        QTRY_VERIFY_WITH_TIMEOUT(speech->Holding(), kWaitMs);
        pass->Stop();
        speech->Release();
        QTRY_COMPARE_WITH_TIMEOUT(speech->Ends(), QList<bool>{false}, kWaitMs);
        pass.reset();
        QTRY_COMPARE_WITH_TIMEOUT(speech.use_count(), 1, kWaitMs);
    }
};

QTEST_GUILESS_MAIN(TestAnalysis)
#include "test_analysis.moc"
