/*
 * Checks the list of named ranges of one medium through the files it reads and writes. The tests
 * write a range file, load it and change the list, then compare the records in memory, the
 * messages shown, the flags sent to the view and the bytes on disk. Each row starts with a fresh
 * world and list. Names come from a queue that the test fills beforehand, and cleanup fails a test
 * that leaves some unused. Sentence answers live in a second file that has to change together with
 * the first.
 */
#include "base/messages.h"
#include "files/sidecar_paths.h"
#include "media_fixtures.h"
#include "no_windows.h"
#include "platform/utf16_text_file.h"
#include "playback/playback.h"
#include "ranges/range_list.h"
#include "sentences/sentence_import.h"
#include "test_world.h"

#include <QtTest>

#include <limits>

namespace {
const QString kSep = kFieldSeparator;
// The start of the message for a line that cannot be read. The rows append the field at which
// reading stopped: 1 for the name, 2 for the start, 3 for the end.
const QString kMalformed = QStringLiteral("ファイルが異常です");

// A line of a range file with its fields as they stand in the file.
QString Fields(const QString& name, const QString& start, const QString& end) {
    return name + kSep + start + kSep + end + u'\n';
}
// For well-formed times. Fields takes them as text instead, so that a row can put letters, spaces
// or a carriage return where a number belongs.
QString Line(const QString& name, qint64 start, qint64 end) {
    return Fields(name, QString::number(start), QString::number(end));
}

// Records as "name|start|end", so that a failed comparison shows them.
QStringList Described(const QList<rangelist>& records) {
    QStringList lines;
    for (const rangelist& record : records)
        lines.append(
            QStringLiteral("%1|%2|%3")
                .arg(record.name, QString::number(record.start), QString::number(record.end)));
    return lines;
}

QStringList Names(const QList<rangelist>& rows) {
    QStringList names;
    for (const rangelist& row : rows)
        names.append(row.name);
    return names;
}

// The named rows with their answers as "name|start|end|sentence", in display order.
QStringList WithAnswers(const RangeList& list) {
    QStringList lines;
    const QList<rangelist> rows = list.Rows();
    // Row 0 is the None pseudo-range, which has no record, so the loop starts at 1. SentenceAt
    // takes the display row and not the storage index, which is why the rows come from Rows and
    // not from Records.
    for (qsizetype row = 1; row < rows.size(); ++row)
        lines.append(QStringLiteral("%1|%2|%3|%4")
                         .arg(rows[row].name, QString::number(rows[row].start),
                              QString::number(rows[row].end), list.SentenceAt(row)));
    return lines;
}

// Joins caption and text, as in "err: ファイル作成失敗", so that one comparison checks both as well as the
// number and order of the messages.
QStringList Texts(const QList<MessageRequest>& messages) {
    QStringList texts;
    for (const MessageRequest& message : messages)
        texts.append(message.caption + QStringLiteral(": ") + message.text);
    return texts;
}

// The main view: records the range list indicator flags it is sent.
class IndicatorView : public QObject {
  public:
    // In order of arrival. The tests expect 1 when a range was stored through the name question
    // and 0 when the last range was deleted.
    QList<int> flags;

  protected:
    // The tests read the flags right after the call that causes them, without running an event
    // loop, so they rely on the message being delivered directly and not queued.
    bool event(QEvent* event) override {
        if (AppMessageEvent* message = AppMessageEvent::From(event);
            message && message->Message() == WM_APP_RANGE_INDICATOR) {
            flags.append(NumberOf(*message));
            return true;
        }
        return QObject::event(event);
    }
};

// What the list passed to the name question: the caption and the name it offers to start from.
struct AskedName {
    QString caption;
    QString text;
};

// The windows around the playback part, with the main view's play range.
class ViewStandIn : public NoWindows {
  public:
    // The value -1 means that ShowRange was not called. A range held within the medium cannot
    // start or end there, so a missing call fails the comparison.
    MediaTime shownStart = -1, shownEnd = -1;

    void ShowRange(MediaTime start, MediaTime end) override {
        shownStart = start;
        shownEnd = end;
    }
};
} // namespace

// What stands where the range file should be written; root cannot write through either.
enum class Obstacle { FolderAtTheFile, MediaPathThroughAFile };
Q_DECLARE_METATYPE(Obstacle)
// What the learner does to the ranges of a lesson with sentence answers.
enum class Change { Add, Retime, Rename, Delete, ImportReplace, ImportAddTwice, PausesAdd, Edit };
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(MessageAnswer)

class TestRangeList : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<RangeList> m_list;
    IndicatorView m_view;
    QList<std::optional<QString>> m_answers; // what the text entry dialog answers, in turn
    QList<AskedName> m_asked;

    // Only a path: no sound file is made there, because the list works from the paths derived from
    // it.
    QString Media() const { return m_world->Path(QStringLiteral("media/lesson 1.wav")); }
    QString RangeFile() const { return RangeFilePath(Media()); }
    QString AnswersFile() const { return SentenceAnswersPath(Media()); }
    // Two sentences with their answers, as an import leaves them.
    void LoadLesson() {
        WriteBytes(RangeFile(), Utf16WithBom(Line(QStringLiteral("001 Hi."), 10, 20) +
                                             Line(QStringLiteral("002 I see it."), 30, 40)));
        // A line here is start, tab, end, tab and sentence. The times repeat those of the range
        // file; the name of the range does not appear.
        WriteBytes(AnswersFile(), "10\t20\tHi.\n30\t40\tI see it.\n");
        QVERIFY(m_list->LoadRangeFile(RangeFile(), AnswersFile()));
        QCOMPARE(WithAnswers(*m_list),
                 (QStringList{"001 Hi.|10|20|Hi.", "002 I see it.|30|40|I see it."}));
        QVERIFY(m_world->TakeMessages().isEmpty());
    }
    // The list as both files hold it now.
    QStringList Reread() const {
        // A second list reads both files back, so the result shows what is on disk and not what
        // the list under test still remembers.
        RangeList reread;
        reread.LoadRangeFile(RangeFile(), AnswersFile());
        return WithAnswers(reread);
    }
    // Sentences made by an import or by pauses, added after the ranges there.
    void AddSentences(const QList<SubtitleCue>& cues) {
        // The numbers go on after the highest one in use, so the first sentence added to 001 and
        // 002 becomes 003. The last argument is false to add; true would replace the ranges there.
        QVERIFY(m_list->PutRanges(SentenceRangesOf(cues, NextSentenceNumber(m_list->Records())),
                                  false));
    }
    // A message about the range file names it on a line of its own.
    QString NamingTheFile(const QString& message) const {
        return message + QStringLiteral("\n\n[%1]").arg(RangeFile());
    }

    // Loads a range file holding `text`.
    void LoadText(const QString& text) {
        // For text that loads whole: a load that fails or shows a message is already an error
        // here.
        WriteBytes(RangeFile(), Utf16WithBom(text));
        QVERIFY(m_list->LoadRangeFile(RangeFile()));
        QVERIFY(m_world->TakeMessages().isEmpty());
    }
    // Sets the whole queue and drops what was left in it, so a call belongs right before the
    // operation that will ask.
    void Answer(std::initializer_list<std::optional<QString>> answers) { m_answers = answers; }
    // The first record named `name`; an id no record has when there is none.
    RangeId IdOf(const QString& name) const {
        // None means the pseudo-range here even when a hand-edited record has the same name, so
        // this helper cannot reach such a record.
        if (name == RangeList::NoneName()) return RangeList::kNoneId;
        return m_list->IdOfName(name).value_or(std::numeric_limits<RangeId>::max());
    }

  private slots:
    void init() {
        m_world = std::make_unique<TestWorld>();
        // Some tests start without a range file and let the list create it, which needs the folder
        // to be there.
        QDir().mkpath(FolderOf(Media()));
        m_list = std::make_unique<RangeList>();
        m_list->SetMainView(&m_view);
        m_list->SetNameQuestion([this](const QString& caption, const QString& text) {
            m_asked.append({caption, text});
            // An empty queue answers like a cancelled dialog. A question that the test did not
            // expect therefore changes nothing, but it is still recorded in m_asked.
            return m_answers.isEmpty() ? std::nullopt : m_answers.takeFirst();
        });
        // The view and both queues belong to the test object, which lives on from row to row, so
        // they are emptied here.
        m_view.flags.clear();
        m_answers.clear();
        m_asked.clear();
    }
    void cleanup() {
        // Only noted here and checked last: QVERIFY2 returns when it fails, and the list and the
        // world have to be gone by then. The list goes first, as its files lie in the world's
        // folder.
        const bool allAnswered = m_answers.isEmpty();
        m_list.reset();
        m_world.reset();
        QVERIFY2(allAnswered, "the dialog was shown fewer times than expected");
    }

    // An empty message means that the load has to succeed. With a message it fails, and the
    // records are those of the lines before the one that could not be read.
    void reading_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("message");
        const QString good = Line(QStringLiteral("first"), 10, 20);
        const QStringList first{"first|10|20"};
        const auto row = [](const char* name, const QString& text, const QStringList& records,
                            const QString& message = {}) {
            QTest::newRow(name) << Utf16WithBom(text) << records << message;
        };
        const QString digits25 = QStringLiteral("1234567890123456789012345");
        const qint64 largest = std::numeric_limits<qint64>::max();
        const qint64 smallest = std::numeric_limits<qint64>::min();

        row("two lines", good + Line(QStringLiteral("二"), -5, 7), {"first|10|20", "二|-5|7"});
        // The two bytes of the mark are cut off, and the rest must still be recognised as UTF-16.
        QTest::newRow("without byte order mark") << Utf16WithBom(good).mid(2) << first << QString();
        QTest::newRow("odd length drops the half unit")
            << Utf16WithBom(good) + 'x' << first << QString();
        // The text ends at the first NUL; what follows it is not read.
        row("text after a NUL", good + QChar(0) + good, first, kMalformed + u'1');
        // Nothing follows this NUL and the line before it is complete, so the load succeeds. In
        // the row above, text behind the NUL makes the same place an error in field 1.
        row("a NUL that ends the file", good + QChar(0), first);
        // The carriage return ends up in the end field, where reading the number stops at it:
        // "2\r" gives 2.
        row("CRLF lines", Fields("a", " 1", " 2\r") + Fields("b", " 3", " 4\r"),
            {"a|1|2", "b|3|4"});
        // All three fields of the last line have text, yet it is refused with 3, since only a line
        // feed completes the end field.
        row("last line without line feed keeps the lines before",
            good + QStringLiteral("b") + kSep + QStringLiteral("1") + kSep + QStringLiteral("2"),
            first, kMalformed + u'3');
        row("empty name", Line(QString(), 1, 2), {"|1|2"});
        // The longest name that is accepted. One character more, in the next row, stops the load
        // with 1.
        row("name of 127 characters", Line(QString(127, u'n'), 1, 2),
            {QString(127, u'n') + QStringLiteral("|1|2")});
        row("name of 128 characters is refused, not cut", good + Line(QString(128, u'n'), 1, 2),
            first, kMalformed + u'1');
        row("name of 256 characters", good + Line(QString(256, u'n'), 1, 2), first,
            kMalformed + u'1');
        // The good line behind the bad one is not read either: the load stops at the first bad
        // line and does not skip it.
        row("line without separator", good + QStringLiteral("just a name\n") + good, first,
            kMalformed + u'1');
        // A missing field never takes the value of the line before.
        row("line ends after the first separator", good + QStringLiteral("b") + kSep + u'\n' + good,
            first, kMalformed + u'2');
        row("start without a separator after it",
            good + QStringLiteral("b") + kSep + QStringLiteral("5\n"), first, kMalformed + u'2');
        row("empty start", good + QStringLiteral("b") + kSep + kSep + QStringLiteral("5\n"), first,
            kMalformed + u'2');
        row("line ends after the second separator",
            good + QStringLiteral("b") + kSep + QStringLiteral("5") + kSep + u'\n', first,
            kMalformed + u'3');
        // 62 zeros and a 7 make 63 characters, the most that a time may have. The next row adds
        // one zero and is refused, although the value would still be 7.
        row("start of 63 characters",
            QStringLiteral("a") + kSep + QString(62, u'0') + u'7' + kSep + QStringLiteral("8\n"),
            {"a|7|8"});
        row("start of 64 characters",
            good + QStringLiteral("a") + kSep + QString(63, u'0') + u'7' + kSep +
                QStringLiteral("8\n"),
            first, kMalformed + u'2');
        row("end of 64 characters",
            good + QStringLiteral("a") + kSep + QStringLiteral("7") + kSep + QString(63, u'0') +
                QStringLiteral("8\n"),
            first, kMalformed + u'3');
        row("white space and signs", Fields("a", "  \t-12", "+34"), {"a|-12|34"});
        row("digits stop at a letter or a space", Fields("a", " 12abc", "1 2"), {"a|12|1"});
        // A field without digits is not malformed; it reads as 0 and the load succeeds.
        row("no digits give 0", Fields("a", "abc", " "), {"a|0|0"});
        row("full-width digits are not digits", Fields("a", "１２", "-"), {"a|0|0"});
        row("the extremes of 64 bits",
            Fields("a", QString::number(smallest), QString::number(largest)),
            {QStringLiteral("a|%1|%2").arg(smallest).arg(largest)});
        // The digits stand for a number above 9223372036854775807, the largest that 64 bits hold.
        // The result has to stay at the limit on either side and must not wrap round.
        row("25 digits stop at the extremes", Fields("a", u'-' + digits25, digits25),
            {QStringLiteral("a|%1|%2").arg(smallest).arg(largest)});
        // The name ends at the first separator, so it is "a". The start field is then "b", which
        // has no digits and gives 0, and the end field is the 1, another separator and the 2,
        // where reading stops after the 1.
        row("a separator inside a name splits at the first one", Fields("a" + kSep + "b", "1", "2"),
            {"a|0|1"});
        row("duplicate names", good + good, {"first|10|20", "first|10|20"});
        row("a line named None", Line(QStringLiteral("None"), 1, 2) + good,
            {"None|1|2", "first|10|20"});
        // An empty file is a successful load without records, unlike a missing file, for which
        // LoadRangeFile returns false.
        QTest::newRow("zero bytes") << QByteArray() << QStringList() << QString();
        QTest::newRow("only the mark") << QByteArray("\xFF\xFE", 2) << QStringList() << QString();
    }
    void reading() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, records);
        QFETCH(QString, message);
        WriteBytes(RangeFile(), bytes);
        QCOMPARE(m_list->LoadRangeFile(RangeFile()), message.isEmpty());
        QCOMPARE(Described(m_list->Records()), records);
        const QList<MessageRequest> shown = m_world->TakeMessages();
        QCOMPARE(Texts(shown),
                 message.isEmpty() ? QStringList() : QStringList{"err: " + NamingTheFile(message)});
        // A load ends on None whether or not the whole file could be read. The row count below is
        // one above the records because None is a row and not a record.
        QCOMPARE(m_list->CurrentRange(), QStringLiteral("None"));
        QCOMPARE(m_list->Rows().size(), records.size() + 1);
        QCOMPARE(ReadBytes(RangeFile()), bytes); // reading never changes the file
    }

    void noRangeFileGivesOnlyNoneAndWritesNothing() {
        QSignalSpy changed(m_list.get(), &RangeList::Changed);
        // The result is false, yet the list is ready for use: it has its None row, sends Changed
        // once and shows no message, since a medium without ranges is an ordinary case.
        QVERIFY(!m_list->LoadRangeFile(RangeFile()));
        QCOMPARE(Names(m_list->Rows()), QStringList{"None"});
        QCOMPARE(m_list->CurrentRow(), 0);
        QVERIFY(m_world->TakeMessages().isEmpty());
        QVERIFY(!QFileInfo::exists(RangeFile()));
        QCOMPARE(changed.size(), 1);

        // Clearing goes further than loading a missing file: even None is gone, so the current row
        // becomes -1 and the current name is empty.
        m_list->ClearRangeList();
        QVERIFY(m_list->Rows().isEmpty());
        QVERIFY(m_list->CurrentRange().isEmpty());
        QCOMPARE(m_list->CurrentRow(), -1);
        QVERIFY(!QFileInfo::exists(RangeFile()));
    }

    void clearingLeavesTheFileAlone() {
        LoadText(Line(QStringLiteral("a"), 1, 2));
        const QByteArray before = ReadBytes(RangeFile());
        // Clearing only forgets what is in memory. Deleting the last range with DeleteRange, by
        // contrast, removes the file.
        m_list->ClearRangeList();
        QVERIFY(!m_list->IsLoaded());
        QVERIFY(m_list->Records().isEmpty());
        QCOMPARE(ReadBytes(RangeFile()), before);
    }

    void displayOrderIsByStartAndStableAmongEqualStarts() {
        LoadText(Line(QStringLiteral("c"), 30, 1) + Line(QStringLiteral("x"), 10, 99) +
                 Line(QStringLiteral("b"), 20, 2) + Line(QStringLiteral("y"), 10, 5) +
                 Line(QStringLiteral("None"), 50, 60) + Line(QStringLiteral("z"), 10, 0));
        // The stored record named None comes right after the pseudo-range although its start, 50,
        // is the largest. The others follow by start, and x, y and z, all at 10, keep their order
        // in the file.
        QCOMPARE(Names(m_list->Rows()), (QStringList{"None", "None", "x", "y", "z", "b", "c"}));
        QCOMPARE(m_list->CurrentRow(), 0); // the pseudo-range, not the hand-edited record

        m_list->SetCurrentRange(QStringLiteral("b"));
        QCOMPARE(m_list->CurrentRow(), 5);
        Answer({QStringLiteral("early")});
        // The new start of 5 is below the 10 of x, so the range lands in row 2, behind the two
        // rows named None.
        QVERIFY(m_list->AddRange(5, 6, RangeList::AddMode::Ask));
        QCOMPARE(Names(m_list->Rows()),
                 (QStringList{"None", "None", "early", "x", "y", "z", "b", "c"}));
        // The range just stored is the one highlighted, as it is the one that plays.
        QCOMPARE(m_list->CurrentRange(), QStringLiteral("early"));
        QCOMPARE(m_list->CurrentRow(), 2);

        // Storage order is the file's order; the new range comes last.
        QCOMPARE(Names(m_list->Records()), (QStringList{"c", "x", "b", "y", "None", "z", "early"}));
        // The row found is a display row: "early" is in row 2 here, although it is the last record
        // in storage.
        QCOMPARE(m_list->FindRow(QStringLiteral("EARLY"), Qt::CaseInsensitive), 2);
        QCOMPARE(m_list->FindRow(QStringLiteral("EARLY"), Qt::CaseSensitive), -1);
    }

    // Rows: "None" then the named ranges; Up is -1, Down +1. -1 expected: no step.
    void stepping_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("expected");
        QTest::newRow("Down from None to the first") << 0 << 1 << 4 << 1;
        QTest::newRow("Up from None stays") << 0 << -1 << 4 << -1;
        QTest::newRow("Down in the middle") << 1 << 1 << 4 << 2;
        QTest::newRow("Up in the middle") << 2 << -1 << 4 << 1;
        QTest::newRow("Down at the last stays") << 3 << 1 << 4 << -1;
        // A step up from row 1 would reach None, so there is no step. Named ranges can be entered
        // from None, but stepping does not lead back to it.
        QTest::newRow("Up at the first stays, not on None") << 1 << -1 << 4 << -1;
        QTest::newRow("a single range: Down stays") << 1 << 1 << 2 << -1;
        QTest::newRow("a single range: Up stays") << 1 << -1 << 2 << -1;
        QTest::newRow("only None: Down stays") << 0 << 1 << 1 << -1;
    }
    void stepping() {
        QFETCH(int, row);
        QFETCH(int, step);
        QFETCH(int, rowCount);
        QFETCH(int, expected);
        // The row count includes None, so with 4 rows the last one is 3. An empty result becomes
        // -1, which cannot be mistaken for a row.
        const std::optional<qsizetype> target = SteppedRow(row, step, rowCount);
        QCOMPARE(target.value_or(-1), qsizetype(expected));
    }

    void addingAsksWithTheDefaultName_data() {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<QString>("defaultName");
        // Ten million units make a second: 835,000,000 is 83.5 s and gives 01 : 23, and
        // 1,250,000,000 is 125 s and gives 02 : 05.
        QTest::newRow("83.5 s to 125 s")
            << 835'000'000LL << 1'250'000'000LL << QStringLiteral("01 : 23 - 02 : 05");
        // 599,999,999 is one unit short of 60 s and still shows 59 seconds.
        QTest::newRow("seconds are cut, not rounded")
            << 599'999'999LL << 600'000'000LL << QStringLiteral("00 : 59 - 01 : 00");
        // 72,610,000,000 is 7261 s, which makes 121 minutes and 1 second; there is no field for
        // hours.
        QTest::newRow("minutes are not limited to two digits")
            << 0LL << 72'610'000'000LL << QStringLiteral("00 : 00 - 121 : 01");
        // Joining ranges can produce a start of -1. The name then shows zero, without a sign,
        // while the record keeps the -1.
        QTest::newRow("one unit before the start of the file")
            << -1LL << 10LL << QStringLiteral("00 : 00 - 00 : 00");
    }
    void addingAsksWithTheDefaultName() {
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(QString, defaultName);
        // The result is not checked, as there is no file yet and the call returns false; it is
        // needed to give the list its None row.
        m_list->LoadRangeFile(RangeFile());
        m_list->SetCurrentRange(QStringLiteral("None"));
        Answer({QStringLiteral("文 1")});
        QVERIFY(m_list->AddRange(start, end, RangeList::AddMode::Ask));
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked[0].caption, QStringLiteral("表示名の指定"));
        QCOMPARE(m_asked[0].text, defaultName);
        QCOMPARE(Described(m_list->Records()),
                 QStringList{QStringLiteral("文 1|%1|%2").arg(start).arg(end)});
        QCOMPARE(m_list->CurrentRange(), QStringLiteral("文 1"));
        QCOMPARE(m_view.flags, QList<int>{1});
        QVERIFY(m_world->TakeMessages().isEmpty());

        // FF FE, then "%s●御●目●%lld●御●目●%lld\n" in UTF-16LE.
        QByteArray expected("\xFF\xFE", 2);
        const QString line = QStringLiteral("文 1") + kSep + QString::number(start) + kSep +
                             QString::number(end) + u'\n';
        // The bytes are made by hand, low byte first, and not with Utf16WithBom, so that the file
        // format is checked without help from the function that writes the other test files.
        for (const QChar c : line) {
            expected.append(static_cast<char>(c.unicode() & 0xFF));
            expected.append(static_cast<char>(c.unicode() >> 8));
        }
        QCOMPARE(ReadBytes(RangeFile()), expected);
    }

    void cancellingTheNameChangesNothing() {
        LoadText(Line(QStringLiteral("a"), 1, 2));
        const QByteArray before = ReadBytes(RangeFile());
        // No answer is queued, so the question counts as cancelled: AddRange returns false, sends
        // no flag and does not touch the file.
        QVERIFY(!m_list->AddRange(3, 4, RangeList::AddMode::Ask));
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(Described(m_list->Records()), QStringList{"a|1|2"});
        QVERIFY(m_view.flags.isEmpty());
        QCOMPARE(ReadBytes(RangeFile()), before);
    }

    void addingRefusesNoneAndAsksBeforeOverwriting() {
        LoadText(Line(QStringLiteral("a"), 1, 2) + Line(QStringLiteral("b"), 3, 4));
        m_world->SetAnswer(MessageAnswer::No);
        // Three rounds of one question: None is refused with an error, "a" exists and overwriting
        // it is answered with No, and "none" is accepted. After a refusal the question has to come
        // back, not give up.
        Answer({QStringLiteral("None"), QStringLiteral("a"), QStringLiteral("none")});
        QVERIFY(m_list->AddRange(50'000'000, 60'000'000, RangeList::AddMode::Ask));
        QCOMPARE(Texts(m_world->TakeMessages()),
                 (QStringList{"err: None を作成することはできません",
                              "既に同じ名前が存在します。: 上書きしますか？"}));
        // Shown again, each time with what was entered.
        QStringList texts;
        // The first text offered is the default made from the times; after that it is the name
        // just refused, so the learner can correct it.
        for (const AskedName& asked : std::as_const(m_asked))
            texts.append(asked.text);
        QCOMPARE(texts, (QStringList{"00 : 05 - 00 : 06", "None", "a"}));
        // The dialog itself refuses "none" in any case; what reaches the list is a distinct name.
        QCOMPARE(Described(m_list->Records()),
                 (QStringList{"a|1|2", "b|3|4", "none|50000000|60000000"}));
    }

    void overwritingKeepsTheStoragePlace() {
        LoadText(Line(QStringLiteral("a"), 1, 2) + Line(QStringLiteral("B"), 3, 4) +
                 Line(QStringLiteral("b"), 5, 6) + Line(QStringLiteral("c"), 7, 8));
        m_list->SetCurrentRange(QStringLiteral("b"));
        m_world->SetAnswer(MessageAnswer::Yes);
        Answer({QStringLiteral("b")});
        // The record stays third in storage but takes the times 0 and 100. With the smallest start
        // it moves to row 1 of the display, and the current row has to follow it there.
        QVERIFY(m_list->AddRange(0, 100, RangeList::AddMode::Ask));
        QCOMPARE(Texts(m_world->TakeMessages()),
                 QStringList{"既に同じ名前が存在します。: 上書きしますか？"});
        // Only the exact name changes; "B", which differs in case, stays as it was.
        const QStringList records{"a|1|2", "B|3|4", "b|0|100", "c|7|8"};
        QCOMPARE(Described(m_list->Records()), records);
        QCOMPARE(Names(m_list->Rows()), (QStringList{"None", "b", "a", "B", "c"}));
        QCOMPARE(m_list->CurrentRow(), 1);
        QCOMPARE(m_view.flags, QList<int>{1});
        QVERIFY(m_list->LoadRangeFile(RangeFile()));
        QCOMPARE(Described(m_list->Records()), records);
    }

    void joining_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<MessageAnswer>("answer");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("messages");
        const QString question = QStringLiteral("「通し」範囲名は既に存在しています: "
                                                "上書きしてもよろしいですか？");
        // The earliest start is 10, so the joined range starts at 9. Its end is that of the range
        // that starts last, "late" with 95, and not the largest end, which is the 200 of "long".
        QTest::newRow("from one before the first start to the end of the last to start")
            << Line(QStringLiteral("late"), 90, 95) + Line(QStringLiteral("long"), 10, 200) +
                   Line(QStringLiteral("mid"), 50, 60)
            << MessageAnswer::Yes
            << QStringList{"late|90|95", "long|10|200", "mid|50|60", "通し|9|95"} << QStringList();
        // The start is taken back by one without a limit at 0. Playing such a record moves the
        // start to 0, as the test of stored ranges further down shows.
        QTest::newRow("a first range at 0 gives a start of -1")
            << Line(QStringLiteral("a"), 0, 5) + Line(QStringLiteral("b"), 5, 9)
            << MessageAnswer::Yes << QStringList{"a|0|5", "b|5|9", "通し|-1|9"} << QStringList();
        // The old 通し counts towards the two ranges that are needed, but not towards the result: 20
        // gives a start of 19, where its own 0 would have given -1. The new record goes to the end
        // of the list.
        QTest::newRow("the old through range is replaced, built from the one left")
            << Line(QStringLiteral("通し"), 0, 100) + Line(QStringLiteral("a"), 20, 30)
            << MessageAnswer::Yes << QStringList{"a|20|30", "通し|19|30"} << QStringList{question};
        // With No the old record keeps its times and also its place between the other two.
        QTest::newRow("the old through range is kept on No")
            << Line(QStringLiteral("a"), 20, 30) + Line(QStringLiteral("通し"), 0, 100) +
                   Line(QStringLiteral("b"), 40, 50)
            << MessageAnswer::No << QStringList{"a|20|30", "通し|0|100", "b|40|50"}
            << QStringList{question};
        QTest::newRow("one range is not enough")
            << Line(QStringLiteral("a"), 20, 30) << MessageAnswer::Yes << QStringList{"a|20|30"}
            << QStringList{"Talvane: 再生範囲が２つ以上登録されている必要があります。"};
    }
    void joining() {
        QFETCH(QString, file);
        QFETCH(MessageAnswer, answer);
        QFETCH(QStringList, records);
        QFETCH(QStringList, messages);
        LoadText(file);
        m_list->SetCurrentRange(QStringLiteral("a"));
        // Read back and not assumed to be "a", because the first row has no range of that name.
        // Joining leaves the current range alone, whereas adding a range by name makes the new one
        // current.
        const QString current = m_list->CurrentRange();
        m_world->SetAnswer(answer);
        m_list->JoinRanges();
        QVERIFY(m_asked.isEmpty()); // the through range is never named by the learner
        QCOMPARE(Texts(m_world->TakeMessages()), messages);
        QCOMPARE(Described(m_list->Records()), records);
        QCOMPARE(m_list->CurrentRange(), current);
        // The second comparison is made after a reload, so the file has to agree with the list in
        // memory.
        m_list->LoadRangeFile(RangeFile());
        QCOMPARE(Described(m_list->Records()), records);
    }

    void renaming() {
        LoadText(Line(QStringLiteral("a"), 1, 2) + Line(QStringLiteral("b"), 3, 4) +
                 Line(QStringLiteral("None"), 5, 6));
        m_list->SetCurrentRange(QStringLiteral("a"));

        m_list->RenameRange(IdOf(QStringLiteral("None"))); // the pseudo-range and a hand-edited one
        // This id belongs to no record. The call has to do nothing: the single message below comes
        // from the call before it, and no name is asked for.
        m_list->RenameRange(IdOf(QStringLiteral("missing")));
        QCOMPARE(Texts(m_world->TakeMessages()),
                 QStringList{"Talvane: None は名前を変更することができません"});
        QVERIFY(m_asked.isEmpty());

        const QByteArray before = ReadBytes(RangeFile());
        Answer({QStringLiteral("a")});
        m_list->RenameRange(IdOf(QStringLiteral("a"))); // unchanged: nothing written
        QCOMPARE(ReadBytes(RangeFile()), before);

        // None and the name of another range are refused and asked again. "A" is accepted, since
        // names that differ only in case are different names.
        Answer({QStringLiteral("None"), QStringLiteral("b"), QStringLiteral("A")});
        m_list->RenameRange(IdOf(QStringLiteral("a")));
        QCOMPARE(Texts(m_world->TakeMessages()),
                 (QStringList{"err: None へ名前を変更することができません",
                              "err: 異なる再生範囲で同じ名前が存在します"}));
        QCOMPARE(m_asked.last().caption, QStringLiteral("表示名の変更"));
        // Entry 0 belongs to the rename that changed nothing; entry 1 is the first question of
        // this rename and offers the old name.
        QCOMPARE(m_asked[1].text, QStringLiteral("a"));
        QCOMPARE(Described(m_list->Records()), (QStringList{"A|1|2", "b|3|4", "None|5|6"}));
        QCOMPARE(m_list->CurrentRange(), QStringLiteral("A"));
        // Row 2 and not 1, because the stored record named None is displayed ahead of the ranges
        // sorted by start.
        QCOMPARE(m_list->CurrentRow(), 2);

        Answer({QStringLiteral("c")});
        m_list->RenameRange(IdOf(QStringLiteral("b"))); // not the current range
        QCOMPARE(m_list->CurrentRange(), QStringLiteral("A"));
        QVERIFY(m_list->LoadRangeFile(RangeFile()));
        QCOMPARE(Described(m_list->Records()), (QStringList{"A|1|2", "c|3|4", "None|5|6"}));
    }

    void deleting() {
        LoadText(Line(QStringLiteral("a"), 1, 2) + Line(QStringLiteral("b"), 3, 4) +
                 Line(QStringLiteral("a"), 5, 6));
        m_list->DeleteRange(IdOf(QStringLiteral("None")));
        QCOMPARE(Texts(m_world->TakeMessages()),
                 QStringList{"Talvane: None は削除することができません"});

        m_list->SetCurrentRange(QStringLiteral("b"));
        // Two records are named "a". Deletion goes by id, so only the record with 1 and 2
        // disappears and its namesake stays. The current range is still b, now in row 1.
        m_list->DeleteRange(IdOf(QStringLiteral("a"))); // the first in storage order
        QCOMPARE(Described(m_list->Records()), (QStringList{"b|3|4", "a|5|6"}));
        QCOMPARE(m_list->CurrentRange(), QStringLiteral("b"));
        QCOMPARE(m_list->CurrentRow(), 1);

        // The current range itself goes, so the list falls back to None and not to a neighbour.
        m_list->DeleteRange(IdOf(QStringLiteral("b")));
        QCOMPARE(m_list->CurrentRange(), QStringLiteral("None"));
        QCOMPARE(m_list->CurrentRow(), 0);
        QVERIFY(m_list->LoadRangeFile(RangeFile()));
        QCOMPARE(Described(m_list->Records()), QStringList{"a|5|6"});
        // No flag is sent while ranges remain; the 0 comes only with the deletion that empties the
        // list.
        QVERIFY(m_view.flags.isEmpty());

        m_list->DeleteRange(IdOf(QStringLiteral("a")));
        QCOMPARE(Names(m_list->Rows()), QStringList{"None"});
        QCOMPARE(m_view.flags, QList<int>{0});
        // The file of an emptied list is removed and not left behind without lines.
        QVERIFY(!QFileInfo::exists(RangeFile()));
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    void aPlaceThatCannotBeWrittenKeepsTheChanges_data() {
        QTest::addColumn<Obstacle>("obstacle");
        QTest::newRow("folder where the range file goes") << Obstacle::FolderAtTheFile;
        QTest::newRow("media path through a regular file") << Obstacle::MediaPathThroughAFile;
    }
    void aPlaceThatCannotBeWrittenKeepsTheChanges() {
        QFETCH(Obstacle, obstacle);
        QString path = RangeFile();
        if (obstacle == Obstacle::FolderAtTheFile) {
            QVERIFY(QDir().mkpath(path));
        } else {
            WriteBytes(m_world->Path(QStringLiteral("plain")), "x");
            path = RangeFilePath(m_world->Path(QStringLiteral("plain/lesson.wav")));
        }
        QVERIFY(!m_list->LoadRangeFile(path));
        // With the other obstacle the load counts as a missing file and shows nothing. A message
        // there would be left over and fail the comparison after the first range is added.
        if (obstacle == Obstacle::FolderAtTheFile) {
            QCOMPARE(Texts(m_world->TakeMessages()),
                     QStringList{"err: ファイル読み込み失敗\n\n[" + path + u']'});
        }
        QCOMPARE(Names(m_list->Rows()), QStringList{"None"});

        const QStringList failed{"err: ファイル作成失敗\n\n[" + path + u']'};
        Answer({QStringLiteral("a")});
        // AddRange returns true although the file could not be written: the result tells that the
        // range is in the list, and the message tells of the file.
        QVERIFY(m_list->AddRange(1, 2, RangeList::AddMode::Ask));
        QCOMPARE(Texts(m_world->TakeMessages()), failed);
        Answer({QStringLiteral("b")});
        m_list->AddRange(3, 4, RangeList::AddMode::Ask);
        Answer({QStringLiteral("c")});
        m_list->RenameRange(IdOf(QStringLiteral("b")));
        m_list->DeleteRange(IdOf(QStringLiteral("a")));
        // Adding b, renaming it and deleting a each try to write again, so each reports the
        // failure. None of the three changes is taken back, which leaves only c.
        QCOMPARE(Texts(m_world->TakeMessages()), failed + failed + failed);
        QCOMPARE(Described(m_list->Records()), QStringList{"c|3|4"});
        QCOMPARE(Names(m_list->Rows()), (QStringList{"None", "c"}));
        // One flag for each of the two ranges added; renaming and deleting send none while a range
        // remains.
        QCOMPARE(m_view.flags, (QList<int>{1, 1}));
        QCOMPARE(QFileInfo(path).isDir(), obstacle == Obstacle::FolderAtTheFile);
    }

    void aFileThatDidNotLoadWholeIsKeptBeforeItIsReplaced() {
        const QByteArray original =
            Utf16WithBom(Line(QStringLiteral("a"), 1, 2) + QStringLiteral("broken\n") +
                         Line(QStringLiteral("lost"), 3, 4));
        WriteBytes(RangeFile(), original);
        QVERIFY(!m_list->LoadRangeFile(RangeFile()));
        QCOMPARE(Texts(m_world->TakeMessages()),
                 QStringList{"err: " + NamingTheFile(kMalformed + u'1')});

        Answer({QStringLiteral("b")});
        m_list->AddRange(5, 6, RangeList::AddMode::Ask);
        // The new file holds only what was loaded and added, so the record "lost" behind the
        // broken line survives in this copy alone.
        QCOMPARE(ReadBytes(RangeFile() + QStringLiteral(".bak")), original);
        Answer({QStringLiteral("c")});
        m_list->AddRange(7, 8, RangeList::AddMode::Ask);
        // The copy of the learner's file is not replaced by the program's own.
        QCOMPARE(ReadBytes(RangeFile() + QStringLiteral(".bak")), original);
        QVERIFY(m_world->TakeMessages().isEmpty());
        QVERIFY(m_list->LoadRangeFile(RangeFile()));
        QCOMPARE(Described(m_list->Records()), (QStringList{"a|1|2", "b|5|6", "c|7|8"}));

        // Deleting every range of such a file still leaves the copy.
        m_list->ClearRangeList();
        WriteBytes(RangeFile(), original);
        m_list->LoadRangeFile(RangeFile());
        m_world->TakeMessages();
        // An existing copy is not replaced, so the one from the first half has to go before this
        // half can show that deleting makes a copy too.
        QFile::remove(RangeFile() + QStringLiteral(".bak"));
        m_list->DeleteRange(IdOf(QStringLiteral("a")));
        QVERIFY(!QFileInfo::exists(RangeFile()));
        QCOMPARE(ReadBytes(RangeFile() + QStringLiteral(".bak")), original);
    }

    void theAnswerFollowsItsRange_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("rows");
        const QString hi = QStringLiteral("001 Hi.|10|20|Hi.");
        const QString see = QStringLiteral("002 I see it.|30|40|I see it.");
        // The fourth field is the sentence answer. It is empty for a range that the learner added,
        // and no answer of a neighbour may slip into it.
        QTest::newRow("add") << Change::Add << QStringList{hi, see, "mine|50|60|"};
        // The times change but the name does not, so the answer stays with the range and is stored
        // under 32 and 45.
        QTest::newRow("overwrite with new times")
            << Change::Retime << QStringList{hi, "002 I see it.|32|45|I see it."};
        QTest::newRow("rename") << Change::Rename << QStringList{hi, "two|30|40|I see it."};
        QTest::newRow("delete") << Change::Delete << QStringList{hi};
        QTest::newRow("import, replacing")
            << Change::ImportReplace << QStringList{"001 New.|5|6|New."};
        // The same sentence added twice gives two ranges, 003 and 004, as the number keeps the
        // names apart. Both start at 70 and stay in the order in which they were added.
        QTest::newRow("import, added twice")
            << Change::ImportAddTwice
            << QStringList{hi, see, "003 New.|70|80|New.", "004 New.|70|80|New."};
        // A cue without text gives a name of the number alone and an empty answer.
        QTest::newRow("pauses without a transcript, added")
            << Change::PausesAdd << QStringList{hi, see, "003|90|95|"};
        // Only the answer changes; the name keeps the text that it got from the import.
        QTest::newRow("sentence answer edited")
            << Change::Edit << QStringList{"001 Hi.|10|20|Hello.", see};
    }
    void theAnswerFollowsItsRange() {
        QFETCH(Change, change);
        QFETCH(QStringList, rows);
        LoadLesson();
        const QString second = QStringLiteral("002 I see it.");
        switch (change) {
        case Change::Add:
            Answer({QStringLiteral("mine")});
            QVERIFY(m_list->AddRange(50, 60, RangeList::AddMode::Ask));
            break;
        case Change::Retime:
            Answer({second});
            m_world->SetAnswer(MessageAnswer::Yes);
            QVERIFY(m_list->AddRange(32, 45, RangeList::AddMode::Ask));
            // Taking the overwrite question here lets the check after the switch demand that
            // nothing else was shown.
            QCOMPARE(m_world->TakeMessages().size(), 1); // 上書きしますか？
            break;
        case Change::Rename:
            Answer({QStringLiteral("two")});
            m_list->RenameRange(IdOf(second));
            break;
        case Change::Delete:
            m_list->DeleteRange(IdOf(second));
            break;
        case Change::ImportReplace:
            // Numbering starts at 001 again because no first number is given and the old ranges
            // go. Both files are copied first, since replacing them would lose the learner's
            // ranges and answers.
            QVERIFY(m_list->PutRanges(SentenceRangesOf({{5, 6, QStringLiteral("New.")}}), true));
            QCOMPARE(ReadBytes(AnswersFile() + QStringLiteral(".bak")),
                     QByteArray("10\t20\tHi.\n30\t40\tI see it.\n"));
            QVERIFY(QFileInfo::exists(RangeFile() + QStringLiteral(".bak")));
            break;
        case Change::ImportAddTwice:
            AddSentences({{70, 80, QStringLiteral("New.")}});
            AddSentences({{70, 80, QStringLiteral("New.")}});
            break;
        case Change::PausesAdd:
            AddSentences({{90, 95, {}}});
            break;
        case Change::Edit:
            QVERIFY(m_list->SetSentence(IdOf(QStringLiteral("001 Hi.")), QStringLiteral("Hello.")));
            break;
        }
        QVERIFY(m_world->TakeMessages().isEmpty());
        QCOMPARE(WithAnswers(*m_list), rows);
        // Compared with the files as well as with memory, since the answer has to find its range
        // again after a reload.
        QCOMPARE(Reread(), rows);
    }

    // A folder where one of the two files must go: neither changes on disk,
    // the learner hears of it once, and the change waits in memory.
    void bothFilesChangeOrNeither_data() {
        QTest::addColumn<bool>("rangeFileBlocked");
        QTest::newRow("the range file cannot be written") << true;
        QTest::newRow("the answers cannot be written") << false;
    }
    void bothFilesChangeOrNeither() {
        QFETCH(bool, rangeFileBlocked);
        LoadLesson();
        const QString blocked = rangeFileBlocked ? RangeFile() : AnswersFile();
        const QString other = rangeFileBlocked ? AnswersFile() : RangeFile();
        const QByteArray otherBefore = ReadBytes(other);
        QVERIFY(QFile::remove(blocked));
        // The file inside makes this a folder that is not empty, so a file cannot simply be put in
        // its place.
        WriteBytes(blocked + QStringLiteral("/inside"), "x");

        Answer({QStringLiteral("002 I see it.")});
        m_world->SetAnswer(MessageAnswer::Yes);
        m_list->AddRange(32, 45, RangeList::AddMode::Ask);
        // Only the last message is compared, because the overwrite question comes before it.
        QCOMPARE(Texts(m_world->TakeMessages()).last(),
                 QStringLiteral("err: ファイル作成失敗\n\n[%1]").arg(blocked));
        QCOMPARE(ReadBytes(other), otherBefore);
        QVERIFY(QFileInfo(blocked).isDir());
        const QStringList changed{"001 Hi.|10|20|Hi.", "002 I see it.|32|45|I see it."};
        QCOMPARE(WithAnswers(*m_list), changed);

        // An import is all or nothing, in memory too; no backup is left behind.
        QVERIFY(!m_list->PutRanges(SentenceRangesOf({{5, 6, QStringLiteral("New.")}}), true));
        QCOMPARE(Texts(m_world->TakeMessages()).size(), 1);
        QCOMPARE(WithAnswers(*m_list), changed);
        QVERIFY(!QFileInfo::exists(other + QStringLiteral(".bak")));

        // Once the way is free, the next change writes both.
        QVERIFY(QDir(blocked).removeRecursively());
        // This call touches only an answer, yet the new times 32 and 45 that waited in memory have
        // to reach the disk with it.
        QVERIFY(m_list->SetSentence(IdOf(QStringLiteral("001 Hi.")), QStringLiteral("Hello.")));
        QCOMPARE(Reread(), (QStringList{"001 Hi.|10|20|Hello.", "002 I see it.|32|45|I see it."}));
    }

    void addedRangesNeverShareAName() {
        LoadText(Line(QStringLiteral("mine"), 1, 2) + Line(QStringLiteral("007 Seven."), 3, 4) +
                 Line(QStringLiteral("通し"), 0, 9));
        QCOMPARE(NextSentenceNumber(m_list->Records()), 8);
        // The last argument is false, so the five ranges are added to the three there. Names have
        // to differ from those stored and also from each other within the one call.
        QVERIFY(m_list->PutRanges({{{QStringLiteral("mine"), 5, 6}, {}},
                                   {{QStringLiteral("mine"), 7, 8}, {}},
                                   {{QStringLiteral("None"), 7, 8}, {}},
                                   {{QString(127, u'x'), 9, 9}, {}},
                                   {{QString(127, u'x'), 9, 9}, {}}},
                                  false));
        // "mine" is taken, so the two new ones get (2) and (3). None is taken by the pseudo-range.
        // The second long name is cut to 123 characters, so that with the four of " (2)" it keeps
        // to the limit of 127.
        QCOMPARE(Names(m_list->Records()),
                 (QStringList{"mine", "007 Seven.", "通し", "mine (2)", "mine (3)", "None (2)",
                              QString(127, u'x'), QString(123, u'x') + QStringLiteral(" (2)")}));
    }

    void nextSentenceNumber_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("next");
        QTest::newRow("none") << QStringList{} << 1;
        QTest::newRow("the highest, not the last")
            << QStringList{"010 Ten.", "002 Two.", "通し"} << 11;
        QTest::newRow("a number alone") << QStringList{"004"} << 5;
        // The digits must open the name and end there or at a break; "12abc" and "abc 99" both
        // fail this, so the numbering starts at 1.
        QTest::newRow("digits that run into a word are no number")
            << QStringList{"12abc", "abc 99"} << 1;
    }
    void nextSentenceNumber() {
        QFETCH(QStringList, names);
        QFETCH(int, next);
        QList<rangelist> ranges;
        for (const QString& name : names)
            ranges.append({name, 0, 1});
        QCOMPARE(NextSentenceNumber(ranges), next);
    }

    // A file saved by a text editor is kept before the program writes its own
    // form over it, each time, and an older copy is never replaced.
    void aBackupIsNeverReplaced() {
        const QString first = Line(QStringLiteral("a"), 1, 2);
        // UTF-8 bytes stand for a file saved by an editor. They load without an error, but the
        // list writes UTF-16, so the next change replaces the learner's form of the file.
        WriteBytes(RangeFile(), first.toUtf8());
        QVERIFY(m_list->LoadRangeFile(RangeFile()));
        Answer({QStringLiteral("b")});
        m_list->AddRange(3, 4, RangeList::AddMode::Ask);
        // The text that the learner edits by hand, again in UTF-8. It differs from the first one,
        // so that the two copies can be told apart.
        const QString second = first + Line(QStringLiteral("edited"), 5, 6);
        WriteBytes(RangeFile(), second.toUtf8());
        QVERIFY(m_list->LoadRangeFile(RangeFile()));
        Answer({QStringLiteral("c")});
        m_list->AddRange(7, 8, RangeList::AddMode::Ask);
        QCOMPARE(ReadBytes(RangeFile() + QStringLiteral(".bak")), first.toUtf8());
        // The first name for a copy is taken, so the next one gets a number. One copy is made for
        // each file loaded in another form, not for each write.
        QCOMPARE(ReadBytes(RangeFile() + QStringLiteral(".1.bak")), second.toUtf8());
        QVERIFY(!QFileInfo::exists(RangeFile() + QStringLiteral(".2.bak")));
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    // A hand-edited file may hold any 64-bit times; the play range made of a
    // record stays within the medium, so that no seek is asked for beyond it.
    void aStoredRangeIsPlayedWithinTheMedium_data() {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<qint64>("playedStart"); // -1 stands for the duration
        QTest::addColumn<qint64>("playedEnd");
        const qint64 largest = std::numeric_limits<qint64>::max();
        const qint64 smallest = std::numeric_limits<qint64>::min();
        // 1,000,000 and 5,000,000 are 0.1 s and 0.5 s, well within the tone, so both stay as they
        // are.
        QTest::newRow("inside") << qint64(1'000'000) << qint64(5'000'000) << qint64(1'000'000)
                                << qint64(5'000'000);
        // A unit is 100 ns, so this start is 9.3 times 10 to the 18th nanoseconds, above the 9.22
        // that 64 bits hold. Limiting has to come before such a conversion; both times then end at
        // the duration.
        QTest::newRow("beyond what nanoseconds hold")
            << qint64(93'000'000'000'000'000) << largest << qint64(-1) << qint64(-1);
        QTest::newRow("a through range before the start")
            << qint64(-1) << qint64(5'000'000) << qint64(0) << qint64(5'000'000);
        QTest::newRow("the extremes") << smallest << largest << qint64(0) << qint64(-1);
    }
    void aStoredRangeIsPlayedWithinTheMedium() {
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(qint64, playedStart);
        QFETCH(qint64, playedEnd);
        LoadText(Line(QStringLiteral("hand-edited"), start, end));
        const rangelist stored = m_list->Records().front();
        ViewStandIn view;
        // The view is declared before the playback that is built on it, so it is destroyed after
        // it.
        Playback playback(view, AudioOutput::Null);
        QVERIFY(playback.Player().OpenMedia(MakeToneWav(m_world->Home(), "tone.wav", 1.0)));
        const MediaTime duration = playback.Player().Duration();
        QVERIFY(duration > 0);

        playback.Controller().SetRange(stored.start, stored.end);
        const RangeController& range = playback.Controller();
        // The table cannot know the exact duration of the tone, so its -1 is replaced here by what
        // the opened player reports.
        QCOMPARE(range.RangeStart(), playedStart < 0 ? duration : playedStart);
        QCOMPARE(range.RangeEnd(), playedEnd < 0 ? duration : playedEnd);
        // The view has to be given the limited times and not the stored ones, or the display would
        // differ from what is played.
        QCOMPARE(view.shownStart, range.RangeStart());
        QCOMPARE(view.shownEnd, range.RangeEnd());
        QVERIFY(playback.Player().IsOpen());
    }

    void aLargeFile_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("records");
        QTest::addColumn<QString>("message");
        // Nearly the largest list file that is read: the last line stays below it.
        constexpr qsizetype kBytes = kLargestListFileBytes - 4096;
        QString lines;
        lines.reserve(kBytes / 2 + 64);
        qsizetype count = 0;
        // Descending starts, so that the display order has to be made.
        for (qint64 start = 900'000'000'000; lines.size() * 2 < kBytes; start -= 1000, ++count)
            lines += Line(QStringLiteral("r") + QString::number(count), start, start + 500);
        QTest::newRow("well-formed lines") << lines << count << QString();
        // A single line of this length has no end of a name in it, so it has to be refused with 1
        // and leave no record.
        QTest::newRow("one line without separator or line feed")
            << QString(kBytes / 2, u'x') << qsizetype(0) << kMalformed + u'1';
        // The unfinished line costs only itself: all complete lines before it stay loaded.
        QTest::newRow("a last line without line feed")
            << lines + QStringLiteral("r") + kSep + QStringLiteral("1") + kSep + u'2' << count
            << kMalformed + u'3';
    }
    void aLargeFile() {
        QFETCH(QString, text);
        QFETCH(qsizetype, records);
        QFETCH(QString, message);
        WriteBytes(RangeFile(), Utf16WithBom(text));
        text.clear();
        QCOMPARE(m_list->LoadRangeFile(RangeFile()), message.isEmpty());
        QCOMPARE(m_list->Records().size(), records);
        QCOMPARE(Texts(m_world->TakeMessages()),
                 message.isEmpty() ? QStringList() : QStringList{"err: " + NamingTheFile(message)});
        // The row without records has only None, so there is no row 1 to look at. Elsewhere the
        // display reverses the file: the last record comes first and r0 last.
        if (records > 0) {
            const QList<rangelist> rows = m_list->Rows();
            QCOMPARE(rows[1].name, QStringLiteral("r%1").arg(records - 1));
            QCOMPARE(rows.last().name, QStringLiteral("r0"));
        }
    }
};

QTEST_GUILESS_MAIN(TestRangeList)
#include "test_range_list.moc"
