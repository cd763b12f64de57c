/*
 * Checks a medium's practice record on its way to the screen: reading it from a file into an
 * overview, formatting its texts, filling the pane's table, lists and chart, and answering keys
 * and mouse. Small helpers build attempts, sentence standings and chart days from a few arguments,
 * all hung on one fixed morning so that nothing depends on the clock. The widget tests hand an
 * overview to a freshly shown pane and read back its cells, focus and signals. The layout tests
 * call LayOutRecordChart directly with a size and font metrics, and one goes on to compare its
 * result with painted pixels.
 */
#include "record/record_chart.h"
#include "record/record_overview.h"
#include "record/record_pane.h"
#include "record/record_store.h"
#include "test_world.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

namespace {

const QDateTime kMorning(QDate(2026, 3, 2), QTime(9, 0));

// The two media differ in path, number and bytes alike, so nothing here depends on which of the
// three tells them apart.
const MediumIdentity kLesson{QStringLiteral("/media/lesson.mp3"), 1234, QByteArray(20, 'x')};
const MediumIdentity kOtherLesson{QStringLiteral("/media/other.mp3"), 99, QByteArray(20, 'y')};

// The range follows from the length of the name: "weak" gives 4000 to 4500, "strong" 6000 to 6500,
// and an empty name 0 to 0. Names of equal length therefore share a range; choose different
// lengths where the ranges must differ. The attempt is marked finished.
Attempt AttemptAt(const MediumIdentity& medium, const QString& name, int letters, int misses,
                  QDateTime started) {
    Attempt attempt;
    attempt.started = started;
    attempt.medium = medium;
    attempt.rangeName = name;
    attempt.rangeStart = name.isEmpty() ? 0 : name.size() * 1000;
    attempt.rangeEnd = name.isEmpty() ? 0 : attempt.rangeStart + 500;
    attempt.letters = letters;
    attempt.misses = misses;
    attempt.finished = true;
    return attempt;
}

// Gives count equal misses, all at kMorning. Lists for different letters or words are joined with
// + to make up one attempt.
QList<Miss> Misses(int count, char16_t expected, char16_t typed, const QString& word) {
    return QList<Miss>(count, Miss{kMorning, expected, typed, word, 0});
}

// Uses the same rule from name to range as AttemptAt, so a standing and an attempt of the same
// name agree on their range.
SentenceStanding Standing(const QString& name, double last, double best, Trend trend, int attempts,
                          bool mastered = false) {
    // The model answer has no name and no range.
    const MediaTime start = name.isEmpty() ? 0 : name.size() * 1000;
    const MediaTime end = name.isEmpty() ? 0 : start + 500;
    return {name, start, end, attempts, last, best, trend, mastered};
}

// What the pane shows of three sentences, two words and two confusions.
RecordOverview SomeOverview() {
    RecordOverview overview;
    // The order matters: the pane's tests expect row 0, 1 and 2 to be these three as they stand.
    // Between them they cover a falling, a missing and a rising trend, a sentence without a name
    // and a mastered one.
    overview.sentences = {Standing(QStringLiteral("weak one"), 0.5, 0.8, Trend::Worse, 3),
                          Standing(QString(), 0.96, 0.96, Trend::None, 1),
                          Standing(QStringLiteral("good"), 1.0, 1.0, Trend::Better, 4, true)};
    overview.words = {{QStringLiteral("though"), 7}, {QStringLiteral("cat"), 2}};
    overview.confusions = {{u'l', u'r', 5}, {u' ', u'e', 1}};
    // One attempt today with 10 letters and 1 miss, so the chart has at least one day that isn't
    // empty.
    overview.days =
        DailyTotals({AttemptAt(kLesson, QStringLiteral("a"), 10, 1, kMorning)}, kMorning.date());
    return overview;
}

// Reads the text of each cell through its item, so every cell of the row must have one, even where
// it shows nothing, as the trend of a first attempt does. QTableWidget::item returns null for a
// cell without an item.
QStringList RowTexts(const QTableWidget* table, int row) {
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts.append(table->item(row, column)->text());
    return texts;
}

QStringList ListTexts(const QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

// 30 days up to kMorning: nothing on every third day, the others with more
// letters each day and accuracies and hints across their whole range and past it.
QList<DayTotals> ChartDays() {
    // Day 29 is kMorning's own date and day 0 lies 29 days before it. Days 0, 3, up to 27 hold
    // only their date; the other twenty have 40 * i letters, so 40 on day 1 and 1160 on day 29.
    // Accuracy runs through 0, 0.25, 0.5, 0.75 and 1, and day 4 has 150 hints to go past the top
    // of the scale.
    QList<DayTotals> days;
    for (int i = 0; i < 30; ++i) {
        const QDate day = kMorning.date().addDays(i - 29);
        if (i % 3 == 0) {
            days.append({day});
        } else {
            days.append({day, 40 * i, (i % 5) / 4.0, i == 4 ? 150.0 : i * 0.5});
        }
    }
    return days;
}

QList<QRectF> TextRects(const QList<RecordChartLayout::Text>& texts) {
    QList<QRectF> rects;
    for (const RecordChartLayout::Text& text : texts)
        rects.append(text.rect);
    return rects;
}

// Compares each pair once. QRectF::intersects is false for rectangles that merely share an edge,
// so texts may touch without counting as overlapping.
bool AnyOverlap(const QList<QRectF>& rects) {
    for (qsizetype i = 0; i < rects.size(); ++i) {
        for (qsizetype j = i + 1; j < rects.size(); ++j) {
            if (rects.at(i).intersects(rects.at(j))) return true;
        }
    }
    return false;
}

// As a learner does it: a click, then the second press that makes it double.
void DoubleClick(QTableWidget* table, int row, int column) {
    // visualItemRect gives viewport coordinates, which is why the mouse events go to the viewport
    // and not to the table itself.
    const QPoint place = table->visualItemRect(table->item(row, column)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, place);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, place);
}

// The square around a dot, so that a test can ask whether the whole dot fits and not only its
// centre.
QRectF DotRect(QPointF centre) {
    const double radius = RecordChartLayout::kDotRadius;
    return {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
}

} // namespace

// Each test function, and each row of a data-driven one, gets its own pane from init and loses it
// in cleanup. Selection, focus and rows therefore don't carry over from one to the next.
class TestRecordPane : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<CRecordPane> m_pane;

    QTableWidget* Table() const { return m_pane->Sentences(); }
    // Looks for a label with exactly this text that isn't hidden inside the pane. isVisibleTo asks
    // about visibility relative to the pane, so a label that exists but was hidden doesn't count.
    bool ShowsCaption(const QString& caption) const {
        const QList<QLabel*> labels = m_pane->findChildren<QLabel*>();
        return std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel* label) {
            return label->text() == caption && label->isVisibleTo(m_pane.get());
        });
    }
    // Both must hold: the notice is shown and the table is hidden. The notice standing above an
    // empty table isn't enough.
    bool ShowsNothingYet() const {
        return ShowsCaption(QStringLiteral("記録はまだありません。")) &&
               !Table()->isVisibleTo(m_pane.get());
    }

  private slots:
    void init() {
        m_pane = std::make_unique<CRecordPane>();
        m_pane->resize(240, 600);
        m_pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
        // Focus needs an active window: without this, hasFocus and QApplication::focusWidget in
        // the keyboard tests would not report the table or the lists.
        m_pane->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_pane.get()));
    }
    // Destroying the pane also ends the connections made from its signals, so a lambda connected
    // in one data row isn't called in the next.
    void cleanup() { m_pane.reset(); }

    // Two media in one record file: the overview holds the asked one's
    // sentences, weakest first, its words and confusions, and its days.
    void theOverviewReadsOneMediumFromTheRecord() {
        TestWorld world;
        const QString path = RecordFileIn(world.Home());
        {
            // The store lives in its own block: it is opened, filled, waited for and destroyed
            // before the reader below opens the same file.
            RecordStore store(path);
            QCOMPARE(store.Open(), RecordStore::Opening::Opened);
            // 20 letters without a miss two days before the asked date: accuracy 1.0, and a second
            // day with something in it.
            store.Add(AttemptAt(kLesson, QStringLiteral("strong"), 20, 0, kMorning.addDays(-2)),
                      {});
            // 6 letters and 4 misses make 6 / 10 = 0.6, the weakest of the three. The miss list
            // has 3 + 1 = 4 entries to match the count.
            store.Add(AttemptAt(kLesson, QStringLiteral("weak"), 6, 4, kMorning),
                      Misses(3, u'l', u'r', QStringLiteral("light")) +
                          Misses(1, u'θ', u's', QStringLiteral("think")));
            // The attempt without a name has 9 / 10 = 0.9, which places it between the other two.
            // Its l for r adds to the same confusion as the misses in "light".
            store.Add(AttemptAt(kLesson, QString(), 9, 1, kMorning.addSecs(60)),
                      Misses(1, u'l', u'r', QStringLiteral("lead")));
            // Words of its own, missed more often than any of the lesson's.
            QList<Miss> otherMisses;
            // Twelve words missed five times each give the 60 misses of the attempt below. That
            // attempt also shares the name "weak" and its range with the lesson's, so only the
            // medium keeps the two apart.
            for (int i = 0; i < 12; ++i)
                otherMisses += Misses(5, u'v', u'b', QStringLiteral("word%1").arg(i));
            store.Add(AttemptAt(kOtherLesson, QStringLiteral("weak"), 1, 60, kMorning),
                      otherMisses);
            // The file must hold all the attempts before it is read, so the test stops here if
            // they aren't written in time.
            QVERIFY(store.WaitUntilWritten(10000));
        }
        const RecordReader reader(path);
        const RecordOverview overview = ReadOverview(reader, kLesson, kMorning.date());
        QStringList names;
        for (const SentenceStanding& sentence : overview.sentences)
            names.append(sentence.rangeName);
        // Ascending by accuracy: 0.6, 0.9, 1.0. The empty name is the attempt without a range.
        QCOMPARE(names, (QStringList{QStringLiteral("weak"), QString(), QStringLiteral("strong")}));
        // Most missed first. "lead" and "think" tie at 1, and "lead" is expected first although
        // "think" was added before it.
        QCOMPARE(overview.words, (QList<WordMisses>{{QStringLiteral("light"), 3},
                                                    {QStringLiteral("lead"), 1},
                                                    {QStringLiteral("think"), 1}}));
        // Confusions are summed across words and attempts: 3 from "light" and 1 from "lead" make
        // 4.
        QCOMPARE(overview.confusions, (QList<Confusion>{{u'l', u'r', 4}, {u'θ', u's', 1}}));
        QCOMPARE(overview.days.size(), 30);
        // The last day is the asked date and joins both of its attempts: 6 + 9 = 15 letters, 5
        // misses, so 15 of 20 right.
        QCOMPARE(overview.days.last(), (DayTotals{kMorning.date(), 15, 15.0 / 20.0, 0}));
        // Index 29 is the asked date, so two days earlier is index 27.
        QCOMPARE(overview.days.at(27), (DayTotals{kMorning.date().addDays(-2), 20, 1.0, 0}));
        QVERIFY(!overview.IsEmpty());

        // Only ten of the other medium's twelve words.
        const RecordOverview other = ReadOverview(reader, kOtherLesson, kMorning.date());
        QCOMPARE(other.words.size(), 10);
        // All 12 * 5 = 60 misses count here, so the limit of ten words doesn't cut down the
        // confusions.
        QCOMPARE(other.confusions, (QList<Confusion>{{u'v', u'b', 60}}));

        // A medium never practised, and no record at all: nothing but empty days.
        for (const RecordOverview& none :
             {ReadOverview(reader, {QStringLiteral("/new.mp3"), 5, QByteArray(20, 'n')},
                           kMorning.date()),
              ReadOverview(RecordReader(world.Path(QStringLiteral("none.sqlite"))), kLesson,
                           kMorning.date())}) {
            // The overview counts as empty although it still carries 30 days, because those days
            // hold nothing but their dates. The same holds for a reader whose file doesn't exist.
            QVERIFY(none.IsEmpty());
            QVERIFY(none.words.isEmpty() && none.confusions.isEmpty());
            QCOMPARE(none.days.size(), 30);
            QCOMPARE(none.days.last(), DayTotals{kMorning.date()});
        }
    }

    // The formatting functions run while these rows are built; the test itself only compares the
    // finished strings.
    void textsAreFormattedForTheLists_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a whole percent") << PercentText(0.96) << "96%";
        // 0.29 * 100 comes out slightly below 29 in binary, so plain truncation would show 28%.
        // The next row rules out plain rounding, which would turn 0.999 into 100%. A change to
        // PercentText has to satisfy both.
        QTest::newRow("a percent a hair under in binary") << PercentText(0.29) << "29%";
        QTest::newRow("nearly faultless is not 100%") << PercentText(0.999) << "99%";
        QTest::newRow("faultless") << PercentText(1.0) << "100%";
        QTest::newRow("nothing right") << PercentText(0) << "0%";
        QTest::newRow("better") << TrendMark(Trend::Better) << "↑";
        QTest::newRow("the same") << TrendMark(Trend::Same) << "→";
        QTest::newRow("worse") << TrendMark(Trend::Worse) << "↓";
        QTest::newRow("a first attempt") << TrendMark(Trend::None) << "";
        QTest::newRow("a sentence")
            << SentenceText(Standing("Line 3", 0.5, 0.5, Trend::None, 1)) << "Line 3";
        QTest::newRow("a mastered sentence")
            << SentenceText(Standing("Line 3", 1, 1, Trend::Same, 2, true)) << "✓ Line 3";
        QTest::newRow("the model answer")
            << SentenceText(Standing("", 0.5, 0.5, Trend::None, 1)) << "模範解答";
        QTest::newRow("a word") << WordMissesText({QStringLiteral("though"), 12}) << "though  12";
        QTest::newRow("a confusion") << ConfusionText({u'l', u'r', 5}) << "l → r  5";
        // A blank would be invisible in the list, so a space and a line end are shown as signs.
        // The tab and the ideographic space below appear as their code points in four hex digits.
        QTest::newRow("a space typed") << ConfusionText({u'a', u' ', 2}) << "a → ␣  2";
        QTest::newRow("a line end and a space") << ConfusionText({u'\n', u' ', 1}) << "↵ → ␣  1";
        QTest::newRow("an ideographic space and a tab")
            << ConfusionText({u'\u3000', u'\t', 1}) << "U+3000 → U+0009  1";
        QTest::newRow("letters beyond ASCII") << ConfusionText({u'é', u'ü', 3}) << "é → ü  3";
    }
    void textsAreFormattedForTheLists() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void thePaneShowsWhatItIsGiven() {
        const RecordOverview overview = SomeOverview();
        m_pane->ShowOverview(overview);
        QVERIFY(!ShowsNothingYet());
        QStringList headers;
        for (int column = 0; column < Table()->columnCount(); ++column)
            headers.append(Table()->horizontalHeaderItem(column)->text());
        QCOMPARE(headers, (QStringList{"文", "最新", "最高", "傾向", "回数"}));
        QCOMPARE(Table()->rowCount(), 3);
        QCOMPARE(RowTexts(Table(), 0), (QStringList{"weak one", "50%", "80%", "↓", "3"}));
        QCOMPARE(RowTexts(Table(), 1), (QStringList{"模範解答", "96%", "96%", "", "1"}));
        QCOMPARE(RowTexts(Table(), 2), (QStringList{"✓ good", "100%", "100%", "↑", "4"}));
        QCOMPARE(ListTexts(m_pane->Words()), (QStringList{"though  7", "cat  2"}));
        QCOMPARE(ListTexts(m_pane->Confusions()), (QStringList{"l → r  5", "␣ → e  1"}));
        // The chart receives the days unchanged, empty ones included.
        QCOMPARE(m_pane->Chart()->Days(), overview.days);
        for (const char* caption : {"よく間違える語", "聞き違い", "日ごとの記録（30日）"})
            QVERIFY2(ShowsCaption(QString::fromUtf8(caption)), caption);

        // Nothing is edited in place, by double-click or by key.
        DoubleClick(Table(), 0, 0);
        // F2 is the usual edit key and X stands for typing into a cell. An open editor would be a
        // QLineEdit somewhere below the table, which the search then finds.
        Table()->setFocus();
        QTest::keyClick(Table(), Qt::Key_F2);
        QTest::keyClick(Table(), Qt::Key_X);
        QVERIFY(Table()->findChildren<QLineEdit*>().isEmpty());
        QCOMPARE(RowTexts(Table(), 0).first(), QStringLiteral("weak one"));
    }

    // At the width the pane asks for, a typical sentence's name shows whole,
    // also with enough rows for a scroll bar and the widest other columns.
    void aTypicalNameShowsWholeAtThePanesOwnWidth() {
        m_pane->resize(m_pane->sizeHint().width(), 600);
        RecordOverview overview = SomeOverview();
        overview.sentences.clear();
        // Forty rows are more than 600 pixels can show, which forces the scroll bar. 100% in both
        // columns and 120 attempts make the other columns wide. The typical name is the fourth
        // row, hence item(3, 0) below.
        for (int row = 1; row <= 40; ++row) {
            overview.sentences.append(
                Standing(row == 4 ? kTypicalSentenceName : QStringLiteral("%1 x").arg(row), 1.0,
                         1.0, Trend::Better, 120));
        }
        m_pane->ShowOverview(overview);
        // The scroll bar takes its width from the columns, so the measurements below mean
        // something only once it is there. QTRY_VERIFY keeps processing events until then.
        QTRY_VERIFY(Table()->verticalScrollBar()->isVisible());
        // What the cell keeps of its width for the text: less its grid line and margins.
        const int margins =
            2 * (Table()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Table()) + 1);
        const int room = Table()->columnWidth(0) - 1 - margins;
        QCOMPARE(Table()->item(3, 0)->text(), kTypicalSentenceName);
        // elidedText returns the text unchanged exactly when it fits, so equality means that no
        // part of the name is cut off.
        QCOMPARE(Table()->fontMetrics().elidedText(kTypicalSentenceName, Qt::ElideRight, room),
                 kTypicalSentenceName);
        // The name's column may not win its room by pushing the others out: each must end within
        // the viewport.
        for (int column = 1; column < Table()->columnCount(); ++column)
            QVERIFY(Table()->columnViewportPosition(column) + Table()->columnWidth(column) <=
                    Table()->viewport()->width());
    }

    // Nothing in the record: the words say so, in place of empty lists; the
    // lists come back with the next medium's record.
    void anEmptyOverviewSaysThereIsNothingYet() {
        // A new pane is in this state before it has been given any overview.
        QVERIFY(ShowsNothingYet());
        m_pane->ShowOverview(SomeOverview());
        RecordOverview nothing;
        // The 30 days are there but empty, the same state the reader gives for a medium without
        // attempts.
        nothing.days = DailyTotals({}, kMorning.date());
        m_pane->ShowOverview(nothing);
        QVERIFY(ShowsNothingYet());
        // Hiding the table isn't enough. The previous medium's rows, words and confusions must be
        // gone as well.
        QCOMPARE(Table()->rowCount(), 0);
        QCOMPARE(m_pane->Words()->count(), 0);
        QCOMPARE(m_pane->Confusions()->count(), 0);
        // Here even the list of days is empty, so the pane and its chart must also cope with no
        // days at all.
        m_pane->ShowOverview(RecordOverview{});
        QVERIFY(ShowsNothingYet());
        m_pane->ShowOverview(SomeOverview());
        QVERIFY(!ShowsNothingYet());
    }

    // For the keyboard rows the number is also how often Down is pressed. Row 0 thus checks that
    // the first sentence is current without any move.
    void aSentenceIsChosenByDoubleClickOrReturn_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("row");
        QTest::newRow("double-click") << "double-click" << 1;
        QTest::newRow("Return on the row moved to") << "Return" << 2;
        QTest::newRow("Enter of the keypad") << "Enter" << 1;
        QTest::newRow("Return on the first row") << "Return" << 0;
    }
    void aSentenceIsChosenByDoubleClickOrReturn() {
        QFETCH(QString, how);
        QFETCH(int, row);
        const RecordOverview overview = SomeOverview();
        m_pane->ShowOverview(overview);
        QList<SentenceStanding> chosen;
        connect(m_pane.get(), &CRecordPane::SentenceChosen, this,
                [&](const SentenceStanding& sentence) { chosen.append(sentence); });
        if (how == "double-click") {
            // Column 2 and not the name: a double-click on another cell of the row chooses the
            // sentence too.
            DoubleClick(Table(), row, 2);
        } else {
            // Focus is given to the pane, which has to pass it on to the table.
            m_pane->setFocus();
            QVERIFY(Table()->hasFocus());
            for (int down = 0; down < row; ++down)
                QTest::keyClick(Table(), Qt::Key_Down);
            // The keypad's Enter is a key of its own in Qt and comes with KeypadModifier, so
            // handling Key_Return alone would miss it.
            QTest::keyClick(Table(), how == "Return" ? Qt::Key_Return : Qt::Key_Enter,
                            how == "Return" ? Qt::NoModifier : Qt::KeypadModifier);
        }
        // Comparing whole lists checks that the signal came exactly once and carried the complete
        // standing, not just the name.
        QCOMPARE(chosen, QList<SentenceStanding>{overview.sentences.at(row)});
    }

    void tabMovesBetweenTheLists() {
        m_pane->ShowOverview(SomeOverview());
        m_pane->setFocus();
        QVERIFY(Table()->hasFocus());
        // Each key goes to whichever widget has the focus at that moment, as it would for a user.
        // The table must let Tab leave it instead of moving between its cells.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_pane->Words());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_pane->Confusions());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), Table());
    }

    // The pane reads again after every attempt: the sentence the learner is
    // on stays chosen wherever it moves to, and Return still chooses it.
    void theChosenSentenceStaysChosenWhenTheRowsChange() {
        RecordOverview overview = SomeOverview();
        m_pane->ShowOverview(overview);
        // Chooses "good" in row 2. The rotation turns weak one, model answer, good into model
        // answer, good, weak one, so the choice has to follow the sentence to row 1.
        Table()->setCurrentCell(2, 0);
        std::rotate(overview.sentences.begin(), overview.sentences.begin() + 1,
                    overview.sentences.end());
        m_pane->ShowOverview(overview);
        QCOMPARE(Table()->currentRow(), 1);
        // The old row must not stay selected beside the new one.
        QCOMPARE(Table()->selectionModel()->selectedRows().size(), 1);
        // The spy starts after both overviews were shown, so it counts only what Return causes.
        QSignalSpy chosen(m_pane.get(), &CRecordPane::SentenceChosen);
        m_pane->setFocus();
        QTest::keyClick(Table(), Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().value<SentenceStanding>().rangeName,
                 QStringLiteral("good"));

        // Gone from the record: the weakest is chosen.
        overview.sentences.removeAt(1);
        m_pane->ShowOverview(overview);
        QCOMPARE(Table()->currentRow(), 0);
    }

    void theChartKeepsEverythingInside_data() {
        QTest::addColumn<QSize>("size");
        // Whether the size leaves room for a plot, and for all its texts.
        QTest::addColumn<bool>("plot");
        QTest::addColumn<bool>("texts");
        QTest::newRow("a small pane") << QSize(200, 200) << true << true;
        QTest::newRow("a large pane") << QSize(1400, 600) << true << true;
        QTest::newRow("narrow and tall") << QSize(90, 400) << true << false;
        QTest::newRow("wide and low") << QSize(800, 40) << true << false;
        QTest::newRow("less than a day a pixel") << QSize(30, 120) << true << false;
        QTest::newRow("tiny") << QSize(12, 9) << false << false;
        QTest::newRow("nothing") << QSize(0, 0) << false << false;
    }
    void theChartKeepsEverythingInside() {
        QFETCH(QSize, size);
        QFETCH(bool, plot);
        QFETCH(bool, texts);
        const QList<DayTotals> days = ChartDays();
        RecordChart chart;
        // The layout depends only on the days, the size and the metrics, so the chart is never
        // shown here; it only supplies its font.
        const RecordChartLayout layout = LayOutRecordChart(days, size, QFontMetricsF(chart.font()));
        const QRectF inside(QPointF(0, 0), QSizeF(size));

        QList<QRectF> textRects = TextRects(layout.scale) + TextRects(layout.dayLabels);
        // Legend swatches count as texts here, so they too must stay clear of the labels, the
        // scale and the plot.
        for (const RecordChartLayout::LegendEntry& entry : layout.legend)
            textRects += {entry.swatch, entry.label.rect};
        QVERIFY(!AnyOverlap(textRects));
        for (const QRectF& rect : textRects) {
            QVERIFY2(inside.contains(rect), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                           .arg(rect.x())
                                                           .arg(rect.y())
                                                           .arg(rect.width())
                                                           .arg(rect.height())));
            QVERIFY(!rect.intersects(layout.plot));
        }
        if (texts) {
            QCOMPARE(layout.legend.size(), 3);
            QCOMPARE(layout.scale.size(), 2);
            QVERIFY(layout.dayLabels.size() > 1);
            QCOMPARE(layout.dayLabels.last().text, DayLabel(kMorning.date()));
        }
        QCOMPARE(!layout.plot.isEmpty(), plot);
        if (plot) QVERIFY(inside.contains(layout.plot));
        // Without a plot there is nothing to label, so all texts must be gone as well.
        if (!plot) QVERIFY(textRects.isEmpty());

        // There is one entry for each day at any size, even 0 by 0, so an index into the days is
        // also valid in the layout.
        QCOMPARE(layout.days.size(), days.size());
        const RecordChartLayout::DayMarks* before = nullptr;
        for (qsizetype i = 0; i < days.size(); ++i) {
            const RecordChartLayout::DayMarks& marks = layout.days.at(i);
            // A day without letters has no marks at all. That keeps it distinct from a day with
            // letters and accuracy 0, such as day 5, whose dot lies at the bottom.
            const bool shown = plot && days.at(i).letters > 0;
            QCOMPARE(marks.bar.has_value(), shown);
            QCOMPARE(marks.accuracy.has_value(), shown);
            QCOMPARE(marks.hints.has_value(), shown);
            if (!shown) continue;
            QVERIFY(layout.plot.contains(*marks.bar));
            QCOMPARE(marks.bar->bottom(), layout.plot.bottom());
            QVERIFY(inside.contains(DotRect(*marks.accuracy)));
            QVERIFY(inside.contains(DotRect(*marks.hints)));
            for (const QPointF& dot : {*marks.accuracy, *marks.hints})
                QVERIFY(dot.y() >= layout.plot.top() && dot.y() <= layout.plot.bottom());
            // Compares with the last day that was shown, skipping empty ones. At a width of 30
            // pixels there is a pixel or less for each day, so left edges rounded to whole pixels
            // could coincide and fail this strict order.
            if (before) {
                // Later days to the right; more letters, a taller bar.
                QVERIFY(marks.bar->left() > before->bar->left());
                QVERIFY(marks.bar->height() > before->bar->height());
            }
            before = &marks;
        }
    }

    // As a pane gets lower, the plot keeps its room: the texts give way one
    // after the other, the legend first, and never come back lower down.
    void theTextsGiveWayToThePlot() {
        const QList<DayTotals> days = ChartDays();
        const QFontMetricsF metrics(RecordChart().font());
        // The most there can be: 3 legend entries, 2 scale texts and a label for each of the 30
        // days. From here the count may only stay or fall as the height shrinks a pixel at a time.
        qsizetype textsAbove = 3 + 2 + 30;
        for (int height = 400; height >= 0; --height) {
            const RecordChartLayout layout = LayOutRecordChart(days, QSizeF(400, height), metrics);
            const qsizetype texts =
                layout.legend.size() + layout.scale.size() + layout.dayLabels.size();
            QVERIFY2(texts <= textsAbove, qPrintable(QString::number(height)));
            textsAbove = texts;
            // A legend implies scale and day labels, and a scale implies day labels. Together
            // these fix the order in which they go: legend, scale, day labels.
            if (!layout.legend.isEmpty()) {
                QVERIFY(!layout.scale.isEmpty() && !layout.dayLabels.isEmpty());
                // The legend must not be taller than the plot it explains, measured from the top
                // of its first label to the bottom of its last.
                QVERIFY(layout.plot.height() >= layout.legend.last().label.rect.bottom() -
                                                    layout.legend.first().label.rect.top());
            }
            if (!layout.scale.isEmpty()) QVERIFY(!layout.dayLabels.isEmpty());
        }
        QCOMPARE(textsAbove, 0);
    }

    // The scales: bars against the letters of the fullest day rounded up,
    // dots against 0 to 100; what is past 100 stays at the top.
    void theChartScalesBarsAndDots() {
        const QDate today = kMorning.date();
        // The fullest day has 300 letters, which puts the top of the scale at 500. The second day
        // is empty, and the last has accuracy 0 and hints far past 100.
        const QList<DayTotals> days = {{today.addDays(-3), 300, 1.0, 0},
                                       {today.addDays(-2)},
                                       {today.addDays(-1), 150, 0.5, 50},
                                       {today, 30, 0, 250}};
        RecordChart chart;
        const RecordChartLayout layout =
            LayOutRecordChart(days, QSize(400, 300), QFontMetricsF(chart.font()));
        const QRectF plot = layout.plot;
        const double r = RecordChartLayout::kDotRadius;
        QCOMPARE(QString(layout.scale.first().text).remove(u','), QStringLiteral("500字"));
        QCOMPARE(layout.scale.last().text, QStringLiteral("100"));
        // In a plot 250 high, for example, 300 letters would give a bar of 150 and 150 letters one
        // of 75.
        QCOMPARE(layout.days.at(0).bar->height(), plot.height() * 300 / 500);
        QCOMPARE(layout.days.at(2).bar->height(), plot.height() * 150 / 500);
        // Dots run from bottom - r for 0 to top + r for 100, so that a whole dot stays inside the
        // plot at both ends. 50 therefore falls on the centre, and 250 is held at the same height
        // as 100.
        QCOMPARE(layout.days.at(0).accuracy->y(), plot.top() + r);
        QCOMPARE(layout.days.at(0).hints->y(), plot.bottom() - r);
        QCOMPARE(layout.days.at(2).accuracy->y(), plot.center().y());
        QCOMPARE(layout.days.at(2).hints->y(), plot.center().y());
        QCOMPARE(layout.days.at(3).accuracy->y(), plot.bottom() - r);
        QCOMPARE(layout.days.at(3).hints->y(), plot.top() + r);

        // What is painted follows the layout: a bar where there is one; in
        // the empty day's place neither a bar nor a line to the days beside it.
        chart.resize(400, 300);
        chart.SetDays(days);
        const QImage picture = chart.grab().toImage();
        const QColor background = picture.pixelColor(picture.rect().center().x(), 1);
        // Three pixels above the foot of the 150-letter bar. That day's dots sit at half height,
        // so the colour found here is the bar's and not a dot's.
        const QPointF barFoot(layout.days.at(2).bar->center().x(),
                              layout.days.at(2).bar->bottom() - 3);
        QVERIFY(picture.pixelColor(barFoot.toPoint()) != background);
        // Four days share the width, so the empty day at index 1 has its middle at 1.5 slots. A
        // line joining the days on either side would have to cross this column.
        const int emptyDayX = qRound(plot.left() + plot.width() / days.size() * 1.5);
        // Leaves out a pixel or two at the top and bottom, so only the inside of the plot is
        // compared.
        for (int y = qCeil(plot.top()) + 2; y < qFloor(plot.bottom()) - 1; ++y)
            QCOMPARE(picture.pixelColor(emptyDayX, y), background);
    }
};

// Supplies a main with a QApplication, which the widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestRecordPane)
#include "test_record_pane.moc"
