// Sentences found by their pauses in envelopes made here, and a transcript
// cut into sentences and laid onto them.

#include "analysis/pause_finder.h"
#include "analysis/transcript_pairing.h"

#include <QtTest>

#include <functional>

namespace {

// Levels in dBFS for the made envelopes: one far under, the other far over, the thresholds the
// rows use, so that a plain segment falls clearly on one side.
constexpr double kSilence = -96.0;
constexpr double kSpeech = -10.0;

// A stretch of the envelope: this long, at this peak level (the RMS 3 dB under).
struct Segment {
    int ms = 0;
    // A segment written with its length alone is silence: `{600}` in a row is a pause of 600 ms,
    // `{800, kSpeech}` a sound.
    double db = kSilence;
};
using Segments = QList<Segment>;

// Spans in ms.
using Spans = QList<QPair<int, int>>;

// Lays the segments end to end, so a segment starts where the lengths before it add up to. The
// expected spans in the rows are these sums: after `{500}` and a speech of 1000 the next segment
// begins at 1500.
Envelope EnvelopeOf(const Segments& segments) {
    Envelope envelope;
    envelope.complete = true;
    for (const Segment& segment : segments) {
        const EnvelopeBlock block{LevelOfDecibels(segment.db), LevelOfDecibels(segment.db - 3)};
        // Integer division: a remainder smaller than a block is dropped and would shift what
        // follows, so segment lengths should be whole multiples of `kEnvelopeBlockMs`.
        envelope.blocks.append(QList<EnvelopeBlock>(segment.ms / kEnvelopeBlockMs, block));
    }
    return envelope;
}

// Turns cues into whole milliseconds for comparing with the rows. The casts cut off fractions and
// the text of the cues is ignored, so neither is checked by a test that goes through here.
Spans SpansOf(const QList<SubtitleCue>& cues) {
    Spans spans;
    for (const SubtitleCue& cue : cues)
        spans.append(
            {static_cast<int>(cue.start / kMillisecond), static_cast<int>(cue.end / kMillisecond)});
    return spans;
}

// A threshold of -40 dBFS and no padding, so that sounds and sentences agree.
PauseFinderOptions Unpadded() {
    // The other options keep their defaults, and rows depend on them: a pause of 490 ms is bridged
    // but one of 500 parts, and a sound of 200 ms is joined to its neighbour but one of 300 stays.
    // A changed default changes those expectations.
    PauseFinderOptions options;
    options.thresholdDb = -40.0;
    options.padBefore = 0;
    options.padAfter = 0;
    return options;
}

// Starts from `Unpadded()` and lets a row alter single options. The fixed signature gives the
// `auto& o` of the rows its type. Calling `o.thresholdDb.reset()` leaves the threshold to be found
// from the envelope.
PauseFinderOptions With(std::function<void(PauseFinderOptions&)> change) {
    PauseFinderOptions options = Unpadded();
    change(options);
    return options;
}

} // namespace

// Lets data columns hold these types and `QFETCH` read them back. The macro has to stand outside
// any namespace, hence after the unnamed one is closed.
Q_DECLARE_METATYPE(Segments)
Q_DECLARE_METATYPE(PauseFinderOptions)

class TestPauseFinder : public QObject {
    Q_OBJECT

  private slots:
    // The expected value is the peak level of the quiet tenth plus 15 dB, held between -50 and
    // -25. Digital silence would give -96 + 15 = -81 and is raised to -50; noise at -30 would give
    // -15 and is lowered to -25. The RMS level, 3 dB lower, would miss by more than the tolerance.
    void automaticThreshold_data() {
        QTest::addColumn<Segments>("segments");
        QTest::addColumn<double>("expectedDb");
        QTest::newRow("nothing") << Segments{} << -50.0;
        QTest::newRow("digital silence: the lowest") << Segments{{5000, kSilence}} << -50.0;
        QTest::newRow("floor of the quiet tenth plus 15 dB")
            << Segments{{2000, -60.0}, {8000, kSpeech}} << -45.0;
        // The blocks at -80 are 5% of the 10 s, so the tenth is reached among those at -55, and
        // -55 + 15 = -40.
        QTest::newRow("a few quieter blocks under the tenth do not count")
            << Segments{{500, -80.0}, {2000, -55.0}, {7500, kSpeech}} << -40.0;
        QTest::newRow("loud noise: the highest") << Segments{{10000, -30.0}} << -25.0;
    }
    void automaticThreshold() {
        QFETCH(Segments, segments);
        QFETCH(double, expectedDb);
        // Level bytes step by 0.38 dB.
        QVERIFY2(std::abs(AutomaticThresholdDb(EnvelopeOf(segments)) - expectedDb) < 0.4,
                 qPrintable(QString::number(AutomaticThresholdDb(EnvelopeOf(segments)))));
    }

    // Each row serves for the sounds and the sentences alike, which holds because no option set
    // here adds padding. Spans are sums of segment lengths: in the first row 500 + 1000 + 600 puts
    // the second sound at 2100 and its end at 2900.
    void sounds_data() {
        QTest::addColumn<Segments>("segments");
        QTest::addColumn<PauseFinderOptions>("options");
        QTest::addColumn<Spans>("expected");
        const Segment speech{1000, kSpeech};
        QTest::newRow("two sentences, a pause between")
            << Segments{{500}, speech, {600}, {800, kSpeech}, {500}} << Unpadded()
            << Spans{{500, 1500}, {2100, 2900}};
        QTest::newRow("a pause just shorter than the shortest is bridged")
            << Segments{{500}, speech, {490}, speech, {500}} << Unpadded() << Spans{{500, 2990}};
        QTest::newRow("a pause as long as the shortest parts")
            << Segments{{500}, speech, {500}, speech, {500}} << Unpadded()
            << Spans{{500, 1500}, {2000, 3000}};
        QTest::newRow("shortest pause set to 200 ms")
            << Segments{{500}, speech, {200}, speech, {500}}
            << With([](auto& o) { o.shortestPause = 200 * kMillisecond; })
            << Spans{{500, 1500}, {1700, 2700}};
        QTest::newRow("sound under the threshold by hand is silence")
            << Segments{{500}, {1000, -45.0}, {500}} << Unpadded() << Spans{};
        QTest::newRow("a lower threshold by hand hears it")
            << Segments{{500}, {1000, -45.0}, {500}} << With([](auto& o) { o.thresholdDb = -50.0; })
            << Spans{{500, 1500}};
        // The floor of -65 gives a threshold of -50, which speech at -40 passes.
        QTest::newRow("automatic: quiet speech over a low floor is heard")
            << Segments{{3000, -65.0}, {1000, -40.0}, {3000, -65.0}}
            << With([](auto& o) { o.thresholdDb.reset(); }) << Spans{{3000, 4000}};
        // The floor of -45 gives a threshold of -30, so the noise stays under it while speech at
        // -10 passes. With the fixed -40 of `Unpadded()` the noise would be silent too, but by 5
        // dB instead of 15.
        QTest::newRow("automatic: noise under speech is not")
            << Segments{{3000, -45.0}, speech, {3000, -45.0}}
            << With([](auto& o) { o.thresholdDb.reset(); }) << Spans{{3000, 4000}};
        // The edges at -50 are under the threshold of -40 but 10 dB over the floor. The sound
        // found at 3050 to 4050 therefore grows by 50 ms in front and 80 ms behind.
        QTest::newRow("a soft edge above the noise floor belongs to the sound")
            << Segments{{3000, -60.0}, {50, -50.0}, speech, {80, -50.0}, {3000, -60.0}}
            << Unpadded() << Spans{{3000, 4130}};
        QTest::newRow("a soft edge reaches out 200 ms at most")
            << Segments{{3000, -60.0}, {300, -50.0}, speech, {3000, -60.0}} << Unpadded()
            << Spans{{3100, 4300}};
        // The edge runs from 4000 to 4300. With 200 ms of reach the two sounds would overlap, one
        // ending at 4200 and the other starting at 4100, so both stop at 4150. The shortest pause
        // is lowered because 300 ms would otherwise be bridged.
        QTest::newRow("soft edges meet in the middle of a short pause")
            << Segments{{3000, -60.0}, speech, {300, -50.0}, speech, {3000, -60.0}}
            << With([](auto& o) { o.shortestPause = 200 * kMillisecond; })
            << Spans{{3000, 4150}, {4150, 5300}};
        // The pause of 700 ms is long enough to part them, but a sound of 200 ms is too short to
        // stand alone. The joined span takes in the pause between: 500 to 1400 + 1000.
        QTest::newRow("a short sound joins the next")
            << Segments{{500}, {200, kSpeech}, {700}, speech, {500}} << Unpadded()
            << Spans{{500, 2400}};
        QTest::newRow("a short last sound joins the one before")
            << Segments{{500}, speech, {700}, {200, kSpeech}, {500}} << Unpadded()
            << Spans{{500, 2400}};
        QTest::newRow("a sound as long as the shortest sentence stays")
            << Segments{{500}, {300, kSpeech}, {700}, speech, {500}} << Unpadded()
            << Spans{{500, 800}, {1500, 2500}};
        // No pause reaches 500 ms, so this starts as one sentence of 3650 ms. Cutting at the pause
        // of 400 leaves 2250 and 1000, both within 3000, and the pause of 250 stays inside the
        // first piece.
        QTest::newRow("too long: cut at the longest inner pause")
            << Segments{speech, {250}, speech, {400}, speech}
            << With([](auto& o) { o.longestSentence = 3 * kMediaTimePerSecond; })
            << Spans{{0, 2250}, {2650, 3650}};
        // After the same first cut the piece of 2250 ms is still over 1500, so it is cut again at
        // its pause of 250.
        QTest::newRow("too long: cut again until every piece fits")
            << Segments{speech, {250}, speech, {400}, speech}
            << With([](auto& o) { o.longestSentence = 1500 * kMillisecond; })
            << Spans{{0, 1000}, {1250, 2250}, {2650, 3650}};
        QTest::newRow("too long: no cut at an inner pause under 200 ms")
            << Segments{speech, {190}, speech, {190}, speech}
            << With([](auto& o) { o.longestSentence = 2 * kMediaTimePerSecond; })
            << Spans{{0, 3380}};
        // Both inner pauses are long enough for a cut, but either one would split off a piece of
        // 200 ms. The sentence keeps its 3050 ms although the limit is 2000: the shortest length
        // wins over the longest.
        QTest::newRow("too long: no cut that leaves a piece too short")
            << Segments{{200, kSpeech}, {400}, {2000, kSpeech}, {250}, {200, kSpeech}}
            << With([](auto& o) { o.longestSentence = 2 * kMediaTimePerSecond; })
            << Spans{{0, 3050}};
        QTest::newRow("silence") << Segments{{10000}}
                                 << With([](auto& o) { o.thresholdDb.reset(); }) << Spans{};
        // The floor of -40 would give exactly -25, the highest automatic threshold, and the noise
        // lies 15 dB under it.
        QTest::newRow("constant noise, automatic: all under the threshold")
            << Segments{{60000, -40.0}} << With([](auto& o) { o.thresholdDb.reset(); }) << Spans{};
        QTest::newRow("constant noise over the threshold: one sentence, nowhere to cut")
            << Segments{{60000, -40.0}} << With([](auto& o) { o.thresholdDb = -50.0; })
            << Spans{{0, 60000}};
    }
    void sounds() {
        QFETCH(Segments, segments);
        QFETCH(PauseFinderOptions, options);
        QFETCH(Spans, expected);
        // With a medium length of 0 the spans reach as far as the envelope does, as in the row
        // that expects 0 to 60000.
        const FoundSentences found = FindSentences(EnvelopeOf(segments), options, 0);
        QCOMPARE(SpansOf(found.sounds), expected);
        QCOMPARE(SpansOf(found.sentences), expected);
    }

    // The sounds are listed apart from the sentences because padding moves the sentences alone.
    void padding_data() {
        QTest::addColumn<Segments>("segments");
        QTest::addColumn<int>("mediumMs");
        QTest::addColumn<Spans>("expectedSounds");
        QTest::addColumn<Spans>("expectedSentences");
        const Segment speech{1000, kSpeech};
        QTest::newRow("long pauses: 150 ms before, 250 ms after")
            << Segments{{1000}, speech, {2000}, speech, {1000}} << 0
            << Spans{{1000, 2000}, {4000, 5000}} << Spans{{850, 2250}, {3850, 5250}};
        // The pads want 250 + 150 = 400 ms but the pause has 300, so the sentences share the edge
        // 2150 and do not overlap.
        QTest::newRow("a short pause: both stop at its middle")
            << Segments{{1000}, speech, {300}, speech, {1000}} << 0
            << Spans{{1000, 2000}, {2300, 3300}} << Spans{{850, 2150}, {2150, 3550}};
        // Padding would give -50 to 1350; it is held to the start and to the envelope's end at
        // 1200.
        QTest::newRow("the medium's start and end")
            << Segments{{100}, speech, {100}} << 0 << Spans{{100, 1100}} << Spans{{0, 1200}};
        QTest::newRow("a medium shorter than its envelope cuts the sound")
            << Segments{{500}, {2000, kSpeech}} << 1505 << Spans{{500, 1505}} << Spans{{350, 1505}};
        // The second sound would begin at 2500, past the medium's end at 2000, and makes no
        // sentence.
        QTest::newRow("nothing after the medium's end")
            << Segments{{500}, speech, {1000}, speech} << 2000 << Spans{{500, 1500}}
            << Spans{{350, 1750}};
    }
    void padding() {
        QFETCH(Segments, segments);
        QFETCH(int, mediumMs);
        QFETCH(Spans, expectedSounds);
        QFETCH(Spans, expectedSentences);
        // The default pads stay in force here, unlike in `Unpadded()`. The shortest pause is
        // lowered so that the row with a pause of 300 ms still finds two sounds.
        PauseFinderOptions options;
        options.thresholdDb = -40.0;
        options.shortestPause = 200 * kMillisecond;
        const FoundSentences found =
            FindSentences(EnvelopeOf(segments), options, mediumMs * kMillisecond);
        QCOMPARE(SpansOf(found.sounds), expectedSounds);
        QCOMPARE(SpansOf(found.sentences), expectedSentences);
    }

    // Rows for the default way of cutting, where line ends are joined over. What follows an
    // abbreviation can decide: "9 a.m." runs on into "and" on the next line, while "11 a.m." ends
    // its sentence because "Lunch" has a capital.
    void splitTranscript_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing") << QString() << QStringList{};
        QTest::newRow("an empty line ends a sentence; spaces dropped")
            << u"  Good morning  \n\n\r\nHow are you\r\n   \n"_qs
            << QStringList{u"Good morning"_qs, u"How are you"_qs};
        QTest::newRow("one line, several sentences")
            << u"Hi. I am Ken! Are you ok? Yes"_qs
            << QStringList{u"Hi."_qs, u"I am Ken!"_qs, u"Are you ok?"_qs, u"Yes"_qs};
        QTest::newRow("lines with several sentences")
            << u"Hi. I am Ken.\nNice to meet you."_qs
            << QStringList{u"Hi."_qs, u"I am Ken."_qs, u"Nice to meet you."_qs};
        QTest::newRow("the closing quote stays with its mark")
            << u"He said \"no.\" Then he left."_qs
            << QStringList{u"He said \"no.\""_qs, u"Then he left."_qs};
        // The marks stay together at the end of their sentence. No capital is needed after them:
        // "fine." begins a new one.
        QTest::newRow("a run of marks is one end")
            << u"Really?! Yes... fine."_qs
            << QStringList{u"Really?!"_qs, u"Yes..."_qs, u"fine."_qs};
        // A point followed directly by a letter or digit ends nothing; the last one has the end of
        // the text after it.
        QTest::newRow("a point inside a word or number")
            << u"It costs 3.50 at www.example.com today."_qs
            << QStringList{u"It costs 3.50 at www.example.com today."_qs};
        QTest::newRow("Japanese marks need no space")
            << u"こんにちは。元気ですか？はい！"_qs
            << QStringList{u"こんにちは。"_qs, u"元気ですか？"_qs, u"はい！"_qs};
        QTest::newRow("a Japanese closing bracket stays")
            << u"「はい。」そうです。"_qs << QStringList{u"「はい。」"_qs, u"そうです。"_qs};
        // Ten sentences over seven lines, as copied from a PDF.
        QTest::newRow("sentences wrapped over lines")
            << u"Good morning, everyone, and welcome to the City Museum. We open at 9 a.m.\n"
               "and close at 6 p.m. every day. Tickets cost $12.50 for adults, and\n"
               "children get in free. Your guide today is Mr.\n"
               "Brown. Please stay together and do not touch the paintings! Photos\n"
               "are allowed, but please turn off your flash. Have you got any\n"
               "questions? The tour ends at 11 a.m. Lunch is served in the\n"
               "café. Enjoy your visit.\n"_qs
            << QStringList{u"Good morning, everyone, and welcome to the City Museum."_qs,
                           u"We open at 9 a.m. and close at 6 p.m. every day."_qs,
                           u"Tickets cost $12.50 for adults, and children get in free."_qs,
                           u"Your guide today is Mr. Brown."_qs,
                           u"Please stay together and do not touch the paintings!"_qs,
                           u"Photos are allowed, but please turn off your flash."_qs,
                           u"Have you got any questions?"_qs,
                           u"The tour ends at 11 a.m."_qs,
                           u"Lunch is served in the café."_qs,
                           u"Enjoy your visit."_qs};
        // Joined lines get one space between them and lose their indent. "Do you" has no mark and
        // would run on into "Yes" but for the empty line.
        QTest::newRow("a line without a mark runs on; an empty line ends it")
            << u"I like\n  tea.\nDo\nyou\n\nYes"_qs
            << QStringList{u"I like tea."_qs, u"Do you"_qs, u"Yes"_qs};
        QTest::newRow("titles and lead-ins end nothing, even before a capital")
            << u"Ask Dr. Lee or Ms. Kato, e.g. Tom. Go."_qs
            << QStringList{u"Ask Dr. Lee or Ms. Kato, e.g. Tom."_qs, u"Go."_qs};
        QTest::newRow("etc. ends a sentence before a capital only")
            << u"Bring pens, paper, etc. and a bag. We sell food, drinks, etc. Come in!"_qs
            << QStringList{u"Bring pens, paper, etc. and a bag."_qs,
                           u"We sell food, drinks, etc."_qs, u"Come in!"_qs};
        // The whole word counts, not its last letters, so "last." ends its sentence.
        QTest::newRow("a word that only ends like an abbreviation")
            << u"He came last. Then he sat down."_qs
            << QStringList{u"He came last."_qs, u"Then he sat down."_qs};
        QTest::newRow("Japanese lines join without a space")
            << u"今日は天気が\nいいです。散歩\nしましょう。"_qs
            << QStringList{u"今日は天気がいいです。"_qs, u"散歩しましょう。"_qs};
    }
    void splitTranscript() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(SplitTranscript(text), expected);
    }

    // Lists made by hand: every non-empty line as it is.
    void splitTranscriptByLines() {
        // By lines, marks mean nothing: two sentences stay together in one entry, and "Mr." at a
        // line's end does not draw in the next line as it does by default.
        QCOMPARE(SplitTranscript(u"Hi. I am Ken.\n  Your guide is Mr.\n\r\nno mark here\r\n"_qs,
                                 TranscriptBreaks::Lines),
                 (QStringList{u"Hi. I am Ken."_qs, u"Your guide is Mr."_qs, u"no mark here"_qs}));
    }

    // Four sounds of 1 s after pauses of 900, 600 and 1200 ms.
    void matchByJoining_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<Spans>("expected");
        // The sounds are parted by pauses of 900, 600 and 1200 ms. Joining goes from the shortest
        // up: 600 merges the middle two, then 900 adds the first, which leaves 0 to 4500 and the
        // last sound.
        QTest::newRow("as many") << 4 << Spans{{0, 1000}, {1900, 2900}, {3500, 4500}, {5700, 6700}};
        QTest::newRow("one fewer: the shortest pause joined")
            << 3 << Spans{{0, 1000}, {1900, 4500}, {5700, 6700}};
        QTest::newRow("two fewer: then the next shortest") << 2 << Spans{{0, 4500}, {5700, 6700}};
        QTest::newRow("one") << 1 << Spans{{0, 6700}};
        QTest::newRow("none asked: unchanged")
            << 0 << Spans{{0, 1000}, {1900, 2900}, {3500, 4500}, {5700, 6700}};
    }
    void matchByJoining() {
        QFETCH(int, count);
        QFETCH(Spans, expected);
        const Segment speech{1000, kSpeech};
        const Envelope envelope =
            EnvelopeOf({speech, {900}, speech, {600}, speech, {1200}, speech});
        const FoundSentences found = FindSentences(envelope, Unpadded(), 0);
        const FoundSentences matched = MatchSentenceCount(found, count, envelope, Unpadded());
        QCOMPARE(SpansOf(matched.sounds), expected);
        QCOMPARE(SpansOf(matched.sentences), expected);
    }

    // A short sound with an inner pause of 200 ms, a longer one with pauses of
    // 300 and 150 ms, and a plain one.
    void matchByCutting_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<Spans>("expected");
        // The three sounds last 1200, 2950 and 1000 ms. The second is cut at its pause of 300 into
        // 1000 and 1650.
        QTest::newRow("one more: the longest cut at its longest pause")
            << 4 << Spans{{0, 1200}, {2200, 3200}, {3500, 5150}, {6150, 7150}};
        // The longest piece, now 1650 ms, is cut at 150 ms. That is under the 200 ms which a cut
        // of a too long sentence needs; a wanted count lowers that bar.
        QTest::newRow("two more: then the longest piece at a short pause")
            << 5 << Spans{{0, 1200}, {2200, 3200}, {3500, 4500}, {4650, 5150}, {6150, 7150}};
        QTest::newRow("three more: then the shorter sound")
            << 6
            << Spans{{0, 500}, {700, 1200}, {2200, 3200}, {3500, 4500}, {4650, 5150}, {6150, 7150}};
        // After six pieces no inner pause is left, so the result stays short of the nine asked
        // for. Callers cannot rely on getting the count they ask for.
        QTest::newRow("more than the sound has: as far as it goes")
            << 9
            << Spans{{0, 500}, {700, 1200}, {2200, 3200}, {3500, 4500}, {4650, 5150}, {6150, 7150}};
    }
    void matchByCutting() {
        QFETCH(int, count);
        QFETCH(Spans, expected);
        const Segment speech{1000, kSpeech};
        const Segment half{500, kSpeech};
        const Envelope envelope = EnvelopeOf(
            {half, {200}, half, {1000}, speech, {300}, speech, {150}, half, {1000}, speech});
        const FoundSentences found = FindSentences(envelope, Unpadded(), 0);
        // The rows count their cuts from three sounds; this stops the test if the finder itself
        // already parts them differently.
        QCOMPARE(found.sounds.size(), 3);
        QCOMPARE(SpansOf(MatchSentenceCount(found, count, envelope, Unpadded()).sounds), expected);
    }

    void matchedSentencesArePaddedAgain() {
        const Segment speech{1000, kSpeech};
        const Envelope envelope =
            EnvelopeOf({{1000}, speech, {600}, speech, {2000}, speech, {1000}});
        // Keeps the default pads, which are the point here. The sounds at 1000, 2600 and 5600
        // become two by joining over 600 ms, giving 1000 to 3600 and 5600 to 6600; 150 before and
        // 250 after are then added to the joined sounds.
        PauseFinderOptions options;
        options.thresholdDb = -40.0;
        const FoundSentences matched =
            MatchSentenceCount(FindSentences(envelope, options, 0), 2, envelope, options);
        QCOMPARE(SpansOf(matched.sentences), (Spans{{850, 3850}, {5450, 6850}}));
    }

    // Texts go to sentences in order, and the shorter list sets the count: a sentence without a
    // text is dropped, and so is a text without a sentence.
    void pairTranscript_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("expectedCount");
        QTest::newRow("as many") << QStringList{u"One."_qs, u"Two."_qs} << 2;
        QTest::newRow("fewer texts") << QStringList{u"One."_qs} << 1;
        QTest::newRow("more texts") << QStringList{u"One."_qs, u"Two."_qs, u"Three."_qs} << 2;
    }
    void pairTranscript() {
        QFETCH(QStringList, texts);
        QFETCH(int, expectedCount);
        const QList<SubtitleCue> sentences{{100, 200, {}}, {300, 400, {}}};
        const QList<SubtitleCue> paired = PairTranscript(sentences, texts);
        // Checked before the loop, as a longer result would make the loop read past the end of
        // `texts`.
        QCOMPARE(paired.size(), expectedCount);
        for (qsizetype i = 0; i < paired.size(); ++i)
            QCOMPARE(paired[i], (SubtitleCue{sentences[i].start, sentences[i].end, texts[i]}));
    }
};

// The finder and the splitter need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPauseFinder)
#include "test_pause_finder.moc"
