// The typing effects: the temporary sound files, which resource each set and
// sound plays, the silent sets, restarts and the attenuation, heard at the
// null sink through an AudioTap.

#include "base/settings.h"
#include "media_fixtures.h"
#include "playback/speed_volume_sliders.h"
#include "view/effect_sounds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cmath>
#include <cstring>

static void InitEffectResources() {
    Q_INIT_RESOURCE(effects);
}

namespace {

// About 46 ms of sound: enough to tell the six sounds and a gain apart.
constexpr size_t kCompared = 2048;

QByteArray ResourceBytes(int resource) {
    QFile file(QStringLiteral(":/wave/%1.wav").arg(resource));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The samples of a mono 16-bit WAVE resource, as floats the tap records.
std::vector<float> ResourceSamples(int resource) {
    const QByteArray bytes = ResourceBytes(resource);
    std::vector<float> samples;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        quint32 size = 0;
        std::memcpy(&size, bytes.constData() + at + 4, 4);
        if (bytes.mid(at, 4) == "data") {
            for (qsizetype i = at + 8; i + 1 < at + 8 + size && i + 1 < bytes.size(); i += 2) {
                qint16 value = 0;
                std::memcpy(&value, bytes.constData() + i, 2);
                samples.push_back(value / 32768.0f);
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

// The first kCompared samples heard once that many more have reached the sink
// than `renderedBefore`; empty when they do not come.
std::vector<float> HeardStart(const AudioTap& tap, size_t renderedBefore) {
    if (!QTest::qWaitFor([&] { return tap.RenderedSamples() >= renderedBefore + kCompared; },
                         3000)) {
        return {};
    }
    std::vector<float> heard = tap.Samples();
    heard.resize(kCompared);
    return heard;
}

// The gain that best maps the resource's start onto what was heard, and how
// far the heard samples stray from the resource at that gain.
struct Fit {
    double gain = 0.0;
    double worstError = INFINITY;
};

Fit FitTo(const std::vector<float>& heard, int resource) {
    const std::vector<float> source = ResourceSamples(resource);
    if (heard.size() < kCompared || source.size() < kCompared) return {};
    double crossed = 0.0;
    double power = 0.0;
    for (size_t i = 0; i < kCompared; ++i) {
        crossed += double(heard[i]) * source[i];
        power += double(source[i]) * source[i];
    }
    Fit fit;
    fit.gain = crossed / power;
    fit.worstError = 0.0;
    for (size_t i = 0; i < kCompared; ++i)
        fit.worstError = std::max(fit.worstError, std::fabs(heard[i] - fit.gain * source[i]));
    return fit;
}

// What was heard is the start of the resource, at full volume.
void VerifyStartOf(const std::vector<float>& heard, int resource) {
    QVERIFY2(!heard.empty(), "nothing was heard");
    const Fit fit = FitTo(heard, resource);
    QVERIFY2(std::fabs(fit.gain - 1.0) < 0.01, qPrintable(QString::number(fit.gain)));
    QVERIFY2(fit.worstError < 1e-3, qPrintable(QString::number(fit.worstError)));
}

} // namespace

class TestEffectSounds : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { InitEffectResources(); }

    void writesTheResourcesWhileItLives() {
        // The data lengths the players are made for.
        const std::array<qsizetype, EffectSounds::kResourceCount> dataBytes{102464, 65664, 32000,
                                                                            32272,  79424, 40832};
        QTemporaryDir dir;
        {
            EffectSounds sounds(dir.path());
            for (int n = 0; n < EffectSounds::kResourceCount; ++n) {
                const int resource = EffectSounds::kFirstResource + n;
                const QByteArray expected = ResourceBytes(resource);
                QCOMPARE(qsizetype(ResourceSamples(resource).size()) * 2, dataBytes[n]);
                QFile file(dir.filePath(QStringLiteral("TalvaneTmp%1").arg(resource)));
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
                QCOMPARE(file.readAll(), expected);
            }
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A folder where 403 should go: root cannot write that file either.
    void stopsAtTheFirstFileThatFails() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("TalvaneTmp403")));
        {
            AudioTap tap;
            EffectSounds sounds(dir.path());
            for (const int resource : {401, 402})
                QVERIFY(QFile::exists(EffectSounds::TemporaryFilePath(dir.path(), resource)));
            for (const int resource : {404, 405, 406})
                QVERIFY(!QFile::exists(EffectSounds::TemporaryFilePath(dir.path(), resource)));

            // Only the sounds whose files were written can play.
            sounds.SelectEffectSet(0);
            QVERIFY(sounds.CanPlay(0));
            QVERIFY(sounds.CanPlay(1));
            QVERIFY(!sounds.CanPlay(2));
            sounds.SelectEffectSet(1);
            for (int i = 0; i < EffectSounds::kSoundsPerSet; ++i) {
                QVERIFY(!sounds.CanPlay(i));
                sounds.PlayEffect(i);
            }
            QCOMPARE(tap.RenderedSamples(), size_t(0));
        }
        QVERIFY(!QFile::exists(EffectSounds::TemporaryFilePath(dir.path(), 401)));
        QVERIFY(!QFile::exists(EffectSounds::TemporaryFilePath(dir.path(), 402)));
    }

    void playsTheResourceOfItsSetAndIndex_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("soundIndex");
        QTest::addColumn<int>("resource");
        QTest::newRow("gunshot, letter") << 0 << 0 << 401;
        QTest::newRow("gunshot, other") << 0 << 1 << 402;
        QTest::newRow("gunshot, miss") << 0 << 2 << 403;
        QTest::newRow("drum, letter") << 1 << 0 << 404;
        QTest::newRow("drum, other") << 1 << 1 << 405;
        QTest::newRow("drum, miss") << 1 << 2 << 406;
    }

    void playsTheResourceOfItsSetAndIndex() {
        QFETCH(int, set);
        QFETCH(int, soundIndex);
        QFETCH(int, resource);
        QTemporaryDir dir;
        AudioTap tap;
        EffectSounds sounds(dir.path());
        sounds.SelectEffectSet(set);
        QVERIFY(sounds.CanPlay(soundIndex));
        sounds.PlayEffect(soundIndex);
        VerifyStartOf(HeardStart(tap, 0), resource);
    }

    void silentSets_data() {
        QTest::addColumn<int>("set");
        QTest::newRow("none") << 2;
        QTest::newRow("beyond the sets (files 410-412)") << 3;
        QTest::newRow("negative (files 398-400)") << -1;
    }

    void silentSets() {
        QFETCH(int, set);
        QTemporaryDir dir;
        AudioTap tap;
        EffectSounds sounds(dir.path());
        sounds.SelectEffectSet(0);
        sounds.SelectEffectSet(set);
        QCOMPARE(sounds.EffectSet(), set);
        for (int i = -1; i <= EffectSounds::kSoundsPerSet; ++i) {
            QVERIFY(!sounds.CanPlay(i));
            sounds.PlayEffect(i);
        }
        QCOMPARE(tap.RenderedSamples(), size_t(0));
        // Back to a set with sounds: they play again.
        sounds.SelectEffectSet(1);
        sounds.PlayEffect(EffectSounds::kMissSound);
        VerifyStartOf(HeardStart(tap, 0), 406);
    }

    // Typing fast restarts the sound at every key; typing slowly plays it again.
    void restartsFromTheBeginning_data() {
        QTest::addColumn<int>("soundIndex");
        QTest::addColumn<size_t>("heardBeforeRestart");
        // 405 lasts 0.9 s: restarted 0.25 s in.
        QTest::newRow("while it plays") << 1 << size_t(AudioTap::kRate / 4);
        // 406 lasts 0.46 s: restarted once all of it has been heard.
        QTest::newRow("after its end") << 2 << size_t(20416);
    }

    void restartsFromTheBeginning() {
        QFETCH(int, soundIndex);
        QFETCH(size_t, heardBeforeRestart);
        const int resource = EffectSounds::ResourceNumber(1, soundIndex);
        QTemporaryDir dir;
        AudioTap tap;
        EffectSounds sounds(dir.path());
        sounds.SelectEffectSet(1);
        sounds.PlayEffect(soundIndex);
        QVERIFY(QTest::qWaitFor([&] { return tap.RenderedSamples() >= heardBeforeRestart; }, 3000));
        const size_t recordBefore = tap.Samples().size();
        const size_t renderedBefore = tap.RenderedSamples();

        sounds.PlayEffect(soundIndex);
        // A new record begins: the sound started over instead of playing on.
        QVERIFY2(tap.Samples().size() < recordBefore, "the sound played on");
        VerifyStartOf(HeardStart(tap, renderedBefore), resource);
    }

    // The three sounds of a set play over each other, none cuts another off.
    void soundsOverlap() {
        QTemporaryDir dir;
        AudioTap tap;
        EffectSounds sounds(dir.path());
        sounds.SelectEffectSet(0);
        size_t all = 0;
        for (int i = 0; i < EffectSounds::kSoundsPerSet; ++i) {
            sounds.PlayEffect(i);
            all += ResourceSamples(EffectSounds::ResourceNumber(0, i)).size();
        }
        QVERIFY2(QTest::qWaitFor([&] { return tap.RenderedSamples() >= all; }, 4000),
                 qPrintable(QStringLiteral("%1 of %2").arg(tap.RenderedSamples()).arg(all)));
    }

    // Built, and again once unused for the rest delay, the players hold
    // nothing at the sound server; a key wakes its player and is heard from
    // the first sample, in full, before they rest again. The delay runs from
    // the key, and the sound lasts 0.46 s: the other second is for a busy
    // machine to start the player that woke.
    void restsWhenUnusedAndWakesOnTheNextKey() {
        QTemporaryDir dir;
        AudioTap tap;
        EffectSounds sounds(dir.path());
        sounds.SetRestDelay(std::chrono::milliseconds(1500));
        sounds.SelectEffectSet(1);
        QVERIFY(sounds.Resting());
        const int resource = EffectSounds::ResourceNumber(1, EffectSounds::kMissSound);
        const size_t length = ResourceSamples(resource).size(); // 0.46 s
        for (int round = 0; round < 2; ++round) {
            QVERIFY(QTest::qWaitFor([&] { return sounds.Resting(); }, 5000));
            const size_t before = tap.RenderedSamples();
            sounds.PlayEffect(EffectSounds::kMissSound);
            QVERIFY(!sounds.Resting());
            VerifyStartOf(HeardStart(tap, before), resource);
            if (QTest::currentTestFailed()) return;
            QVERIFY(QTest::qWaitFor([&] { return sounds.Resting(); }, 5000));
            QCOMPARE_GE(tap.RenderedSamples(), before + length);
        }
    }

    // Applied to the players that exist, kept while the set is 2, applied to
    // the players built next; 50 dB down is quiet, not silent.
    // Over speech as loud as the sample lessons (peaks at 0.885 of full
    // scale), every sound of a set at the default volume keeps the sum below
    // full scale, as heard at the null sink.
    void theDefaultVolumeLeavesRoomForSpeech() {
        constexpr double kLoudestLesson = 0.885;
        QTemporaryDir dir;
        AudioTap tap;
        EffectSounds sounds(dir.path());
        sounds.SetAttenuation(SpeedVolumeSliders::kVolumeMax - Setting::kEffectVolume.defaultValue);
        for (const int set : {0, 1}) {
            sounds.SelectEffectSet(set);
            for (int soundIndex = 0; soundIndex < EffectSounds::kSoundsPerSet; ++soundIndex) {
                const size_t length =
                    ResourceSamples(EffectSounds::ResourceNumber(set, soundIndex)).size();
                const size_t before = tap.RenderedSamples();
                sounds.PlayEffect(soundIndex);
                QVERIFY(QTest::qWaitFor([&] { return tap.RenderedSamples() >= before + length; },
                                        5000));
                float loudest = 0.0f;
                for (const float sample : tap.Samples())
                    loudest = std::max(loudest, std::fabs(sample));
                QVERIFY2(loudest > 0.0f && loudest + kLoudestLesson < 1.0,
                         qPrintable(QString::number(loudest)));
            }
        }
    }

    void attenuation() {
        QTemporaryDir dir;
        AudioTap tap;
        EffectSounds sounds(dir.path());
        auto heardGain = [&](int soundIndex) {
            const size_t before = tap.RenderedSamples();
            sounds.PlayEffect(soundIndex);
            return FitTo(HeardStart(tap, before),
                         EffectSounds::ResourceNumber(sounds.EffectSet(), soundIndex));
        };
        auto verifyGain = [](const Fit& fit, int decibels) {
            const double expected = std::pow(10.0, -decibels / 20.0);
            QVERIFY2(std::fabs(fit.gain / expected - 1.0) < 0.03,
                     qPrintable(QStringLiteral("gain %1 for -%2 dB").arg(fit.gain).arg(decibels)));
            QVERIFY2(fit.worstError < 1e-4, qPrintable(QString::number(fit.worstError)));
        };

        sounds.SelectEffectSet(0);
        sounds.SetAttenuation(20);
        verifyGain(heardGain(0), 20);
        if (QTest::currentTestFailed()) return;

        sounds.SelectEffectSet(EffectSounds::kSilentSet);
        sounds.SetAttenuation(6);
        QCOMPARE(sounds.Attenuation(), 6);
        sounds.SelectEffectSet(1);
        verifyGain(heardGain(1), 6);
        if (QTest::currentTestFailed()) return;

        sounds.SetAttenuation(50);
        verifyGain(heardGain(1), 50);
    }
};

QTEST_GUILESS_MAIN(TestEffectSounds)
#include "test_effect_sounds.moc"
