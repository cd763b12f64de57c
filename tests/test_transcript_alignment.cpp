// A whole transcript aligned to its sound word by word: a passage spoken by
// festival whose pauses do not fall between its sentences, where each
// sentence must be found within 100 ms of where festival spoke it, also when
// the blocks of the alignment end in the middle of a sentence.

#include "media_fixtures.h"
#include "speech_fixtures.h"
#include "words/sentence_words.h"
#include "words/transcript_alignment.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTolerance = 0.100;

double Seconds(MediaTime time) {
    return double(time) / kMediaTimePerSecond;
}

} // namespace

class TestTranscriptAlignment : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_dir;
    std::optional<SpokenTranscript> m_passage;
    std::unique_ptr<WordAligner> m_aligner;

  private slots:
    void initTestCase() {
        m_passage = SpeakMisleadingTranscript(m_dir.path(), QStringLiteral("passage.wav"));
        if (!m_passage) QSKIP("festival or its voice is not installed");
        m_aligner = std::make_unique<WordAligner>();
        QVERIFY(m_aligner->Loaded());
    }

    // Blocks of a minute hold the whole passage; blocks of 4 s end inside
    // sentences, and the next block goes on from the last word kept.
    void eachSentenceFoundByItsWords_data() {
        QTest::addColumn<MediaTime>("block");
        QTest::newRow("one block") << kTranscriptBlock;
        QTest::newRow("blocks ending inside sentences") << 4 * kMediaTimePerSecond;
    }
    void eachSentenceFoundByItsWords() {
        QFETCH(MediaTime, block);
        SoundDecoder decoder(SoundDecoder::Format::Speech);
        QList<MediaTime> reached;
        const std::optional<QList<WordTimes>> sentences =
            AlignTranscript(m_passage->path, m_passage->sentences, *m_aligner, decoder, block,
                            [&reached](MediaTime at) { reached.append(at); });
        QVERIFY(sentences);
        const QList<SpokenSpan>& truth = m_passage->spans;
        QCOMPARE(sentences->size(), truth.size());
        for (qsizetype i = 0; i < truth.size(); ++i) {
            const WordTimes& words = (*sentences)[i];
            QCOMPARE(words.size(), SentenceWords(m_passage->sentences[i]).size());
            const QString where = QStringLiteral("sentence %1: %2-%3 s, spoken %4-%5 s")
                                      .arg(i + 1)
                                      .arg(Seconds(words.first().start))
                                      .arg(Seconds(words.last().end))
                                      .arg(truth[i].startSeconds)
                                      .arg(truth[i].endSeconds);
            QVERIFY2(std::abs(Seconds(words.first().start) - truth[i].startSeconds) <= kTolerance,
                     qPrintable(where));
            QVERIFY2(std::abs(Seconds(words.last().end) - truth[i].endSeconds) <= kTolerance,
                     qPrintable(where));
        }
        if (block < kTranscriptBlock) {
            // A block began in the middle of a sentence.
            const bool inside = std::ranges::any_of(reached, [&truth](MediaTime at) {
                return std::ranges::any_of(truth, [at](const SpokenSpan& span) {
                    return Seconds(at) > span.startSeconds + 0.1 &&
                           Seconds(at) < span.endSeconds - 0.1;
                });
            });
            QVERIFY(inside);
        }
    }

    // A tone and silence: no sentence is found, and the alignment still ends.
    void soundWithoutSpeechFindsNothing() {
        const QString tone = MakeToneWav(m_dir.path(), QStringLiteral("tone.wav"), 6.0);
        SoundDecoder decoder(SoundDecoder::Format::Speech);
        const std::optional<QList<WordTimes>> sentences = AlignTranscript(
            tone, m_passage->sentences, *m_aligner, decoder, 4 * kMediaTimePerSecond, {});
        QVERIFY(sentences);
        QCOMPARE(sentences->size(), m_passage->sentences.size());
        for (const WordTimes& words : *sentences)
            QVERIFY(words.isEmpty());
    }

    // Stopped after its first block, it hands back nothing and aligns no further block.
    void aStopEndsTheAlignment() {
        SoundDecoder decoder(SoundDecoder::Format::Speech);
        int reports = 0;
        const std::optional<QList<WordTimes>> sentences =
            AlignTranscript(m_passage->path, m_passage->sentences, *m_aligner, decoder,
                            3 * kMediaTimePerSecond, [&](MediaTime) {
                                ++reports;
                                decoder.RequestStop();
                            });
        QVERIFY(!sentences);
        QCOMPARE(reports, 1);
    }
};

QTEST_GUILESS_MAIN(TestTranscriptAlignment)
#include "test_transcript_alignment.moc"
