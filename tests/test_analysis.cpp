#include "analysis/envelope_builder.h"
#include "analysis/envelope_cache.h"
#include "analysis/sound_pass.h"
#include "media_fixtures.h"
#include "test_world.h"

#include <QtTest>

#include <sys/stat.h>

#include <cmath>
#include <numbers>

Q_DECLARE_METATYPE(MediaFormat)

namespace {

constexpr int kWaitMs = 60'000;
constexpr int kWavRate = 44100;

// A sine at half of full scale: -6 dBFS peak, -9 dBFS RMS.
const quint8 kTonePeak = LevelOfAmplitude(0.5);
const quint8 kToneRms = LevelOfAmplitude(0.5 / std::numbers::sqrt2);

// A mono 16-bit WAV of 440 Hz tone and silence: `parts` alternate, tone first,
// in seconds.
QString MakeToneAndSilenceWav(const QString& path, std::initializer_list<double> parts) {
    QByteArray data;
    bool tone = true;
    for (const double seconds : parts) {
        const int frames = static_cast<int>(std::lround(seconds * kWavRate));
        for (int i = 0; i < frames; ++i) {
            const double value =
                tone ? 0.5 * std::sin(2 * std::numbers::pi * 440 * i / kWavRate) : 0;
            const auto sample = static_cast<qint16>(std::lround(value * 32767));
            data.append(reinterpret_cast<const char*>(&sample), 2);
        }
        tone = !tone;
    }
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    WriteBytes(path, "RIFF" + le32(36 + data.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
                         le32(kWavRate) + le32(kWavRate * 2) + le16(2) + le16(16) + "data" +
                         le32(data.size()) + data);
    return path;
}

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

} // namespace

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

    std::optional<QString> Entry(const QString& path) const {
        const std::optional<QString> key = EnvelopeCache::KeyOf(path);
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
        QTest::addColumn<QList<qint16>>("samples");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QList<EnvelopeBlock>>("blocks");
        const quint8 half = LevelOfAmplitude(0.5);
        QTest::newRow("silence") << QList<qint16>(80, 0) << 80 << QList<EnvelopeBlock>{{0, 0}};
        QTest::newRow("full scale, negative")
            << QList<qint16>(80, -32768) << 80 << QList<EnvelopeBlock>{{255, 255}};
        QTest::newRow("half scale, in uneven chunks")
            << QList<qint16>(160, 16384) << 7 << QList<EnvelopeBlock>{{half, half}, {half, half}};
        QList<qint16> spike(80, 0);
        spike[79] = 16384;
        // One sample in 80 at -6 dBFS: RMS 19 dB below.
        QTest::newRow("one spike ends its block")
            << (spike + QList<qint16>(80, 0)) << 33
            << QList<EnvelopeBlock>{{half, LevelOfAmplitude(0.5 / std::sqrt(80.0))}, {0, 0}};
        QTest::newRow("a partial last block") << (QList<qint16>(80, 0) + QList<qint16>(3, 16384))
                                              << 80 << QList<EnvelopeBlock>{{0, 0}, {half, half}};
    }
    void builderMakesBlocksOf10Ms() {
        QFETCH(QList<qint16>, samples);
        QFETCH(int, chunk);
        QFETCH(QList<EnvelopeBlock>, blocks);
        EnvelopeBuilder builder(8000);
        QList<EnvelopeBlock> made;
        const std::span<const qint16> all(samples.constData(), samples.size());
        for (qsizetype at = 0; at < samples.size(); at += chunk)
            builder.Add(all.subspan(at, std::min<qsizetype>(chunk, samples.size() - at)), made);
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
        QSignalSpy finished(&pass, &SoundPass::Finished);
        RunToEnd(pass, path, finished);
        QCOMPARE(finished.first().first().toBool(), true);
        const Envelope& envelope = pass.Current();
        QVERIFY(envelope.complete);
        QVERIFY2(std::abs(envelope.blocks.size() - 250) <= slackBlocks,
                 qPrintable(QString::number(envelope.blocks.size())));
        const qsizetype end = envelope.blocks.size() - slackBlocks - 2;
        if (hz == 0) {
            CheckLevels(envelope, 0, envelope.blocks.size(), 0, 0, 0);
        } else if (toneAndSilence) {
            // A block or two of the resampler's ringing at each change.
            CheckLevels(envelope, 0, 99, kTonePeak, kToneRms, 2);
            CheckLevels(envelope, 102, 198, 0, 0, 0);
            CheckLevels(envelope, 202, end, kTonePeak, kToneRms, 2);
        } else {
            CheckLevels(envelope, slackBlocks + 2, end, kTonePeak, kToneRms, 3);
        }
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

    void damagedEntryIsRebuilt_data() {
        QTest::addColumn<QByteArray>("damage"); // what the entry becomes
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another magic") << QByteArray("XXXX");
        QTest::newRow("another version") << QByteArray("v");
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
        else if (damage == "v")
            bad[4] = 2;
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
        QTest::newRow("a byte in the middle, same size and time") << "middle" << true;
        QTest::newRow("its time") << "time" << false;
    }
    void keyFollowsTheFile() {
        QFETCH(QString, change);
        QFETCH(bool, sameKey);
        const QString path = Media(QStringLiteral("a.mp3"));
        QByteArray bytes(300 * 1024, 'a');
        WriteBytes(path, bytes);
        const QDateTime modified = QFileInfo(path).lastModified();
        const std::optional<QString> before = EnvelopeCache::KeyOf(path);
        QVERIFY(before);

        if (change == u"grow") bytes.append('b');
        if (change == u"first") bytes[0] = 'b';
        if (change == u"last") bytes[bytes.size() - 1] = 'b';
        if (change == u"middle") bytes[bytes.size() / 2] = 'b';
        WriteBytes(path, bytes);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(change == u"time" ? modified.addSecs(-60) : modified,
                                 QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(EnvelopeCache::KeyOf(path) == before, sameKey);
    }
};

QTEST_GUILESS_MAIN(TestAnalysis)
#include "test_analysis.moc"
