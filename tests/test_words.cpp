// Words aligned to their sound: festival speaks a sentence and tells where
// each word truly lies; the aligner must find it within 50 ms.

#include "analysis/sound_pass.h"
#include "answers/dictation_session.h"
#include "app/data_folder.h"
#include "app/main_frame.h"
#include "base/command_ids.h"
#include "files/sidecar_paths.h"
#include "lesson_fixtures.h"
#include "media_fixtures.h"
#include "no_windows.h"
#include "platform/file_fingerprint.h"
#include "platform/settings_store.h"
#include "playback/playback.h"
#include "ranges/play_range.h"
#include "record/record_keeper.h"
#include "record/record_pane.h"
#include "speech_fixtures.h"
#include "test_world.h"
#include "widgets/command_table.h"
#include "words/caption_word_times.h"
#include "words/ipa_phones.h"
#include "words/medium_alignment.h"
#include "words/sentence_words.h"
#include "words/speech_stretches.h"
#include "words/word_aligner.h"
#include "words/word_player.h"
#include "words/word_replay.h"
#include "words/word_times_pass.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <condition_variable>
#include <mutex>

namespace {

constexpr double kTolerance = 0.050;

double Seconds(MediaTime time) {
    return double(time) / kMediaTimePerSecond;
}
MediaTime Time(double seconds) {
    return MediaTime(std::llround(seconds * kMediaTimePerSecond));
}

// The sentence's range as a learner would have cut it: a little before its
// first word and after its last.
SentenceToAlign RangeOf(const SpokenSentence& spoken, const QString& text) {
    return {Time(spoken.words.first().startSeconds - 0.1),
            Time(spoken.words.last().endSeconds + 0.1), text};
}

WordTimes AlignOne(const QString& path, const SentenceToAlign& sentence, WordAligner& aligner) {
    SoundDecoder decoder(SoundDecoder::Format::Speech);
    WordTimes result;
    const bool ok = AlignMedium(path, {sentence}, aligner, decoder,
                                [&](qsizetype, WordTimes times) { result = std::move(times); });
    if (!ok) return {};
    return result;
}

// Each word found within 50 ms of where festival put it.
void CompareWithFestival(const WordTimes& times, const QList<SpokenWord>& truths) {
    QCOMPARE(times.size(), truths.size());
    for (qsizetype i = 0; i < times.size(); ++i) {
        const SpokenWord& truth = truths[i];
        QCOMPARE(times[i].word.toLower(), truth.word.toLower());
        QVERIFY2(!times[i].approximate, qPrintable(truth.word));
        QVERIFY2(std::abs(Seconds(times[i].start) - truth.startSeconds) <= kTolerance,
                 qPrintable(QStringLiteral("%1 starts at %2, not %3")
                                .arg(truth.word)
                                .arg(Seconds(times[i].start))
                                .arg(truth.startSeconds)));
        QVERIFY2(std::abs(Seconds(times[i].end) - truth.endSeconds) <= kTolerance,
                 qPrintable(QStringLiteral("%1 ends at %2, not %3")
                                .arg(truth.word)
                                .arg(Seconds(times[i].end))
                                .arg(truth.endSeconds)));
    }
}

// Passes a sound pass's speech on, held at its first chunk until Release.
class HeldSpeech : public SpeechSink {
  public:
    explicit HeldSpeech(std::shared_ptr<SpeechSink> next) : m_next(std::move(next)) {}

    void Add(const SoundChunk& chunk) override {
        {
            std::unique_lock lock(m_mutex);
            m_reached = true;
            m_changed.wait(lock, [this] { return m_released; });
        }
        m_next->Add(chunk);
    }
    void End(bool complete) override { m_next->End(complete); }

    bool Reached() {
        const std::lock_guard lock(m_mutex);
        return m_reached;
    }
    void Release() {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

  private:
    const std::shared_ptr<SpeechSink> m_next;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_released = false;
};

// The threads of this process that bear one of `names`.
int ThreadsNamed(const QStringList& names) {
    int count = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) &&
            names.contains(QString::fromUtf8(comm.readAll()).trimmed()))
            ++count;
    }
    return count;
}

// A lesson of one festival sentence cut into two named ranges between its
// fourth and fifth words.
struct TwoRangeLesson {
    SpokenSentence spoken;
    RangeList ranges;

    bool Make(const QString& dir) {
        const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog.");
        std::optional<SpokenSentence> made =
            SpeakWithFestival(dir, QStringLiteral("lesson.wav"), text);
        if (!made) return false;
        spoken = std::move(*made);
        ranges.LoadRangeFile(dir + QStringLiteral("/lesson.prl"),
                             dir + QStringLiteral("/lesson.sentences.tsv"));
        const QList<SpokenWord>& words = spoken.words;
        const MediaTime cut = Time((words[3].endSeconds + words[4].startSeconds) / 2);
        return ranges.PutRanges({{{QStringLiteral("1"), Time(words[0].startSeconds - 0.1), cut},
                                  QStringLiteral("The quick brown fox")},
                                 {{QStringLiteral("2"), cut, Time(words.last().endSeconds + 0.1)},
                                  QStringLiteral("jumps over the lazy dog.")}},
                                false);
    }
    NamedRange Named(int row) const { return {ranges.Rows().value(row), ranges.SentenceAt(row)}; }
};

// A chunk of speech samples whose values count from `first`.
struct CountingChunk {
    CountingChunk(qint16 first, qsizetype frames, std::optional<MediaTime> start) {
        for (qsizetype i = 0; i < frames; ++i)
            values.append(qint16(first + i));
        plane = values.constData();
        chunk = {.sample = SoundChunk::Sample::Int16,
                 .rate = WordAligner::kSampleRate,
                 .channels = 1,
                 .frames = frames,
                 .planes = std::span(&plane, 1),
                 .start = start};
    }
    QList<qint16> values;
    const void* plane = nullptr;
    SoundChunk chunk;
};

NamedRange FirstNamedRange(const RangeList& ranges) {
    return {ranges.Rows().value(1), ranges.SentenceAt(1)};
}

constexpr MediaTime kMs = kMediaTimePerSecond / 1000;

// Each press's first and last word played.
using WordSpans = QList<std::pair<int, int>>;

} // namespace

class TestWords : public QObject {
    Q_OBJECT

  private slots:
    void sentenceWords_data();
    void sentenceWords();
    void ipaToPhones_data();
    void ipaToPhones();
    void stretchesGetTheirOwnSamples();
    void festivalSentenceAligned_data();
    void festivalSentenceAligned();
    void unpronounceableSentenceSpreadByLetters();
    void timesKeptAndAlignedAgainWhenTheRangeChanges();
    void captionWordTimes_data();
    void captionWordTimes();
    void captionWordsAreTakenAsTheyAre();
    void feedMixesAndCutsTheSoundPassChunks();
    void soundPassFeedsTheAligner_data();
    void soundPassFeedsTheAligner();
    void closingTheMediumStopsBothPasses();
    void nextWordIndex_data();
    void nextWordIndex();
    void wordIndexAt();
    void wordAloneThenInContext_data();
    void wordAloneThenInContext();
    void excerptPlayedAtTheSpeedInForce_data();
    void excerptPlayedAtTheSpeedInForce();
    void afterTheWordPlaybackGoesOnAsThePlayModeSays();
    void aWordFadesInAndOut();
    void hearNextWordFollowsWhatIsTyped();
};

void TestWords::sentenceWords_data() {
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QList<qsizetype>>("offsets");
    QTest::newRow("punctuation") << QStringLiteral("Well, it's 10 o'clock.")
                                 << QStringList{"Well", "it's", "10", "o'clock"}
                                 << QList<qsizetype>{0, 6, 11, 14};
    QTest::newRow("hyphen and quotes")
        << QStringLiteral("'Twenty-one' rock\u2019n\u2019roll")
        << QStringList{"Twenty", "one", "rock\u2019n\u2019roll"} << QList<qsizetype>{1, 8, 13};
    QTest::newRow("apostrophe at an end")
        << QStringLiteral("the dogs' bone") << QStringList{"the", "dogs", "bone"}
        << QList<qsizetype>{0, 4, 10};
    QTest::newRow("accents") << QStringLiteral("caf\u00e9 na\u0131ve")
                             << QStringList{"caf\u00e9", "na\u0131ve"} << QList<qsizetype>{0, 5};
    QTest::newRow("nothing") << QStringLiteral(" -- ... ") << QStringList{} << QList<qsizetype>{};
}

void TestWords::sentenceWords() {
    QFETCH(QString, sentence);
    QFETCH(QStringList, words);
    QFETCH(QList<qsizetype>, offsets);
    QStringList gotWords;
    QList<qsizetype> gotOffsets;
    for (const SentenceWord& word : SentenceWords(sentence)) {
        gotWords.append(word.text);
        gotOffsets.append(word.offset);
    }
    QCOMPARE(gotWords, words);
    QCOMPARE(gotOffsets, offsets);
}

void TestWords::ipaToPhones_data() {
    QTest::addColumn<QString>("ipa");
    QTest::addColumn<QString>("phones");
    QTest::newRow("stress and diphthong") << QStringLiteral("kɛstˈoʊvə") << "K EH S T OW V AH";
    QTest::newRow("affricates first") << QStringLiteral("tʃˈɜːtʃ dʒˈʌdʒ") << "CH ER CH JH AH JH";
    QTest::newRow("long vowels, flap") << QStringLiteral("fˈɔːɹɾitˈuː") << "F AO R T IY T UW";
    QTest::newRow("made-up name") << QStringLiteral("zˈoːɹblæks") << "Z OW R B L AE K S";
    QTest::newRow("dental fricatives, script g")
        << QStringLiteral("θˈɪŋ ðə ɡˈɑːɹ") << "TH IH NG DH AH G AA R";
    QTest::newRow("unknown symbol") << QStringLiteral("kɛɬ") << QString();
    QTest::newRow("only marks") << QStringLiteral("ˈˌː") << QString();
}

void TestWords::ipaToPhones() {
    QFETCH(QString, ipa);
    QFETCH(QString, phones);
    QCOMPARE(IpaToPhones(ipa).value_or(QString()), phones);
}

// Overlapping stretches, one before the sound's first chunk is timed, one cut
// by the end: each gets exactly the samples that lie in it, and a stretch is
// handed over as soon as the sound has passed it.
void TestWords::stretchesGetTheirOwnSamples() {
    constexpr MediaTime kSample = kMediaTimePerSecond / WordAligner::kSampleRate; // 625
    struct Got {
        qsizetype index;
        QList<qint16> samples;
        MediaTime start;
        int chunksAdded;
    };
    QList<Got> got;
    int chunksAdded = 0;
    // The first chunk starts 100 samples into the medium.
    const MediaTime origin = 100 * kSample;
    SpeechStretches stretches(
        {{origin + 250 * kSample, origin + 400 * kSample},
         {origin + 50 * kSample, origin + 300 * kSample},
         {origin + 900 * kSample, origin + 2000 * kSample}},
        [&](qsizetype index, std::span<const qint16> samples, MediaTime start) {
            got.append({index, QList<qint16>(samples.begin(), samples.end()), start, chunksAdded});
        });
    for (int i = 0; i < 10; ++i) {
        CountingChunk chunk(qint16(i * 100), 100,
                            i == 0 ? std::optional<MediaTime>(origin) : std::nullopt);
        stretches.Add(chunk.chunk);
        ++chunksAdded;
    }
    stretches.Finish();
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[0].index, 1);
    QCOMPARE(got[0].chunksAdded, 2); // samples 0..299 arrived with the third chunk
    QCOMPARE(got[0].start, origin + 50 * kSample);
    QCOMPARE(got[0].samples.size(), 250);
    QCOMPARE(got[0].samples.first(), 50);
    QCOMPARE(got[1].index, 0);
    QCOMPARE(got[1].start, origin + 250 * kSample);
    QCOMPARE(got[1].samples.size(), 150);
    QCOMPARE(got[1].samples.first(), 250);
    QCOMPARE(got[1].samples.last(), 399);
    QCOMPARE(got[2].index, 2);
    QCOMPARE(got[2].chunksAdded, 10); // only at the end
    QCOMPARE(got[2].samples.size(), 100);
    QCOMPARE(got[2].samples.first(), 900);
    QCOMPARE(got[2].samples.last(), 999);
}

// Both voices, one of them with a name no dictionary holds, which espeak-ng
// spells: every word found within 50 ms of where festival put it.
void TestWords::festivalSentenceAligned_data() {
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QString>("text");
    QTest::newRow("diphone") << kDiphoneVoice
                             << QStringLiteral("The quick brown fox jumps over the lazy dog.");
    QTest::newRow("hts, made-up name")
        << kHtsVoice << QStringLiteral("Please ask Zorblax to bring the maps.");
}

void TestWords::festivalSentenceAligned() {
    QFETCH(QString, voice);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const std::optional<SpokenSentence> spoken =
        SpeakWithFestival(dir.path(), QStringLiteral("sentence.wav"), text, voice.toLatin1());
    if (!spoken) QSKIP("festival or its voice is not installed");
    WordAligner aligner;
    QVERIFY(aligner.Loaded());
    CompareWithFestival(AlignOne(spoken->path, RangeOf(*spoken, text), aligner), spoken->words);
}

// Without a speller, a word missing from the dictionary leaves the sentence
// unaligned: its words are spread over the range by their letters, in order,
// end to end, each marked approximate.
void TestWords::unpronounceableSentenceSpreadByLetters() {
    QTemporaryDir dir;
    const QString text = QStringLiteral("Ask Zorblax now.");
    const std::optional<SpokenSentence> spoken =
        SpeakWithFestival(dir.path(), QStringLiteral("sentence.wav"), text);
    if (!spoken) QSKIP("festival is not installed");
    WordAligner::Model model = WordAligner::DefaultModel();
    model.speller = dir.filePath(QStringLiteral("no-such-speller"));
    WordAligner aligner(model);
    const SentenceToAlign range{Time(1.0), Time(2.3), text};
    const WordTimes times = AlignOne(spoken->path, range, aligner);
    const WordTimes expected{{"Ask", Time(1.0), Time(1.3), true},
                             {"Zorblax", Time(1.3), Time(2.0), true},
                             {"now", Time(2.0), Time(2.3), true}};
    QCOMPARE(times, expected);
}

// The words of a medium opened again come from the cache at once; a range
// whose text or times change is aligned again, and the cache keeps only the
// ranges as they are.
void TestWords::timesKeptAndAlignedAgainWhenTheRangeChanges() {
    QTemporaryDir dir;
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog.");
    const std::optional<SpokenSentence> spoken =
        SpeakWithFestival(dir.path(), QStringLiteral("lesson.wav"), text);
    if (!spoken) QSKIP("festival is not installed");
    RangeList ranges;
    ranges.LoadRangeFile(dir.filePath(QStringLiteral("lesson.prl")),
                         dir.filePath(QStringLiteral("lesson.sentences.tsv")));
    const SentenceToAlign range = RangeOf(*spoken, text);
    QVERIFY(ranges.PutRanges({{{QStringLiteral("1"), range.start, range.end}, text}}, false));
    const WordTimesCache cache(dir.filePath(QStringLiteral("cache")));

    WordTimes aligned;
    {
        WordTimesPass pass(ranges, cache);
        pass.Start(spoken->path);
        QVERIFY(!pass.TimesOf(FirstNamedRange(ranges)));
        QTRY_VERIFY_WITH_TIMEOUT(pass.TimesOf(FirstNamedRange(ranges)).has_value(), 30000);
        aligned = *pass.TimesOf(FirstNamedRange(ranges));
        QTRY_VERIFY_WITH_TIMEOUT(pass.Idle(), 10000);
    }
    QCOMPARE(aligned.size(), 9);

    WordTimesPass pass(ranges, cache);
    pass.Start(spoken->path);
    QVERIFY(pass.Idle());
    QCOMPARE(pass.TimesOf(FirstNamedRange(ranges)), std::optional(aligned));

    const QString changed = QStringLiteral("The quick brown fox jumps over the lazy cat.");
    QVERIFY(ranges.SetSentence(ranges.IdAt(1), changed));
    QVERIFY(!pass.TimesOf(FirstNamedRange(ranges)));
    QTRY_VERIFY_WITH_TIMEOUT(pass.TimesOf(FirstNamedRange(ranges)).has_value(), 30000);
    QCOMPARE(pass.TimesOf(FirstNamedRange(ranges))->last().word, QStringLiteral("cat"));

    ranges.DeleteRange(ranges.IdAt(1));
    const SentenceToAlign later{range.start + 200 * kMs, range.end, changed};
    QVERIFY(ranges.PutRanges({{{QStringLiteral("1"), later.start, later.end}, changed}}, false));
    QVERIFY(!pass.TimesOf(FirstNamedRange(ranges)));
    QTRY_VERIFY_WITH_TIMEOUT(pass.TimesOf(FirstNamedRange(ranges)).has_value(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(pass.Idle(), 10000);

    const AlignedSentences kept = cache.Load(*MediumCacheKey(spoken->path));
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].sentence, later);
    QCOMPARE(std::optional(kept[0].words), pass.TimesOf(FirstNamedRange(ranges)));
}

void TestWords::captionWordTimes_data() {
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<int>("start");         // the sentence's range, ms
    QTest::addColumn<QList<int>>("starts"); // each word's, ms; empty: none found
    // Caption words at 1.0 s, 1.5 s, … as a downloader saves them.
    QTest::newRow("its own words") << "Hello everyone." << 900 << QList<int>{1000, 1500};
    QTest::newRow("in another case, other marks")
        << "hello, EVERYONE!" << 900 << QList<int>{1000, 1500};
    QTest::newRow("one caption word, two words")
        << "It's well-known." << 1900 << QList<int>{2000, 2500, 2722};
    QTest::newRow("the same words later on") << "Hello" << 2900 << QList<int>{3000};
    QTest::newRow("a word the captions lack") << "Hello there everyone" << 900 << QList<int>{};
    QTest::newRow("words before the range") << "Hello everyone" << 1100 << QList<int>{};
}

void TestWords::captionWordTimes() {
    QFETCH(QString, sentence);
    QFETCH(int, start);
    QFETCH(QList<int>, starts);
    QList<TimedWord> captions;
    const char* const texts[] = {"Hello", "everyone.", "It's", "well-known.", "Hello", "again"};
    for (int i = 0; i < 6; ++i) {
        const MediaTime from = (1000 + 500 * i) * kMs;
        captions.append({from, from + 500 * kMs, QString::fromLatin1(texts[i])});
    }
    const std::optional<WordTimes> found = CaptionWordTimes(
        WordsOfCaptions(captions), {start * kMs, start * kMs + 2000 * kMs, sentence});
    QCOMPARE(found.has_value(), !starts.isEmpty());
    if (!found) return;
    QList<int> foundStarts;
    for (const WordTime& word : *found) {
        foundStarts.append(int(word.start / kMs));
        QVERIFY(!word.approximate);
    }
    QCOMPARE(foundStarts, starts);
    const QList<SentenceWord> words = SentenceWords(sentence);
    for (qsizetype i = 0; i < words.size(); ++i)
        QCOMPARE((*found)[i].word, words[i].text);
}

// Sentences made from automatic captions have their words at once, from the
// captions, and kept; no worker aligns them.
void TestWords::captionWordsAreTakenAsTheyAre() {
    QTemporaryDir dir;
    const QString track = MakeToneWav(dir.path(), QStringLiteral("track.wav"), 4.0);
    RangeList ranges;
    ranges.LoadRangeFile(RangeFilePath(track), SentenceAnswersPath(track));
    const WordTimesCache cache(dir.filePath(QStringLiteral("cache")));
    WordTimesPass pass(ranges, cache);
    pass.Start(track);
    pass.OfferCaptionWords({{1000 * kMs, 1400 * kMs, QStringLiteral("good")},
                            {1400 * kMs, 2100 * kMs, QStringLiteral("morning")}});
    QVERIFY(ranges.PutRanges({{{QStringLiteral("001 Good morning."), 900 * kMs, 2200 * kMs},
                               QStringLiteral("Good morning.")}},
                             false));
    const WordTimes expected{{QStringLiteral("Good"), 1000 * kMs, 1400 * kMs, false},
                             {QStringLiteral("morning"), 1400 * kMs, 2100 * kMs, false}};
    QCOMPARE(pass.TimesOf(FirstNamedRange(ranges)), std::optional(expected));
    QVERIFY(pass.Idle());
    const AlignedSentences kept = cache.Load(*MediumCacheKey(track));
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].words, expected);
}

// The feed makes the sound pass's stereo chunks mono and hands over the
// widened stretch of each sentence, whole, at the medium's rate; the chunks
// before and after it are only counted.
void TestWords::feedMixesAndCutsTheSoundPassChunks() {
    constexpr int kRate = 8000;
    constexpr qsizetype kFrames = 800;
    const MediaTime second = kMediaTimePerSecond;
    SpeechFeed feed({{2 * second, 5 * second / 2, QStringLiteral("a b")}});
    for (qsizetype chunkAt = 0; chunkAt < 40 * kFrames; chunkAt += kFrames) {
        // Left counts up by twos, right is silent: their mean counts by ones.
        QList<qint16> stereo;
        for (qsizetype frame = chunkAt; frame < chunkAt + kFrames; ++frame)
            stereo << qint16(2 * (frame % 1000)) << qint16(0);
        const void* plane = stereo.constData();
        feed.Add({.sample = SoundChunk::Sample::Int16,
                  .rate = kRate,
                  .channels = 2,
                  .frames = kFrames,
                  .planes = std::span(&plane, 1),
                  .start = chunkAt * kMediaTimePerSecond / kRate});
    }
    feed.End(true);
    const std::optional<SpeechFeed::Piece> piece = feed.Next();
    QVERIFY(piece);
    QCOMPARE(piece->index, 0);
    QCOMPARE(piece->rate, kRate);
    const MediaTime start = 2 * second - kWidening;
    QCOMPARE(piece->start, start);
    const qsizetype first = start * kRate / kMediaTimePerSecond;
    QCOMPARE(piece->samples.size(), (5 * second / 2 + kWidening - start) * kRate / second);
    for (qsizetype i = 0; i < piece->samples.size(); ++i)
        QCOMPARE(piece->samples[i], qint16((first + i) % 1000));
    QVERIFY(!feed.Next());
}

// Opened with its sentences, the medium is decoded once, by the sound pass,
// which hands the aligner its sound: the medium is removed as soon as that
// decoding began, and every word is found all the same, also from stereo
// sound at 44.1 kHz, which the aligner makes 16 kHz mono. With the envelope
// from the cache, the aligner reads the sentences' stretches itself.
void TestWords::soundPassFeedsTheAligner_data() {
    QTest::addColumn<bool>("cached");
    QTest::addColumn<bool>("stereo");
    QTest::newRow("decoded by the sound pass") << false << false;
    QTest::newRow("decoded by the sound pass, stereo 44.1 kHz") << false << true;
    QTest::newRow("envelope from the cache") << true << false;
}

void TestWords::soundPassFeedsTheAligner() {
    QFETCH(bool, cached);
    QFETCH(bool, stereo);
    QTemporaryDir dir;
    TwoRangeLesson lesson;
    if (!lesson.Make(dir.path())) QSKIP("festival is not installed");
    QString path = lesson.spoken.path;
    if (stereo) {
        path = dir.filePath(QStringLiteral("stereo.wav"));
        if (QProcess::execute(QStringLiteral("sox"),
                              {lesson.spoken.path, QStringLiteral("-r"), QStringLiteral("44100"),
                               QStringLiteral("-c"), QStringLiteral("2"), path}) != 0)
            QSKIP("sox is not installed");
    }
    SoundPass sound{EnvelopeCache(dir.filePath(QStringLiteral("envelopes")))};
    if (cached) {
        QSignalSpy finished(&sound, &SoundPass::Finished);
        sound.Start(path);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    }
    WordTimesPass words(lesson.ranges, WordTimesCache(dir.filePath(QStringLiteral("words"))));
    std::shared_ptr<SpeechSink> feed = words.Start(path);
    QVERIFY(feed);
    auto held = std::make_shared<HeldSpeech>(std::move(feed));
    sound.Start(path, held);
    if (!cached) {
        QTRY_VERIFY_WITH_TIMEOUT(held->Reached(), 30000);
        QVERIFY(QFile::remove(path)); // open still for the decoding under way
    }
    held->Release();
    QTRY_VERIFY_WITH_TIMEOUT(words.Idle(), 60000);
    const std::optional<WordTimes> first = words.TimesOf(lesson.Named(1));
    const std::optional<WordTimes> second = words.TimesOf(lesson.Named(2));
    QVERIFY(first && second);
    CompareWithFestival(*first, lesson.spoken.words.mid(0, 4));
    CompareWithFestival(*second, lesson.spoken.words.mid(4));
}

// The medium closes while the sound pass decodes and the aligner waits for
// its samples: the workers of both end, and no word comes.
void TestWords::closingTheMediumStopsBothPasses() {
    QTemporaryDir dir;
    TwoRangeLesson lesson;
    if (!lesson.Make(dir.path())) QSKIP("festival is not installed");
    const QStringList workers{QStringLiteral("sound-pass"), QStringLiteral("word-alignment")};
    const int before = ThreadsNamed(workers);
    SoundPass sound{EnvelopeCache(dir.filePath(QStringLiteral("envelopes")))};
    WordTimesPass words(lesson.ranges, WordTimesCache(dir.filePath(QStringLiteral("words"))));
    QSignalSpy aligned(&words, &WordTimesPass::Aligned);
    auto held = std::make_shared<HeldSpeech>(words.Start(lesson.spoken.path));
    sound.Start(lesson.spoken.path, held);
    QTRY_VERIFY_WITH_TIMEOUT(held->Reached(), 30000);
    QCOMPARE(ThreadsNamed(workers), before + 2);
    words.Stop();
    sound.Stop();
    held->Release();
    QTRY_COMPARE_WITH_TIMEOUT(ThreadsNamed(workers), before, 10000);
    QCOMPARE(aligned.count(), 0);
    QVERIFY(!words.TimesOf(lesson.Named(1)));
}

void TestWords::nextWordIndex_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index"); // -1: none
    const QString answer = QStringLiteral("The quick, brown fox.");
    QTest::newRow("nothing typed") << answer << QString() << 0;
    QTest::newRow("a word half-typed") << answer << QStringLiteral("The qu") << 1;
    QTest::newRow("a word and its comma") << answer << QStringLiteral("The quick, ") << 2;
    QTest::newRow("all but the full stop")
        << answer << QStringLiteral("The quick, brown fox") << -1;
    // Test mode fills in a region with its marks.
    QTest::newRow("after a fill region")
        << QStringLiteral("@Ken@ said hi.") << QStringLiteral("@Ken@ ") << 1;
    QTest::newRow("the last word after a fill region")
        << QStringLiteral("@Ken@ said hi.") << QStringLiteral("@Ken@ said ") << 2;
}

void TestWords::nextWordIndex() {
    QFETCH(QString, answer);
    QFETCH(QString, typed);
    QFETCH(int, index);
    QCOMPARE(NextWordIndex(answer, typed).value_or(-1), index);
}

void TestWords::wordIndexAt() {
    const QString answer = QStringLiteral("@Ken@ said hi.");
    const QList<std::pair<qsizetype, int>> placesAndWords{{1, 0}, {3, 0},  {4, -1}, {5, -1},
                                                          {6, 1}, {12, 2}, {13, -1}};
    for (const auto& [place, word] : placesAndWords)
        QCOMPARE(WordIndexAt(answer, place).value_or(-1), word);
}

void TestWords::wordAloneThenInContext_data() {
    // Each press: when (ms), which word, and the word range played (first, last).
    QTest::addColumn<QList<int>>("pressMs");
    QTest::addColumn<QList<int>>("word");
    QTest::addColumn<WordSpans>("played");
    QTest::newRow("again within a second")
        << QList<int>{0, 900} << QList<int>{2, 2} << WordSpans{{2, 2}, {1, 3}};
    QTest::newRow("again after a second")
        << QList<int>{0, 1000} << QList<int>{2, 2} << WordSpans{{2, 2}, {2, 2}};
    QTest::newRow("another word at once")
        << QList<int>{0, 100} << QList<int>{1, 2} << WordSpans{{1, 1}, {2, 2}};
    QTest::newRow("first and last words in context")
        << QList<int>{0, 100, 5000, 5100} << QList<int>{0, 0, 3, 3}
        << WordSpans{{0, 0}, {0, 1}, {3, 3}, {2, 3}};
}

void TestWords::wordAloneThenInContext() {
    QFETCH(QList<int>, pressMs);
    QFETCH(QList<int>, word);
    QFETCH(WordSpans, played);
    const WordTimes words{{"one", 1000 * kMs, 1200 * kMs},
                          {"two", 1300 * kMs, 1500 * kMs},
                          {"three", 1500 * kMs, 1900 * kMs},
                          {"four", 2000 * kMs, 2400 * kMs}};
    qint64 now = 0;
    WordReplay replay([&now] { return now; });
    for (qsizetype i = 0; i < pressMs.size(); ++i) {
        now = pressMs[i];
        const Excerpt excerpt = replay.Next(words, word[i], QStringLiteral("one two three four"));
        const Excerpt expected{words[played[i].first].start - 10 * kMs,
                               words[played[i].second].end + 10 * kMs};
        QCOMPARE(excerpt, expected);
    }
}

// What reaches the sink: the word from 10 ms before to 10 ms after, then the
// word before it to the word after it, each stretched by the speed in force.
void TestWords::excerptPlayedAtTheSpeedInForce_data() {
    QTest::addColumn<int>("speedPosition");
    QTest::newRow("1.0x") << 15;
    QTest::newRow("0.5x") << 0;
}

void TestWords::excerptPlayedAtTheSpeedInForce() {
    QFETCH(int, speedPosition);
    TestWorld world;
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog.");
    const std::optional<SpokenSentence> spoken =
        SpeakWithFestival(world.Home(), QStringLiteral("lesson.wav"), text);
    if (!spoken) QSKIP("festival is not installed");
    WordTimes words;
    for (const SpokenWord& word : spoken->words)
        words.append({word.word, Time(word.startSeconds), Time(word.endSeconds)});
    qint64 now = 0;
    WordReplay replay([&now] { return now; });
    const Excerpt alone = replay.Next(words, 2, text); // "brown"
    now = 500;
    const Excerpt context = replay.Next(words, 2, text); // "quick brown fox"

    AudioTap tap;
    NoWindows windows;
    Playback playback(windows, AudioOutput::Null);
    const auto closeBeforeTheTap = qScopeGuard([&] { playback.Player().CloseMedia(false); });
    playback.Player().SetSpeedPosition(speedPosition);
    const double rate = playback.Player().RateInForce();
    QVERIFY(playback.Player().OpenMedia(spoken->path));
    RangeController& controller = playback.Controller();
    controller.SetPlayMode(PlayMode::OneWay);
    controller.SetRange(Time(0.1), Time(4.0));
    QTRY_VERIFY_WITH_TIMEOUT(tap.RenderedSamples() > 0, 5000);
    for (const Excerpt& excerpt : {alone, context}) {
        playback.Player().Stop();
        const size_t before = tap.RenderedSamples();
        controller.PlayExcerpt(excerpt.start, excerpt.end);
        QVERIFY(controller.PlayingExcerpt());
        QTRY_VERIFY_WITH_TIMEOUT(playback.Player().IsStopped(), 10000);
        const double heardMs = double(tap.RenderedSamples() - before) * 1000 / AudioTap::kRate;
        const double expectedMs = double(excerpt.end - excerpt.start) / kMs / rate;
        // The tempo filter's window may add or trim a few tens of ms of the
        // medium at the edges, heard longer at a slower speed.
        QVERIFY2(
            std::abs(heardMs - expectedMs) < 40 / rate,
            qPrintable(QStringLiteral("%1 ms heard, %2 ms expected").arg(heardMs).arg(expectedMs)));
        MediaTime current = 0, stop = 0;
        playback.Player().Graph().GetPositions(current, stop);
        QVERIFY2(std::abs(current - excerpt.end) < 30 * kMs, qPrintable(QString::number(current)));
    }
}

// A word cut out of a steady tone starts and ends without a click: its first
// and last two milliseconds stay well below the tone's full level.
void TestWords::aWordFadesInAndOut() {
    TestWorld world;
    const QString track = MakeToneWav(world.Home(), QStringLiteral("tone.wav"), 3.0);
    AudioTap tap;
    NoWindows windows;
    Playback playback(windows, AudioOutput::Null);
    const auto closeBeforeTheTap = qScopeGuard([&] { playback.Player().CloseMedia(false); });
    QVERIFY(playback.Player().OpenMedia(track));
    RangeController& controller = playback.Controller();
    controller.SetPlayMode(PlayMode::OneWay);
    controller.SetRange(100 * kMs, 2500 * kMs);
    QTRY_VERIFY_WITH_TIMEOUT(tap.RenderedSamples() > 0, 5000);
    playback.Player().Stop();
    controller.PlayExcerpt(1000 * kMs, 1200 * kMs);
    QTRY_VERIFY_WITH_TIMEOUT(playback.Player().IsStopped(), 5000);

    const std::vector<float> samples = tap.Samples();
    const auto loud = [](float sample) { return std::abs(sample) > 1e-3f; };
    const auto first = std::ranges::find_if(samples, loud);
    const auto last = std::ranges::find_if(samples.rbegin(), samples.rend(), loud).base();
    QVERIFY(last - first > AudioTap::kRate / 10);
    const auto peak = [](auto from, auto to) {
        float highest = 0;
        for (auto sample = from; sample != to; ++sample)
            highest = std::max(highest, std::abs(*sample));
        return highest;
    };
    const long twoMs = AudioTap::kRate / 500;
    const float full = peak(first + (last - first) / 3, last - (last - first) / 3);
    QVERIFY2(peak(first, first + twoMs) < 0.6f * full,
             qPrintable(QStringLiteral("%1 of %2").arg(peak(first, first + twoMs)).arg(full)));
    QVERIFY2(peak(last - twoMs, last) < 0.6f * full,
             qPrintable(QStringLiteral("%1 of %2").arg(peak(last - twoMs, last)).arg(full)));
}

// In range repeat the range plays again from its start after the word; in
// one-way playback stops at the word's end.
void TestWords::afterTheWordPlaybackGoesOnAsThePlayModeSays() {
    TestWorld world;
    const QString track = MakeToneWav(world.Home(), QStringLiteral("tone.wav"), 3.0);
    NoWindows windows;
    Playback playback(windows, AudioOutput::Null);
    QVERIFY(playback.Player().OpenMedia(track));
    RangeController& controller = playback.Controller();
    const auto position = [&playback] {
        MediaTime current = 0, stop = 0;
        playback.Player().Graph().GetPositions(current, stop);
        return current;
    };
    controller.SetPlayMode(PlayMode::Repeat);
    controller.SetRange(500 * kMs, 2500 * kMs);
    controller.PlayExcerpt(1500 * kMs, 1700 * kMs);
    QTRY_VERIFY_WITH_TIMEOUT(!controller.PlayingExcerpt(), 5000);
    QVERIFY(!playback.Player().IsStopped());
    QTRY_VERIFY_WITH_TIMEOUT(position() > 500 * kMs && position() < 1000 * kMs, 5000);
    QCOMPARE(controller.RangeStart(), 500 * kMs);
    QCOMPARE(controller.RangeEnd(), 2500 * kMs);

    controller.SetPlayMode(PlayMode::OneWay);
    controller.PlayExcerpt(1500 * kMs, 1700 * kMs);
    QTRY_VERIFY_WITH_TIMEOUT(playback.Player().IsStopped(), 5000);
    QVERIFY(!controller.PlayingExcerpt());
    QVERIFY2(std::abs(position() - 1700 * kMs) < 30 * kMs, qPrintable(QString::number(position())));
}

// Ctrl+J in the program: only in test mode on a sentence whose words are
// found, and it plays the word not yet typed, the sentence staying the range.
void TestWords::hearNextWordFollowsWhatIsTyped() {
    TestWorld world;
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog.");
    const std::optional<SpokenSentence> spoken =
        SpeakWithFestival(world.Home(), QStringLiteral("lesson.wav"), text);
    if (!spoken) QSKIP("festival is not installed");
    const SentenceToAlign range = RangeOf(*spoken, text);
    {
        RangeList ranges;
        ranges.LoadRangeFile(RangeFilePath(spoken->path), SentenceAnswersPath(spoken->path));
        QVERIFY(ranges.PutRanges({{{QStringLiteral("1"), range.start, range.end}, text}}, false));
    }
    WriteSetting(Setting::kRepType, static_cast<int>(PlayMode::OneWay));
    // The finished sentence stays: there is no next one to step to.
    WriteSetting(Setting::kSentenceNext, 0);
    // Made by the first run in the program: the record lives there.
    QVERIFY(QDir().mkpath(DataFolderPath()));
    CMainFrame frame;
    frame.show();
    QVERIFY(frame.OpenMedia(spoken->path));
    frame.findChild<CPlayRange*>()->SelectRange(QStringLiteral("1"));
    RangeController& controller = frame.PlaybackPart().Controller();
    MediaPlayer& player = frame.PlaybackPart().Player();
    const CommandTable& commands = *frame.findChild<CommandTable*>();
    const auto position = [&player] {
        MediaTime current = 0, stop = 0;
        player.Graph().GetPositions(current, stop);
        return current;
    };
    QVERIFY(frame.OnCommand(Command::kTestMode));
    QVERIFY(frame.Dictation().IsTestMode());

    // The letters typed on, and the word then next: nothing typed, a word
    // half-typed, "fox" whole (test mode fills in the space after it).
    struct Step {
        const char* typed;
        int word;
    };
    for (const Step& step : {Step{"", 0}, Step{"THEQU", 1}, Step{"ICKBROWNFOX", 4}}) {
        TypeLetters(frame.Dictation(), QString::fromLatin1(step.typed));
        // Enabled once the sentence is aligned; pressed once (twice would be in context).
        QTRY_VERIFY_WITH_TIMEOUT(commands.IsEnabled(Command::kHearNextWord), 30000);
        QVERIFY(frame.OnCommand(Command::kHearNextWord));
        QVERIFY(controller.PlayingExcerpt());
        QTRY_VERIFY_WITH_TIMEOUT(player.IsStopped(), 5000);
        const double wordEnd = spoken->words[step.word].endSeconds + 0.010;
        QVERIFY2(std::abs(Seconds(position()) - wordEnd) < kTolerance,
                 qPrintable(QStringLiteral("stopped at %1, %2 ends at %3")
                                .arg(Seconds(position()))
                                .arg(spoken->words[step.word].word)
                                .arg(wordEnd)));
        QCOMPARE(controller.RangeStart(), range.start);
        QCOMPARE(controller.RangeEnd(), range.end);
    }
    // The words heard count in the sentence's attempt; the sentence typed to
    // its end stays shown, and a word of it pointed at plays alone.
    std::optional<Attempt> ended;
    connect(&frame.Record().Keeper(), &RecordKeeper::AttemptEnded,
            [&ended](const Attempt& attempt) { ended = attempt; });
    frame.Dictation().InputCharacter(u'Q'); // a miss in "jumps"
    TypeLetters(frame.Dictation(), QStringLiteral("JUMPSOVERTHELAZYDOG"));
    QVERIFY(ended && ended->finished);
    QCOMPARE(ended->wordsPlayed, 3);
    QCOMPARE(ended->misses, 1);
    QVERIFY(!commands.IsEnabled(Command::kHearNextWord));
    QVERIFY(frame.Dictation().AnswerTypedToItsEnd());
    const qsizetype lazy = frame.Dictation().Shown().indexOf(QStringLiteral("lazy"));
    QVERIFY(frame.Words().PlayShownWord(lazy + 2));
    QTRY_VERIFY_WITH_TIMEOUT(player.IsStopped(), 5000);
    QVERIFY(std::abs(Seconds(position()) - (spoken->words[7].endSeconds + 0.010)) < kTolerance);

    // The word missed, chosen in the record pane, plays from where it was missed.
    QVERIFY(frame.Record().Store().WaitUntilWritten(5000));
    emit frame.Record().Pane()->WordChosen(QStringLiteral("jumps"));
    QVERIFY(controller.PlayingExcerpt());
    QTRY_VERIFY_WITH_TIMEOUT(player.IsStopped(), 5000);
    QVERIFY(std::abs(Seconds(position()) - (spoken->words[4].endSeconds + 0.010)) < kTolerance);

    // Out of test mode there is nothing to type.
    QVERIFY(frame.OnCommand(Command::kTestMode));
    QVERIFY(!frame.Dictation().IsTestMode());
    QVERIFY(!frame.OnCommand(Command::kHearNextWord));
}

QTEST_MAIN(TestWords)
#include "test_words.moc"
