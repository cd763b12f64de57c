/*
 * Checks the path from a subtitle file's bytes to timed sentences, and the path from cues back to
 * exported bytes. Bytes are decoded to text, the text is parsed into cues for its format,
 * word-timed captions are regrouped into sentences, and the cues are then sorted, merged, clipped
 * and padded. Most tests are table-driven: a function ending in _data fills rows, and its partner
 * fetches one row by column name and compares exact results. Tests that go through real files
 * share one temporary folder, so every file they write needs a name of its own.
 */
#include "sentences/sentence_timing.h"
#include "sentences/subtitle_export.h"
#include "sentences/subtitle_import_dlg.h"
#include "sentences/subtitle_reader.h"

#include <QtTest>

#include <sys/stat.h>

// QTest keeps each row's values by meta-type, so a type must be known there before addColumn and
// QFETCH can carry it, alone or inside a QList.
Q_DECLARE_METATYPE(SubtitleCue)
Q_DECLARE_METATYPE(SubtitleFormat)
Q_DECLARE_METATYPE(SubtitleExportFormat)
Q_DECLARE_METATYPE(SentenceTimingOptions)
Q_DECLARE_METATYPE(TimedWord)

char* toString(const TimedWord& word) {
    // QCOMPARE finds this overload by argument type and prints both sides with it when they
    // differ. It also frees the result, so the string must come from QTest::toString, which
    // allocates it as QCOMPARE expects.
    return QTest::toString(QStringLiteral("{%1, %2, \"%3\"%4}")
                               .arg(word.start)
                               .arg(word.end)
                               .arg(word.text)
                               .arg(word.attached ? ", attached" : ""));
}

char* toString(const SubtitleCue& cue) {
    return QTest::toString(
        QStringLiteral("{%1, %2, \"%3\"}").arg(cue.start).arg(cue.end).arg(cue.text));
}

namespace {

// Tables are written in milliseconds and converted here, because MediaTime is finer. The export
// test shows the scale: 12'345'000 units are written as 1.234500 s, so one millisecond is 10'000
// units.
constexpr MediaTime Ms(qint64 milliseconds) {
    return milliseconds * kMillisecond;
}

// Takes an end before the start as it is, since several rows need such cues.
SubtitleCue Cue(qint64 startMs, qint64 endMs, const QString& text) {
    return {Ms(startMs), Ms(endMs), text};
}

// Makes the test bytes with Qt's own encoder. No byte order mark is written unless the text itself
// starts with U+FEFF, which the rows with a mark rely on. Encodings outside Unicode and Latin-1
// depend on Qt's ICU support.
QByteArray Encoded(const char* encoding, const QString& text) {
    QStringEncoder encoder(encoding);
    // The encoder does its work when the result is converted to a QByteArray, so hasError() tells
    // something only after this line.
    const QByteArray bytes = encoder(text);
    Q_ASSERT(!encoder.hasError());
    return bytes;
}

const QString kJapanese = QStringLiteral("こんにちは、世界。今日は漢字の勉強です。");
// Each character here exists in Latin-1, so toLatin1() in the encoding rows loses nothing.
const QString kFrench = QStringLiteral("Le garçon était très âgé, déjà là à Noël.");

// Zero padding leaves the cue times untouched, so a row shows only what sorting, merging, clipping
// and joining do.
SentenceTimingOptions NoPadding(bool joinFragments = false) {
    return {0, 0, joinFragments};
}

} // namespace

// QTest runs each private slot as a test, in order of declaration, and calls the slot with the
// same name plus _data first to get its rows. Renaming one of a pair without the other leaves the
// test without its data. WriteFile stays outside the slots section so that it isn't run as a test.
class TestSubtitles : public QObject {
    Q_OBJECT
  private:
    // Deleted with its contents when the test object goes, so the tests don't clean up after
    // themselves.
    QTemporaryDir m_folder;

    // Returns the path only after the local QFile has been destroyed, which flushes and closes it,
    // so a reader sees all the bytes. An existing file of that name is replaced.
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        // A short write counts as a failure too. qFatal ends the whole run, since QVERIFY expands
        // to a plain return and can't be used in a function that returns a value.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

  private slots:
    // QTest calls this before the other slots and skips them all if it fails, so no test writes
    // into a folder that doesn't exist.
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    // The values streamed into a row must match the columns in number, order and type. A wrong
    // type is noticed only when the test runs.
    void parsesEachFormat_data() {
        QTest::addColumn<SubtitleFormat>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<MediaTime>("mediumLength");
        QTest::addColumn<QList<SubtitleCue>>("cues");

        QTest::newRow("srt") << SubtitleFormat::Srt
                             << "1\n00:00:01,000 --> 00:00:02,500\nHello\nworld\n\n2\n00:00:03,000 "
                                "--> 00:00:04,000\n"
                                "Bye.\n"
                             << MediaTime(0)
                             << QList{Cue(1000, 2500, "Hello world"), Cue(3000, 4000, "Bye.")};
        // Without blank lines, a line of digits belongs to the next cue only if a timing line
        // follows it. So "2" is kept out of "One", while "Two", directly before a timing line
        // without a number, stays text.
        QTest::newRow("srt without blank lines: the number starts the next cue")
            << SubtitleFormat::Srt
            << "1\n00:00:01,000 --> 00:00:02,000\nOne\n2\n00:00:03,000 --> 00:00:04,000\nTwo\n"
               "00:00:05,000 --> 00:00:06,000\nThree"
            << MediaTime(0)
            << QList{Cue(1000, 2000, "One"), Cue(3000, 4000, "Two"), Cue(5000, 6000, "Three")};
        // The counterpart of the row before: "1984" is followed by text and not by a timing line,
        // so it stays in the cue.
        QTest::newRow("srt digits that are text, junk before the first cue")
            << SubtitleFormat::Srt
            << "Made by hand\n\n1\n00:00:01,000 --> 00:00:02,000\n1984\nwas a year\n"
            << MediaTime(0) << QList{Cue(1000, 2000, "1984 was a year")};
        // Digits after the point are a fraction and not a count of milliseconds: .5 is 500 ms and
        // .25 is 250 ms. Hours may have one digit or three, spaces around the arrow are optional,
        // and what follows the end time is ignored.
        QTest::newRow("srt points, short hours, positions, CRLF and CR")
            << SubtitleFormat::Srt
            << "1\r\n0:00:01.5 --> 0:00:02.25  X1:100 X2:200 Y1:10 Y2:20\r\nA\r\n\r\n"
               "2\r123:04:05,006-->123:04:06,007\rB\r"
            << MediaTime(0)
            << QList{Cue(1500, 2250, "A"), Cue(((123 * 60 + 4) * 60 + 5) * 1000 + 6,
                                               ((123 * 60 + 4) * 60 + 6) * 1000 + 7, "B")};
        // Parsing reports a backwards cue as written; TimeSentences is the step that skips and
        // counts it. A cue with only tags, or with nothing after its timing line, is dropped here
        // already.
        QTest::newRow("srt keeps an end before the start, drops a cue without text")
            << SubtitleFormat::Srt
            << "1\n00:00:05,000 --> 00:00:04,000\nBackwards\n\n2\n00:00:06,000 --> 00:00:07,000\n"
               "<i></i>\n\n3\n00:00:08,000 --> 00:00:09,000\n"
            << MediaTime(0) << QList{Cue(5000, 4000, "Backwards")};
        // Three near misses: a short arrow, minutes above 59, and times without a fraction. With
        // no cue open, the text lines after them are dropped too.
        QTest::newRow("srt: not a timing line")
            << SubtitleFormat::Srt
            << "00:00:01,000 -> 00:00:02,000\nA\n00:61:01,000 --> 00:62:02,000\nB\n"
               "00:00:01 --> 00:00:02\nC\n"
            << MediaTime(0) << QList<SubtitleCue>{};
        // Header lines, NOTE, STYLE and REGION blocks give no cues, and the identifier "intro"
        // doesn't get into the text. Hours are optional: 00:01.000 is 1000 ms, 01:00:03.000 is
        // 3'603'000 ms.
        QTest::newRow("vtt") << SubtitleFormat::WebVtt
                             << "WEBVTT - a lesson\nKind: captions\nLanguage: ja\n\n"
                                "NOTE made by hand\n00:00:00.000 is not a cue here\n\n"
                                "STYLE\n::cue { color: yellow }\n\n"
                                "REGION\nid:fred width:40%\n\n"
                                "intro\n00:01.000 --> 00:02.000 align:start position:10%\n<v "
                                "Tom>Hi <00:01.500>there\n\n"
                                "01:00:03.000 --> 01:00:04.000 line:0\nSecond\n"
                             << MediaTime(0)
                             << QList{Cue(1000, 2000, "Hi there"),
                                      Cue(3'603'000, 3'604'000, "Second")};
        QTest::newRow("vtt header without a blank line")
            << SubtitleFormat::WebVtt << "WEBVTT\n00:00.500 --> 00:01.000\nA\n"
            << MediaTime(0) << QList{Cue(500, 1000, "A")};
        // LRC gives only starts, so cues are sorted by stamp and each ends where the next stamp
        // begins. The empty line at 30 s makes no cue but still ends "Twice" there instead of at
        // 40 s. The last cue runs to the medium's length, 60 s.
        QTest::newRow("lrc")
            << SubtitleFormat::Lrc
            << "[ar:Someone]\n[ti:A song]\n[length: 03:20]\n[00:05.50]Second\n[00:01]First\n"
               "[00:10.125][00:20.00]Twice\n[00:30.00]\n[00:40.00]Last\n"
            << Ms(60'000)
            << QList{Cue(1000, 5500, "First"), Cue(5500, 10'125, "Second"),
                     Cue(10'125, 20'000, "Twice"), Cue(20'000, 30'000, "Twice"),
                     Cue(40'000, 60'000, "Last")};
        // A length of 0 means unknown. The last cue then has no length, but it is still reported.
        QTest::newRow("lrc: the last ends at its start without a length")
            << SubtitleFormat::Lrc << "[00:01.00]A\n[00:02.00]B\n"
            << MediaTime(0) << QList{Cue(1000, 2000, "A"), Cue(2000, 2000, "B")};
        // The end is the next later stamp, not simply the next entry; otherwise "Hello" would end
        // at its own start of 1000.
        QTest::newRow("lrc: one stamp, two lines (a translation) end together")
            << SubtitleFormat::Lrc << "[00:01.00]Hello\n[00:01.00]こんにちは\n[00:03.00]Next\n"
            << Ms(4000)
            << QList{Cue(1000, 3000, "Hello"), Cue(1000, 3000, "こんにちは"),
                     Cue(3000, 4000, "Next")};
        QTest::newRow("lrc: a stamp given twice on a line is one cue")
            << SubtitleFormat::Lrc << "[00:01.00][00:01.00]A\n"
            << Ms(2000) << QList{Cue(1000, 2000, "A")};
        // The offset is subtracted and the result held at 0: A moves from 1000 to 500, and B from
        // 200 to -300, which becomes 0. Ends follow from the moved starts, so B ends at 500.
        QTest::newRow("lrc: a positive offset shows lines earlier")
            << SubtitleFormat::Lrc << "[offset:+500]\n[00:01.00]A\n[00:00.20]B\n"
            << Ms(3000) << QList{Cue(0, 500, "B"), Cue(500, 3000, "A")};
        // The offset tag applies to lines above it as well, so stamps can't be finished until the
        // whole text is read. The end, 3000, is the medium's length and isn't shifted.
        QTest::newRow("lrc: a negative offset later")
            << SubtitleFormat::Lrc << "[00:01.00]A\n[offset:-250]\n"
            << Ms(3000) << QList{Cue(1250, 3000, "A")};
        // Too many fields, or seconds above 59, make a bracket no stamp, and a line without a
        // stamp gives no cue even when the medium's length is known.
        QTest::newRow("lrc: no stamps")
            << SubtitleFormat::Lrc << "[ar:Someone]\nJust words\n[0:1:2:3]x\n[00:99.00]y\n"
            << Ms(3000) << QList<SubtitleCue>{};
    }

    void parsesEachFormat() {
        QFETCH(SubtitleFormat, format);
        QFETCH(QString, text);
        QFETCH(MediaTime, mediumLength);
        QFETCH(QList<SubtitleCue>, cues);
        QCOMPARE(ParseSubtitleText(text, format, mediumLength).cues, cues);
    }

    // Each row holds a case that reading WebVTT as lenient SRT got wrong.
    void readsWebVttByItsStandard_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<SubtitleCue>>("cues");
        // Counts the lines that contain --> but whose times don't parse. It tells a file with bad
        // times apart from one that has no timing lines at all.
        QTest::addColumn<int>("invalidTimings");

        // "foo-->" can't be cue text because it holds an arrow. It closes the first cue, is tried
        // as a timing line and fails, hence the count of 1, and "bar" goes with its block.
        QTest::newRow("a line with an arrow ends the cue, and its block is skipped")
            << "WEBVTT\n\n00:00.000 --> 00:01.000\ntext0\nfoo-->\nbar\n\n"
               "00:02.000 --> 00:03.000\nB\n"
            << QList{Cue(0, 1000, "text0"), Cue(2000, 3000, "B")} << 1;
        // The line has -> and not -->, so it never counts as a timing line and the number of
        // invalid ones stays 0.
        QTest::newRow("an identifier, then an invalid timing line: the cue is skipped")
            << "WEBVTT\n\nfirst\n00:00.000 -> 00:01.000\nA\n\nsecond\n00:02.000 --> 00:03.000\nB"
            << QList{Cue(2000, 3000, "B")} << 0;
        QTest::newRow("form feeds and tabs around the timing line's parts")
            << "WEBVTT\n\n\f00:00.000\f-->\t00:01.000\fline:0\nA\n\n"
               "00:02.000-->00:03.000\nB\n"
            << QList{Cue(0, 1000, "A"), Cue(2000, 3000, "B")} << 0;
        // Five fail: A has two fraction digits, B a one-digit first field with no third field, C a
        // letter in the fraction, D a comma, E 60 seconds. G passes because a first field that
        // isn't two digits is read as hours, and three fields are there.
        QTest::newRow("times that only SRT allows")
            << "WEBVTT\n\n00:00:00.00 --> 00:00:01.000\nA\n\n0:00.000 --> 00:01.000\nB\n\n"
               "00:00:01.0x00 --> 00:02.000\nC\n\n00:00:01,000 --> 00:00:02.000\nD\n\n"
               "00:60.000 --> 01:00.000\nE\n\n00:00.000 --> 00:01.000\nF\n\n"
               "1:00:00.000 --> 123:00:01.000\nG\n"
            << QList{Cue(0, 1000, "F"), Cue(3'600'000, 123 * 3'600'000 + 1000, "G")} << 5;
        // Only a space, a tab or a line end may follow WEBVTT. Otherwise the text is refused as a
        // whole, so not even its bad timings are counted.
        QTest::newRow("not the signature") << "WEBVTTfoo\n\n00:00.000 --> 00:01.000\nA\n"
                                           << QList<SubtitleCue>{} << 0;
        QTest::newRow("the signature with a comment, a mark, CR line ends")
            << QStringLiteral(
                   "\uFEFFWEBVTT\tlesson\r\rNOTE\rtwo lines\r\r00:00.000 --> 00:01.000\rA\r")
            << QList{Cue(0, 1000, "A")} << 0;
        QTest::newRow("NUL is U+FFFD")
            << QStringLiteral("WEBVTT\n\n00:00.000 --> 00:01.000\na") + QChar(0) + u'b'
            << QList{Cue(0, 1000, QStringLiteral("a\uFFFDb"))} << 0;
        // Tags are read over the cue's joined lines, so a line break inside one isn't a break in
        // the text. The one space left is the one between the i end tag and the v tag.
        QTest::newRow("tags and classes across lines")
            << "WEBVTT\n\n00:00.000 --> 00:01.000\n<c.yellow\n.big>Hello</\nc></i\n> "
               "<v.loud\nTom>world</v>\n"
            << QList{Cue(0, 1000, "Hello world")} << 0;
        // The end of the ruby also ends a reading still open, so は after it is kept. After a
        // closed reading the base text goes on, which keeps れ in 晴れ.
        QTest::newRow("a reading outside a ruby is text, inside one it is dropped")
            << "WEBVTT\n\n00:00.000 --> 00:01.000\n<rt>きょう</rt>は\n\n"
               "00:02.000 --> "
               "00:03.000\n<ruby>今日<rt>きょう</ruby>は<ruby>晴<rt>は</rt>れ</ruby>\n"
            << QList{Cue(0, 1000, "きょうは"), Cue(2000, 3000, "今日は晴れ")} << 0;
        // Inline times alone don't make rolling captions. The second cue doesn't show the line
        // "One two" again, so both stay cues and the word list stays empty.
        QTest::newRow("inline times without lines shown again stay cues")
            << "WEBVTT\n\n00:00.000 --> 00:02.000\nOne <00:01.000>two\n\n"
               "00:02.000 --> 00:04.000\nOne <00:03.000>more\n"
            << QList{Cue(0, 2000, "One two"), Cue(2000, 4000, "One more")} << 0;
        // In WebVTT a < opens a tag even before a digit, so "<4" swallows the rest of the cue.
        // CleanCueText, tested further down, keeps such a < as text. &amp decodes without its
        // semicolon, and &lrm; leaves nothing behind.
        QTest::newRow("a raw < starts a tag; references decode")
            << "WEBVTT\n\n00:00.000 --> 00:01.000\n&lrm;1 &lt; 2 &amp 3&hellip; <4\n"
            << QList{Cue(0, 1000, "1 < 2 & 3…")} << 0;
    }

    void readsWebVttByItsStandard() {
        QFETCH(QString, text);
        QFETCH(QList<SubtitleCue>, cues);
        QFETCH(int, invalidTimings);
        const SubtitleContent content = ParseSubtitleText(text, SubtitleFormat::WebVtt, 0);
        QCOMPARE(content.cues, cues);
        QCOMPARE(content.invalidTimings, invalidTimings);
        // Holds for every row: as long as the cues are ordinary ones, the reader must not report
        // timed words.
        QVERIFY(content.words.isEmpty());
    }

    // Two sentences as a downloader saves YouTube's automatic captions: each
    // cue shows the line before again, 10 ms cues between, words timed inline;
    // the last line is one word, which has no inline time.
    void readsRollingCaptionsAsWords() {
        // In the first cue "hello" runs from the cue's start to the first inline time, 500 to 900,
        // and "and" from its own time to the cue's end, 1400 to 2000. The 10 ms cues show only
        // known lines and add no words. "rice" takes the whole time of its cue.
        const QByteArray vtt =
            "WEBVTT\nKind: captions\nLanguage: en\n\n"
            "00:00:00.500 --> 00:00:02.000 align:start position:0%\n \n"
            "hello<00:00:00.900><c> everyone</c><00:00:01.400><c> and</c>\n\n"
            "00:00:02.000 --> 00:00:02.010 align:start position:0%\n"
            "hello everyone and\n \n\n"
            "00:00:02.010 --> 00:00:03.500 align:start position:0%\n"
            "hello everyone and\nwelcome<00:00:02.500><c> back</c>\n\n"
            "00:00:03.500 --> 00:00:03.510 align:start position:0%\n"
            "welcome back\n \n\n"
            "00:00:03.510 --> 00:00:04.600 align:start position:0%\n"
            "welcome back\ntoday<00:00:03.900><c> we</c><00:00:04.300><c> cook</c>\n\n"
            "00:00:04.600 --> 00:00:04.610 align:start position:0%\n"
            "today we cook\n \n\n"
            "00:00:04.610 --> 00:00:06.000 align:start position:0%\n"
            "today we cook\nrice\n";
        const SubtitleFileReading reading =
            ReadSubtitleFile(WriteFile("lesson.en.vtt", vtt), Ms(60'000));
        QCOMPARE(reading.error, std::nullopt);
        const QList<TimedWord> words{{Ms(500), Ms(900), "hello"},  {Ms(900), Ms(1400), "everyone"},
                                     {Ms(1400), Ms(2000), "and"},  {Ms(2010), Ms(2500), "welcome"},
                                     {Ms(2500), Ms(3500), "back"}, {Ms(3510), Ms(3900), "today"},
                                     {Ms(3900), Ms(4300), "we"},   {Ms(4300), Ms(4600), "cook"},
                                     {Ms(4610), Ms(6000), "rice"}};
        QCOMPARE(reading.words, words);
        // The cut falls where word starts lie furthest apart: "back" at 2500 and "today" at 3510,
        // 1010 ms, against 610 ms at most elsewhere. From end to start the gap there is only 10
        // ms, as at the other cue changes. The extra parentheses keep the macro from splitting its
        // argument at the comma in the braces.
        QCOMPARE(reading.cues, (QList{Cue(500, 3500, "hello everyone and welcome back"),
                                      Cue(3510, 6000, "today we cook rice")}));

        // The dialog says what it read.
        const TimedSentences timed = TimeSentences(reading.cues, NoPadding(), 0);
        QCOMPARE(timed.sentences.size(), 2);
        // The text is compared as a whole, so any rewording in the dialog must be made here too.
        // The sentence count comes from the timed result, the encoding and the 9 words from the
        // reading.
        QCOMPARE(
            SubtitleImportSummary(reading, timed),
            "2 文（文字コード: UTF-8）。自動字幕として 9 語を読み、間と句読点で文に分けました");
    }

    void makesSentencesOfWords_data() {
        QTest::addColumn<QList<TimedWord>>("words");
        QTest::addColumn<QList<SubtitleCue>>("sentences");

        // Once the words carry punctuation, a pause doesn't cut: "there" and "friend!" start 2000
        // ms apart and stay together. "Bye" shows that words left at the end become a sentence
        // without a full stop.
        QTest::newRow("punctuation cuts, a pause then does not")
            << QList<TimedWord>{{Ms(0), Ms(500), "Hi."},
                                {Ms(3000), Ms(3500), "there"},
                                {Ms(5000), Ms(5400), "friend!"},
                                {Ms(5400), Ms(6000), "Bye"}}
            << QList{Cue(0, 500, "Hi."), Cue(3000, 5400, "there friend!"), Cue(5400, 6000, "Bye")};
        // An attached word joins the one before without a space, others with one. The full stop is
        // a word of its own here, so the cut must come after it, not before, and the sentence ends
        // at its end, 1000.
        QTest::newRow("written together stays together")
            << QList<TimedWord>{{Ms(0), Ms(300), "今日は"},
                                {Ms(300), Ms(600), "いい", true},
                                {Ms(600), Ms(900), "天気です", true},
                                {Ms(900), Ms(1000), "。", true},
                                {Ms(1000), Ms(1200), "don"},
                                {Ms(1200), Ms(1300), "'t", true},
                                {Ms(1300), Ms(1500), "go."}}
            << QList{Cue(0, 1000, "今日はいい天気です。"), Cue(1000, 1500, "don't go.")};
        QList<TimedWord> steady;
        // 80 words half a second apart; gaps of 800 ms at 20 s and, beyond the
        // longest sentence, of 900 ms at 35 s.
        for (int i = 0; i < 80; ++i) {
            // Word 39 starts at 19'500 and word 40 at 20'300, which is the 800 ms gap, measured
            // from start to start. Word 69 starts at 34'800 and word 70 at 35'700, the 900 ms one.
            const qint64 start = i * 500 + (i >= 40 ? 300 : 0) + (i >= 70 ? 400 : 0);
            steady.append({Ms(start), Ms(start + 400), QString::number(i)});
        }
        QStringList first, second;
        for (int i = 0; i < 80; ++i)
            (i < 40 ? first : second).append(QString::number(i));
        // The wider gap must not win, as cutting there would make a first sentence of 35.2 s. The
        // second half, 20.3 s long, stays whole in spite of that gap. The row therefore depends on
        // kLongestSentence lying between these two lengths.
        QTest::newRow("too long: cut at the longest gap within the longest sentence")
            << steady
            << QList{Cue(0, 19'900, first.join(u' ')), Cue(20'300, 40'600, second.join(u' '))};
    }

    void makesSentencesOfWords() {
        QFETCH(QList<TimedWord>, words);
        QFETCH(QList<SubtitleCue>, sentences);
        QCOMPARE(SentencesOfWords(words, kLongestSentence), sentences);
    }

    void cleansCueText_data() {
        // Holds the raw lines of one cue; the result is a single line.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("text");

        QTest::newRow("tags") << QStringList{"<i>Hello</i> <b>there</b>, <c.yellow.bg>you</c>"}
                              << "Hello there, you";
        QTest::newRow("voice and timestamps")
            << QStringList{"<v Mary Ann>Yes<00:00:01.200> sir"} << "Yes sir";
        QTest::newRow("ASS overrides") << QStringList{"{\\an8}{\\i1}Up{\\i0} here"} << "Up here";
        QTest::newRow("ruby keeps its base")
            << QStringList{"<ruby>漢字<rp>(</rp><rt>かんじ</rt><rp>)</rp></ruby>を読む"}
            << "漢字を読む";
        QTest::newRow("ruby without its closing rt")
            << QStringList{"<ruby>今日<rt>きょう</ruby>は"} << "今日は";
        QTest::newRow("a plain parenthesis stays") << QStringList{"漢字(かんじ)"} << "漢字(かんじ)";
        QTest::newRow("entities")
            << QStringList{"Tom &amp; Jerry &lt;3 &quot;x&quot; &apos;y&apos; &#65;&#x42;&#X43;"}
            << "Tom & Jerry <3 \"x\" 'y' ABC";
        // Tags must be removed before references are decoded. In the other order the decoded <i>
        // would be taken for markup and lost.
        QTest::newRow("escaped markup stays text")
            << QStringList{"&lt;i&gt;not a tag&lt;/i&gt;"} << "<i>not a tag</i>";
        // Old names match as a prefix without a semicolon, so &notit; is ¬ followed by "it;", and
        // &ampfoo is & followed by "foo". A name can also stand for two code points, as &acE; and
        // &NotEqualTilde; do.
        QTest::newRow("every named reference, legacy ones also without the semicolon")
            << QStringList{"&copy; &hellip;&mdash; &notit; &ampfoo &amp "
                           "&CounterClockwiseContourIntegral; "
                           "&acE; &NotEqualTilde;"}
            << QStringLiteral("© …— ¬it; &foo & ∳ ∾̳ ≂̸");
        // Zero, a surrogate and 1114112, one past the last code point, become U+FFFD. Numbers 0x80
        // and 150 are read as windows-1252 bytes, giving € and –, and the last reference needs no
        // semicolon.
        QTest::newRow("numeric references as HTML reads them")
            << QStringList{"&#0; &#xD800; &#1114112; &#x80;&#150&#65"}
            << QStringLiteral("\uFFFD \uFFFD \uFFFD €–A");
        QTest::newRow("references we do not know stay")
            << QStringList{"&bogus; &#-5; &#; &#x; & ; AT&T;"}
            << "&bogus; &#-5; &#; &#x; & ; AT&T;";
        // Covers both spellings, since these characters can come as references or directly in the
        // text.
        QTest::newRow("direction marks and zero-width characters are nothing")
            << QStringList{QStringLiteral("&lrm;a\u200Bb&zwj;c\uFEFFd\u2067e&rlm;")} << "abcde";
        QTest::newRow("a reading outside a ruby is text")
            << QStringList{"<rt>きょう</rt>は"} << "きょうは";
        QTest::newRow("what only looks like markup")
            << QStringList{"a < b and c > d, {not an override}, <unclosed"}
            << "a < b and c > d, {not an override}, <unclosed";
        // A no-break space counts as ordinary whitespace and collapses with it. Blank lines add
        // nothing, so no space is left at the end.
        QTest::newRow("whitespace and controls")
            << QStringList{"  two \t spaces&nbsp;&nbsp;here\x01  ", " ", ""} << "two spaces here";
        // Half a surrogate pair can't be encoded as UTF-8, so each one is replaced instead of
        // passed on.
        QTest::newRow("half a character")
            << QStringList{QChar(0xDC00) + QStringLiteral("a") + QChar(0xD800)}
            << QStringLiteral("\uFFFDa\uFFFD");
        QTest::newRow("Latin lines join with a space")
            << QStringList{"Hello", "world"} << "Hello world";
        // Lines join without a space only if the characters on both sides of the break are
        // Japanese; one Latin side is enough for a space, as the rows below show.
        QTest::newRow("Japanese lines join directly")
            << QStringList{"こんにちは", "世界"} << "こんにちは世界";
        QTest::newRow("Japanese punctuation joins directly")
            << QStringList{"はい、", "「そうです」", "（笑）"} << "はい、「そうです」（笑）";
        QTest::newRow("Latin next to Japanese gets a space")
            << QStringList{"I said", "「はい」", "Tom"} << "I said 「はい」 Tom";
        QTest::newRow("Latin punctuation gets a space")
            << QStringList{"Wait...", "(laughs)"} << "Wait... (laughs)";
        // 𠮷 takes two UTF-16 units, so the join must look at whole code points. Judged by its last
        // unit alone, the line's end wouldn't be recognised as kanji.
        QTest::newRow("kanji beyond the basic plane") << QStringList{"𠮷野家", "𠮷"} << "𠮷野家𠮷";
    }

    void cleansCueText() {
        QFETCH(QStringList, lines);
        QFETCH(QString, text);
        QCOMPARE(CleanCueText(lines), text);
    }

    void decodesEncodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Empty leaves the encoding to detection; a known name overrides it.
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("text");

        QTest::newRow("UTF-8 mark")
            << QByteArray("\xEF\xBB\xBF") + kJapanese.toUtf8() << QString() << "UTF-8" << kJapanese;
        // The mark is put in front by hand because the encoder doesn't write one. It must decide
        // the encoding and then be missing from the decoded text.
        QTest::newRow("UTF-16LE mark")
            << Encoded("UTF-16LE", u'\xFEFF' + kJapanese) << QString() << "UTF-16LE" << kJapanese;
        QTest::newRow("UTF-16BE mark")
            << Encoded("UTF-16BE", u'\xFEFF' + kJapanese) << QString() << "UTF-16BE" << kJapanese;
        QTest::newRow("UTF-8") << kJapanese.toUtf8() << QString() << "UTF-8" << kJapanese;
        // The three extra characters lie outside plain Shift_JIS or map differently there, so the
        // decoder must use the Windows table while still reporting the common name.
        QTest::newRow("Shift_JIS") << Encoded("windows-31j", kJapanese + "～①髙") << QString()
                                   << "Shift_JIS" << kJapanese + "～①髙";
        // These bytes read as CP932 too, without error, as half-width katakana.
        const QString alsoCp932 = QStringLiteral("こんにちは、世界。漢字です。");
        QTest::newRow("EUC-JP") << Encoded("EUC-JP", alsoCp932) << QString() << "EUC-JP"
                                << alsoCp932;
        QTest::newRow("EUC-JP, not CP932")
            << Encoded("EUC-JP", kJapanese) << QString() << "EUC-JP" << kJapanese;
        // Characters beyond GB2312, which EUC-JP cannot read.
        QTest::newRow("GB18030") << Encoded("GB18030", QStringLiteral("丂亐€你好𠀀")) << QString()
                                 << "GB18030" << QStringLiteral("丂亐€你好𠀀");
        // Latin-1 and windows-1252 agree on all these characters, so the reader reports the wider
        // one.
        QTest::newRow("Latin-1") << kFrench.toLatin1() << QString() << "windows-1252" << kFrench;
        QTest::newRow("windows-1252")
            << Encoded("windows-1252", QStringLiteral("Œuvre – “cœur” €")) << QString()
            << "windows-1252" << QStringLiteral("Œuvre – “cœur” €");
        // Byte 0x81 has no character in windows-1252. As the last resort it comes through as
        // U+0081, so decoding still yields a text and not a failure.
        QTest::newRow("nothing reads: windows-1252 all the same")
            << QByteArray("caf\xE9 \x81") << QString() << "windows-1252"
            << QStringLiteral("café \u0081");
        // One cue of a subtitle file, too short for trying encodings in a
        // fixed order: each of these was read as the wrong one that way.
        const auto oneCue = [](const QString& text) {
            // The number and times around the text are ASCII and read alike in many encodings, so
            // only the few bytes of the text tell them apart. In the German cue below that is a
            // single byte, the ü.
            return QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n") + text + u'\n';
        };
        const QString chinese = oneCue(QStringLiteral("今天天气很好。"));
        QTest::newRow("GB18030, one short line")
            << Encoded("GB18030", chinese) << QString() << "GB18030" << chinese;
        const QString german = oneCue(QStringLiteral("Die Brücke ist geschlossen."));
        QTest::newRow("ISO-8859-1, one short line")
            << german.toLatin1() << QString() << "windows-1252" << german;
        const QString french = oneCue(QStringLiteral("Le cœur a ses raisons…"));
        QTest::newRow("windows-1252, one short line")
            << Encoded("windows-1252", french) << QString() << "windows-1252" << french;
        // The ASCII characters of the cue have a zero byte in every pair, second in little endian
        // and first in big endian, so the two orders differ clearly even without a mark.
        const QString srtJapanese = oneCue(kJapanese);
        QTest::newRow("UTF-16LE without a mark")
            << Encoded("UTF-16LE", srtJapanese) << QString() << "UTF-16LE" << srtJapanese;
        QTest::newRow("UTF-16BE without a mark")
            << Encoded("UTF-16BE", french) << QString() << "UTF-16BE" << french;
        QTest::newRow("named") << Encoded("EUC-JP", kJapanese) << "EUC-JP"
                               << "EUC-JP" << kJapanese;
        // With a name given, bad bytes don't bring detection back: 0xFF alone becomes U+FFFD and
        // decoding goes on with the next character.
        QTest::newRow("named, undecodable bytes")
            << QByteArray("\x82\xA0\xFF\x82\xA0") << "Shift_JIS"
            << "Shift_JIS" << QStringLiteral("あ\uFFFDあ");
        QTest::newRow("an unknown name is ignored") << kJapanese.toUtf8() << "KOI8-R"
                                                    << "UTF-8" << kJapanese;
    }

    void decodesEncodings() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, named);
        QFETCH(QString, encoding);
        QFETCH(QString, text);
        const DecodedText decoded = DecodeSubtitleBytes(bytes, named);
        QCOMPARE(decoded.encoding, encoding);
        QCOMPARE(decoded.text, text);
    }

    void readsAFile() {
        const QByteArray srt =
            "1\n00:00:01,000 --> 00:00:02,000\n" + Encoded("windows-31j", kJapanese) + "\n";
        // The upper-case extension must be recognised as well, and the encoding is detected from a
        // single cue.
        const SubtitleFileReading reading = ReadSubtitleFile(WriteFile("lesson.SRT", srt), 0);
        QCOMPARE(reading.error, std::nullopt);
        QCOMPARE(reading.encoding, "Shift_JIS");
        QCOMPARE(reading.cues, QList{Cue(1000, 2000, kJapanese)});

        // Passes an encoding by name through to the decoder. The only cue ends at 5000 because the
        // medium's length given here reaches the LRC parser.
        const SubtitleFileReading lrc = ReadSubtitleFile(
            WriteFile("song.lrc", "[00:01.00]" + Encoded("EUC-JP", kJapanese)), Ms(5000), "EUC-JP");
        QCOMPARE(lrc.encoding, "EUC-JP");
        QCOMPARE(lrc.cues, QList{Cue(1000, 5000, kJapanese)});
    }

    void refusesWhatIsNoSubtitleFile_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");

        const QString cannotOpen = "ファイルを開けません。";
        const QString noCue = "字幕の時刻が見つかりません。字幕ファイルではないようです。";
        QTest::newRow("missing") << m_folder.filePath("missing.srt") << cannotOpen;
        QDir(m_folder.path()).mkdir("folder.srt");
        QTest::newRow("a folder") << m_folder.filePath("folder.srt") << cannotOpen;
        const QString fifo = m_folder.filePath("fifo.vtt");
        // Opening a FIFO for reading waits until something writes to it, so if it weren't refused
        // first, this row would hang instead of fail. mkfifo is a POSIX call, which ties the test
        // to such systems.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QTest::newRow("a FIFO") << fifo << cannotOpen;
        const QString notFolder = WriteFile("plain", "x");
        QTest::newRow("through a file") << notFolder + "/a.srt" << cannotOpen;

        // The content is a valid SRT cue, so only the extension can be the reason for the refusal.
        QTest::newRow("unknown extension")
            << WriteFile("lesson.ass", "1\n00:00:01,000 --> 00:00:02,000\nA\n")
            << "字幕ファイル（.srt・.vtt・.lrc）ではありません。";
        QTest::newRow("no extension")
            << WriteFile("srt", "") << "字幕ファイル（.srt・.vtt・.lrc）ではありません。";

        const QString big = WriteFile("big.srt", "1\n00:00:01,000 --> 00:00:02,000\nA\n");
        // The file starts with a good cue and is one byte over the limit, so nothing but the size
        // check can refuse it.
        QVERIFY(QFile::resize(big, kLargestSubtitleFile + 1));
        QTest::newRow("too big") << big << "字幕ファイルとしては大きすぎます。";

        QTest::newRow("empty") << WriteFile("empty.srt", "") << noCue;
        QTest::newRow("NUL bytes") << WriteFile("nul.vtt", QByteArray(64, '\0')) << noCue;
        QByteArray random(4096, Qt::Uninitialized);
        // The fixed seed gives the same bytes on every run, so a failure can be repeated.
        QRandomGenerator generator(7);
        for (char& byte : random)
            byte = static_cast<char>(generator.bounded(256));
        QTest::newRow("random bytes") << WriteFile("random.srt", random) << noCue;
        QTest::newRow("a PDF") << WriteFile(
                                      "manual.srt",
                                      "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\n"
                                      "endobj\nstream\n\x78\x9C\xFF\nendstream\n%%EOF\n")
                               << noCue;
        QTest::newRow("lrc without stamps")
            << WriteFile("words.lrc", "[ar:x]\n[ti:y]\nla la la\n") << noCue;
    }

    void refusesWhatIsNoSubtitleFile() {
        QFETCH(QString, path);
        QFETCH(QString, error);
        const SubtitleFileReading reading = ReadSubtitleFile(path, Ms(10'000));
        // Messages are compared word for word, and a refused file must not hand over cues beside
        // its error.
        QCOMPARE(reading.error, error);
        QVERIFY(reading.cues.isEmpty());
    }

    void timesSentences_data() {
        QTest::addColumn<QList<SubtitleCue>>("cues");
        QTest::addColumn<SentenceTimingOptions>("options");
        QTest::addColumn<MediaTime>("mediumLength");
        QTest::addColumn<QList<SubtitleCue>>("sentences");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("merged");

        // "zero" and "back" have no positive length and give the skipped 2. A and B share a start
        // and become one sentence; the merged 2 counts the cues that went in, not the sentences
        // made. Equal starts keep their order, so the text is "A. B.".
        QTest::newRow("sorted, stable, empty ones skipped")
            << QList{Cue(5000, 6000, "C."), Cue(1000, 1000, "zero"), Cue(3000, 2000, "back"),
                     Cue(1000, 2000, "A."), Cue(1000, 2000, "B.")}
            << NoPadding() << MediaTime(0) << QList{Cue(1000, 2000, "A. B."), Cue(5000, 6000, "C.")}
            << 2 << 2;
        QTest::newRow("same start: one, the later end")
            << QList{Cue(1000, 1500, "Hello"), Cue(1000, 3000, "world")} << NoPadding()
            << MediaTime(0) << QList{Cue(1000, 3000, "Hello world")} << 0 << 2;
        QTest::newRow("three at one start, then one apart")
            << QList{Cue(0, 1000, "A"), Cue(0, 1000, "B"), Cue(0, 2000, "C"), Cue(3000, 4000, "D")}
            << NoPadding() << MediaTime(0) << QList{Cue(0, 2000, "A B C"), Cue(3000, 4000, "D")}
            << 0 << 3;
        // The overlap is 4000 - 2900 = 1100, more than half of the shorter cue's 2000, so the two
        // count as one.
        QTest::newRow("overlap of more than half the shorter: one")
            << QList{Cue(0, 4000, "長い"), Cue(2900, 4900, "文です")} << NoPadding() << MediaTime(0)
            << QList{Cue(0, 4900, "長い文です")} << 0 << 2;
        // Just at the limit: the overlap of 1000 is exactly half of 2000, so the cues stay two,
        // and the earlier one gives up the shared time.
        QTest::newRow("overlap of half the shorter: the earlier end clipped")
            << QList{Cue(0, 4000, "A."), Cue(3000, 5000, "B.")} << NoPadding() << MediaTime(0)
            << QList{Cue(0, 3000, "A."), Cue(3000, 5000, "B.")} << 0 << 0;
        QTest::newRow("a cue inside another: one")
            << QList{Cue(0, 10'000, "Long."), Cue(2000, 3000, "Short.")} << NoPadding()
            << MediaTime(0) << QList{Cue(0, 10'000, "Long. Short.")} << 0 << 2;
        // Gaps of 300 and 100 join. The last gap is also 100, but "once." has ended the sentence.
        // Joined fragments don't count as merged, so both numbers stay 0.
        QTest::newRow("fragments joined up to 300 ms apart")
            << QList{Cue(0, 1000, "This is"), Cue(1300, 2000, "one sentence,"),
                     Cue(2100, 3000, "said once."), Cue(3100, 4000, "Another")}
            << NoPadding(true) << MediaTime(0)
            << QList{Cue(0, 3000, "This is one sentence, said once."), Cue(3100, 4000, "Another")}
            << 0 << 0;
        // 301 ms is already too far. A full stop is found behind closing quotes and trailing
        // spaces, which themselves stay in the text. The row also expects a cut after 「はい」, which
        // has no full stop.
        QTest::newRow("fragments: not further than 300 ms, not after a full stop")
            << QList{Cue(0, 1000, "Far"),         Cue(1301, 2000, "apart"),
                     Cue(2000, 3000, "「はい」"), Cue(3000, 4000, "He said \"no.\"  "),
                     Cue(4000, 5000, "Why?”"),    Cue(5000, 6000, "終わり。"),
                     Cue(6000, 7000, "end")}
            << NoPadding(true) << MediaTime(0) << QList{Cue(0, 1000, "Far"),
                                                        Cue(1301, 3000, "apart 「はい」"),
                                                        Cue(3000, 4000, "He said \"no.\"  "),
                                                        Cue(4000, 5000, "Why?”"),
                                                        Cue(5000, 6000, "終わり。"),
                                                        Cue(6000, 7000, "end")}
            << 0 << 0;
        QTest::newRow("fragments stay apart unless asked")
            << QList{Cue(0, 1000, "This is"), Cue(1100, 2000, "two")} << NoPadding() << MediaTime(0)
            << QList{Cue(0, 1000, "This is"), Cue(1100, 2000, "two")} << 0 << 0;
        // The defaults add 100 ms before and 300 ms after. A would end at 1300 and B start at
        // 1100, so both meet at the middle of their gap, (1000 + 1200) / 2 = 1100. A's start, 50 -
        // 100, is held at 0. Length 0 sets no upper limit, so C reaches 4300.
        QTest::newRow("padded, clamped to 0 and the middles of the gaps")
            << QList{Cue(50, 1000, "A."), Cue(1200, 2000, "B."), Cue(3000, 4000, "C.")}
            << SentenceTimingOptions{} << MediaTime(0)
            << QList{Cue(0, 1100, "A."), Cue(1100, 2300, "B."), Cue(2900, 4300, "C.")} << 0 << 0;
        // A and B meet at (1900 + 1950) / 2 = 1925. B is cut at the medium's end, 2100, and C,
        // which starts after it, is the one skipped.
        QTest::newRow("padded to the medium's length, cut and skipped past it")
            << QList{Cue(1000, 1900, "A."), Cue(1950, 2500, "B."), Cue(3000, 4000, "C.")}
            << SentenceTimingOptions{} << Ms(2100)
            << QList{Cue(900, 1925, "A."), Cue(1925, 2100, "B.")} << 1 << 0;
    }

    void timesSentences() {
        QFETCH(QList<SubtitleCue>, cues);
        QFETCH(SentenceTimingOptions, options);
        QFETCH(MediaTime, mediumLength);
        QFETCH(QList<SubtitleCue>, sentences);
        QFETCH(int, skipped);
        QFETCH(int, merged);
        const TimedSentences timed = TimeSentences(cues, options, mediumLength);
        QCOMPARE(timed.sentences, sentences);
        QCOMPARE(timed.skipped, skipped);
        QCOMPARE(timed.merged, merged);
    }

    void exportsExactBytes_data() {
        QTest::addColumn<SubtitleExportFormat>("format");
        QTest::addColumn<QByteArray>("bytes");

        // SRT text isn't escaped, while the WebVTT row expects &, < and > as references. Hours
        // grow past two digits when needed.
        QTest::newRow("srt")
            << SubtitleExportFormat::Srt
            << QByteArray("1\n00:00:01,235 --> 01:02:03,004\nTom & <Jerry>\nsecond\tline\n\n"
                          "2\n100:00:00,000 --> 100:00:00,001\n日本語\n");
        QTest::newRow("vtt")
            << SubtitleExportFormat::WebVtt
            << QByteArray("WEBVTT\n\n00:00:01.235 --> 01:02:03.004\nTom &amp; &lt;Jerry&gt;\n"
                          "second\tline\n\n100:00:00.000 --> 100:00:00.001\n日本語\n");
        // A label is one line with tabs between its fields, so tabs and line breaks in the text
        // become single spaces. Six decimals keep the times that the other two formats round.
        QTest::newRow("labels") << SubtitleExportFormat::AudacityLabels
                                << QByteArray("1.234500\t3723.004000\tTom & <Jerry> second line\n"
                                              "360000.000000\t360000.000500\t日本語\n");
    }

    void exportsExactBytes() {
        QFETCH(SubtitleExportFormat, format);
        QFETCH(QByteArray, bytes);
        // The first start is 1234.5 ms and the second cue lasts half a millisecond; both round up,
        // to 1235 and to 1 ms. The text has an empty line, which would end the cue early if
        // written out, so it is dropped and the lines are trimmed.
        const QList<SubtitleCue> cues{
            {12'345'000, Ms(3'723'004), "Tom & <Jerry>\r\n\n  second\tline "},
            {Ms(360'000'000), Ms(360'000'000) + 5000, "日本語"}};
        QCOMPARE(SubtitleFileBytes(cues, format), bytes);
    }

    void exportReadsBack_data() {
        QTest::addColumn<SubtitleExportFormat>("exported");
        QTest::addColumn<SubtitleFormat>("read");
        QTest::newRow("srt") << SubtitleExportFormat::Srt << SubtitleFormat::Srt;
        QTest::newRow("vtt") << SubtitleExportFormat::WebVtt << SubtitleFormat::WebVtt;
    }

    void exportReadsBack() {
        QFETCH(SubtitleExportFormat, exported);
        QFETCH(SubtitleFormat, read);
        // The times are whole milliseconds, so rounding can't change them. The rest are texts and
        // times that could get lost: a text that looks like a cue number, an end before the start,
        // and an & that WebVTT writes as a reference.
        const QList<SubtitleCue> cues{Cue(0, 1500, "First line second line"), Cue(1500, 1501, "2"),
                                      Cue(5000, 4000, "漢字とかな。"),
                                      Cue(3'600'000, 3'601'000, "Tom & Jerry")};
        const QString text = QString::fromUtf8(SubtitleFileBytes(cues, exported));
        QCOMPARE(ParseSubtitleText(text, read, 0).cues, cues);
    }

    void knowsFormatsByExtension() {
        QCOMPARE(SubtitleFormatOfPath("/a/b.SRT"), SubtitleFormat::Srt);
        QCOMPARE(SubtitleFormatOfPath("b.vtt"), SubtitleFormat::WebVtt);
        QCOMPARE(SubtitleFormatOfPath("b.Lrc"), SubtitleFormat::Lrc);
        // Only the last extension counts, and a bare name such as "srt" has none. Reading and
        // export know different sets: .lrc can only be read, .txt only written.
        QCOMPARE(SubtitleFormatOfPath("b.srt.txt"), std::nullopt);
        QCOMPARE(SubtitleFormatOfPath("srt"), std::nullopt);
        QCOMPARE(SubtitleExportFormatOfPath("b.Srt"), SubtitleExportFormat::Srt);
        QCOMPARE(SubtitleExportFormatOfPath("b.VTT"), SubtitleExportFormat::WebVtt);
        QCOMPARE(SubtitleExportFormatOfPath("b.txt"), SubtitleExportFormat::AudacityLabels);
        QCOMPARE(SubtitleExportFormatOfPath("b.lrc"), std::nullopt);
    }
};

// Creates a QCoreApplication without any GUI, so no display is needed. The moc include below it
// has to stay, because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSubtitles)
#include "test_subtitles.moc"
