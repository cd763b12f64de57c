#include "base/messages.h"
#include "ranges/play_range.h"
#include "test_world.h"
#include "widgets/coloured_list.h"

#include <QtTest>

namespace {

constexpr MediaTime kSecond = kMediaTimePerSecond;

// Stands in for the main frame: records the ranges it is asked to play and
// answers the play mode.
class FrameStandIn : public QObject {
  public:
    QList<RangeToSet> played;
    // Read when the pane asks, so a test can change it after the pane exists.
    int playMode = 1;

  protected:
    // The play mode goes back inside the event object itself. Any application message counts as
    // handled, even one that is neither recorded nor answered; other events take the normal
    // QObject path.
    bool event(QEvent* event) override {
        AppMessageEvent* message = AppMessageEvent::From(event);
        if (!message) return QObject::event(event);
        if (message->Message() == WM_APP_SET_RANGE) played.append(RangeToSetOf(*message));
        if (message->Message() == WM_APP_GET_PLAY_MODE) message->SetResult(playMode);
        return true;
    }
};

// join() puts a newline only between entries, so the extra one ends the last line.
QByteArray RangeFileBytes(const QStringList& lines) {
    return Utf16WithBom(lines.join(u'\n') + u'\n');
}

} // namespace

class TestPlayRange : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<FrameStandIn> m_frame;
    std::unique_ptr<CPlayRange> m_pane;

    QString Sep() const { return QStringLiteral("●御●目●"); }
    QString Line(const QString& name, MediaTime start, MediaTime end) const {
        return name + Sep() + QString::number(start) + Sep() + QString::number(end);
    }
    // A QVERIFY that fails in here marks the test as failed but returns only from Load; the
    // calling test carries on.
    void Load(const QStringList& lines) {
        const QString path = m_world->Path(QStringLiteral("track.prl"));
        WriteBytes(path, RangeFileBytes(lines));
        QVERIFY(m_pane->Ranges().LoadRangeFile(path));
    }
    QString TextAt(int row) const { return m_pane->List()->item(row, 0)->text(); }
    // Finds the highlight by its exact yellow background and stops at the first match, or gives
    // -1. When stepping down, a highlight left on an earlier row would be found first and fail the
    // comparison.
    int HighlightedRow() const {
        const ColouredList* list = m_pane->List();
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->item(row, 0)->background().color() == QColor(255, 255, 0)) return row;
        }
        return -1;
    }
    QString Highlighted() const {
        const int row = HighlightedRow();
        return row < 0 ? QString() : TextAt(row);
    }

  private slots:
    // The frame must exist before the pane is given its pointer. Waiting for exposure matters
    // because the tests click at item positions and send keys to the list.
    void init() {
        m_world = std::make_unique<TestWorld>();
        m_frame = std::make_unique<FrameStandIn>();
        m_pane = std::make_unique<CPlayRange>();
        m_pane->SetFrameReceiver(m_frame.get());
        m_pane->resize(200, 300);
        m_pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
    }
    // The pane goes first because it was given a raw pointer to the frame.
    void cleanup() {
        m_pane.reset();
        m_frame.reset();
        m_world.reset();
    }

    // Up and Down stop at the ends without playing anything again; "None"
    // is left to the mouse.
    void stepsStopAtTheEndsAndPlayEachRange() {
        // The file lists the later range first, yet Down must reach "first" before "second": rows
        // are ordered by start time, 1 s before 5 s.
        Load({Line(QStringLiteral("second"), 5 * kSecond, 7 * kSecond),
              Line(QStringLiteral("first"), kSecond, 3 * kSecond)});
        QCOMPARE(Highlighted(), QStringLiteral("None"));
        SendAppMessage(m_pane.get(), WM_APP_PREVIOUS_RANGE);
        QCOMPARE(Highlighted(), QStringLiteral("None"));
        QVERIFY(m_frame->played.isEmpty());
        for (const QString& name : {QStringLiteral("first"), QStringLiteral("second")}) {
            SendAppMessage(m_pane.get(), WM_APP_NEXT_RANGE);
            QCOMPARE(Highlighted(), name);
        }
        QCOMPARE(m_frame->played.last().start, std::optional<MediaTime>(5 * kSecond));
        QCOMPARE(m_frame->played.last().end, std::optional<MediaTime>(7 * kSecond));
        SendAppMessage(m_pane.get(), WM_APP_NEXT_RANGE); // the last stays
        QCOMPARE(Highlighted(), QStringLiteral("second"));
        // Two plays from the loop; the Down at the last row added none.
        QCOMPARE(m_frame->played.size(), 2);
        SendAppMessage(m_pane.get(), WM_APP_PREVIOUS_RANGE);
        SendAppMessage(m_pane.get(), WM_APP_PREVIOUS_RANGE); // the first stays
        QCOMPARE(Highlighted(), QStringLiteral("first"));
        // Only the first of the two Ups adds a play, making three.
        QCOMPARE(m_frame->played.size(), 3);

        // The mouse still reaches "None": a click, then the press that makes it double.
        const QPoint none = m_pane->List()->visualItemRect(m_pane->List()->item(0, 0)).center();
        QTest::mouseClick(m_pane->List()->viewport(), Qt::LeftButton, {}, none);
        QTest::mouseDClick(m_pane->List()->viewport(), Qt::LeftButton, {}, none);
        QCOMPARE(Highlighted(), QStringLiteral("None"));
        // Playing "None" sends a range with neither a start nor an end.
        QVERIFY(!m_frame->played.last().start && !m_frame->played.last().end);
    }

    // A range file written elsewhere may repeat a name: each row is its own
    // range, reached by Down in turn and highlighted alone.
    void downWalksEveryRowOfRepeatedNames() {
        Load({Line(QStringLiteral("001 Hi."), kSecond, 2 * kSecond),
              Line(QStringLiteral("002 Yes."), 3 * kSecond, 4 * kSecond),
              Line(QStringLiteral("001 Hi."), 5 * kSecond, 6 * kSecond),
              Line(QStringLiteral("001 Hi."), 7 * kSecond, 8 * kSecond)});
        // Row n starts at 2n - 1 seconds, so row 3 starts at 5 s. The start time tells apart rows
        // that share a name.
        for (int row = 1; row <= 4; ++row) {
            SendAppMessage(m_pane.get(), WM_APP_NEXT_RANGE);
            QCOMPARE(HighlightedRow(), row);
            QCOMPARE(m_pane->Ranges().CurrentRow(), row);
            QCOMPARE(m_frame->played.last().start,
                     std::optional<MediaTime>((2 * row - 1) * kSecond));
        }
        SendAppMessage(m_pane.get(), WM_APP_PREVIOUS_RANGE);
        QCOMPARE(HighlightedRow(), 3);
        QCOMPARE(m_frame->played.last().start, std::optional<MediaTime>(5 * kSecond));
        // Deleting the current row takes that row, not the first of its name.
        m_pane->Ranges().DeleteRange(m_pane->Ranges().CurrentId());
        // "None" counts as a row, so five rows become four. The 1 s range of the same name stays
        // at row 1, and the 7 s range moves up from row 4 to row 3.
        QCOMPARE(m_pane->Ranges().Rows().size(), 4);
        QCOMPARE(m_pane->Ranges().Rows().at(1).start, kSecond);
        QCOMPARE(m_pane->Ranges().Rows().at(3).start, 7 * kSecond);
    }

    void theHighlightFollowsTheCurrentRangeWhenRowsMove() {
        Load({Line(QStringLiteral("later"), 5 * kSecond, 7 * kSecond)});
        SendAppMessage(m_pane.get(), WM_APP_NEXT_RANGE);
        QCOMPARE(Highlighted(), QStringLiteral("later"));
        // The new range starts at 1 s, so it takes row 1 and pushes "later" to row 2; the
        // highlight has to move with its range instead of staying on the row number.
        QVERIFY(m_pane->Ranges().AddRange(kSecond, 2 * kSecond, RangeList::AddMode::Through));
        QCOMPARE(TextAt(1), QStringLiteral("通し"));
        QCOMPARE(Highlighted(), QStringLiteral("later"));

        // A range the learner stores is highlighted at once.
        m_pane->Ranges().SetNameQuestion(
            [](const QString&, const QString&) { return QStringLiteral("earlier"); });
        // Ask mode gets its name from the callback set above. A start of 0 sorts ahead of the
        // range at 1 s, hence row 1 again.
        QVERIFY(m_pane->Ranges().AddRange(0, kSecond, RangeList::AddMode::Ask));
        QCOMPARE(TextAt(1), QStringLiteral("earlier"));
        QCOMPARE(Highlighted(), QStringLiteral("earlier"));
    }

    void spaceActivatesTheSelectedRow() {
        Load({Line(QStringLiteral("one"), kSecond, 2 * kSecond)});
        m_pane->List()->selectRow(1);
        m_pane->List()->setFocus();
        QTest::keyClick(m_pane->List(), Qt::Key_Space);
        QCOMPARE(Highlighted(), QStringLiteral("one"));
        // One play in total: selecting the row requests nothing, only Space does.
        QCOMPARE(m_frame->played.size(), 1);
    }

    void theMenuIsRefusedInListOrder() {
        Load({Line(QStringLiteral("one"), kSecond, 2 * kSecond)});
        // Set before the menu key is pressed, since the refusal depends on the mode the frame
        // reports.
        m_frame->playMode = 2;
        m_pane->List()->selectRow(1);
        QTest::keyClick(m_pane->List(), Qt::Key_Menu);
        const auto shown = m_world->TakeMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("リスト順再生モード時は再生範囲を編集できません"));
        QCOMPARE(shown[0].caption, QString());
        QTest::keyClick(m_pane->List(), Qt::Key_Space); // activation still works
        QCOMPARE(Highlighted(), QStringLiteral("one"));
    }

    // Nothing is loaded, so no range is current. Each step reports one message and the order of
    // sending matters: shown[0] belongs to Up and shown[1] to Down, with different captions.
    void aStepWithoutACurrentRangeIsReported() {
        SendAppMessage(m_pane.get(), WM_APP_PREVIOUS_RANGE);
        SendAppMessage(m_pane.get(), WM_APP_NEXT_RANGE);
        const auto shown = m_world->TakeMessages();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].text, QStringLiteral("failed"));
        QCOMPARE(shown[0].caption, QStringLiteral("err"));
        QCOMPARE(shown[1].caption, QStringLiteral("failed"));
        QVERIFY(m_frame->played.isEmpty());
    }
};

// The pane is a widget, so the generated main has to create a QApplication. The moc include below
// is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestPlayRange)
#include "test_play_range.moc"
