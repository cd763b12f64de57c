/*
 * Checks the child view from outside: real mouse, key and focus events go in, and what comes out
 * is read from three places, namely the messages a recorder receives, the marker positions of the
 * bar, and single pixels of a grabbed picture. QtTest runs init and cleanup around every test and
 * data row, so each starts with a new window, view and recorder, while one dictation session is
 * shared by them. Tests that depend on a stored setting build their own session and view after
 * writing it. A few tests leave the view aside and drive the dictation canvas or the waveform
 * arithmetic directly. Pixel positions follow from the fixed view width, so a change of the bar's
 * layout moves many of the numbers here.
 */
#include "answers/dictation_session.h"
#include "paint_counter.h"
#include "platform/settings_store.h"
#include "test_world.h"
#include "view/child_view.h"
#include "view/dictation_canvas.h"
#include "view/effect_sounds.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

constexpr MediaTime kMinute = 60 * kMediaTimePerSecond;
constexpr int kWidth = 1000; // W = 920: a fraction f puts a marker at left 5 + 920 f
const QColor kWhite(255, 255, 255);
const QColor kGrey(180, 180, 180);

struct Sent {
    int message;
    double fraction;
};

// Stands in for the main frame: records every drag message with the fraction
// it pointed at while the message was being handled.
class FrameRecorder : public QObject {
  public:
    QList<Sent> sent;

  protected:
    // Events that are not application messages go on to QObject, so the recorder still behaves as
    // an ordinary receiver. Returning true marks a message as handled.
    bool event(QEvent* event) override {
        AppMessageEvent* message = AppMessageEvent::From(event);
        if (!message) return QObject::event(event);
        // Only these three messages carry a fraction; it is not asked of the others, which are
        // recorded with 0.0.
        const bool fraction = message->Message() == WM_APP_DRAG_PLAY_MARKER ||
                              message->Message() == WM_APP_DRAG_START_MARKER ||
                              message->Message() == WM_APP_DROP_END_MARKER;
        sent.append({message->Message(), fraction ? FractionOf(*message) : 0.0});
        return true;
    }
};

// True for white, black and the greys between, whose channels are nearly equal. A negated check
// therefore means that something coloured, such as a marker image, is drawn at the pixel. For
// (180, 180, 180) both differences are 0; for (200, 40, 40) the first is 160, so it is not
// greyish.
bool IsGreyish(QColor colour) {
    return qAbs(colour.red() - colour.green()) < 12 && qAbs(colour.green() - colour.blue()) < 12;
}

// Client y inside each marker's image band.
int BandY(DragMarker marker) {
    return marker == DragMarker::Start ? 60 : marker == DragMarker::End ? 140 : 110;
}

// A canvas in DejaVu Sans 20 pt bold, black on white, for a view of 600 x 400.
struct BoldCanvas {
    // The line height is measured last, once the font is set.
    BoldCanvas() {
        canvas.SetFont(font.family(), font.pointSize());
        canvas.SetColours(Qt::white, Qt::black);
        canvas.MeasureLineHeight(false);
    }
    // Kept equal to the font the canvas draws with, so that a test can work out from QFontMetricsF
    // where a letter must be.
    const QFont font{QStringLiteral("DejaVu Sans"), 20, QFont::Bold};
    const QSize client{600, 400};
    DictationCanvas canvas;
};

} // namespace

// Lets the test data table carry a DragMarker as a column type. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(DragMarker)

class TestChildView : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;
    // Lives as long as the test object, across all tests. A test that opens a medium in it has to
    // close it again, or the next one starts with that state.
    DictationSession m_session;
    std::unique_ptr<QWidget> m_window;
    // Not owned here: the layout makes the window the parent of both widgets, so they die with
    // m_window, and the two pointers are stale until the next init.
    CChildView* m_view = nullptr;
    QLineEdit* m_elsewhere = nullptr;
    std::unique_ptr<FrameRecorder> m_frame;

    // The view with an 80-minute medium open, range 0 to the end, position 0, focused.
    void OpenMedium() {
        m_view->OnMediaOpened(80 * kMinute, false, std::nullopt);
        m_view->UpdatePosition(0);
        m_view->setFocus();
        QTRY_VERIFY(m_view->hasFocus());
    }
    QImage Picture() { return m_view->grab().toImage(); }
    // MarkerLeft counts from the bar's own left edge, which is at client x 20, and the centre of
    // an image is 15 pixels further in. At position 0 this gives 5 + 35 = 40, the start of the
    // line; at the end 925 + 35 = 960.
    int MarkerCentreX(DragMarker marker) { return m_view->Bar().MarkerLeft(marker) + 35; }

  private slots:
    void init() {
        m_world = std::make_unique<TestWorld>();
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new CChildView(m_session);
        m_elsewhere = new QLineEdit;
        layout->addWidget(m_view);
        layout->addWidget(m_elsewhere);
        m_view->setFixedSize(kWidth, 400);
        m_frame = std::make_unique<FrameRecorder>();
        m_view->SetFrameReceiver(m_frame.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->activateWindow();
        // Keyboard focus is only given inside the active window, so without this wait the focus
        // checks of the tests could fail at random.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    // The window goes first because its view holds a plain pointer to the recorder. The world is
    // taken down last, after everything that was built inside it.
    void cleanup() {
        m_window.reset();
        m_frame.reset();
        m_world.reset();
    }

    void viewTakesFocusWithoutAnInputMethod() {
        QCOMPARE(m_view->focusPolicy(), Qt::StrongFocus);
        QVERIFY(!m_view->testAttribute(Qt::WA_InputMethodEnabled));
    }

    void pressBeforeAnyMediumOnlyFocuses() {
        m_elsewhere->setFocus();
        QTRY_VERIFY(m_elsewhere->hasFocus());
        // This point would lie on the play marker's image if a medium were open at position 0, so
        // the press shows that the marker cannot be grabbed while it is hidden.
        QTest::mousePress(m_view, Qt::LeftButton, {}, QPoint(30, 110));
        QTest::mouseMove(m_view, QPoint(400, 110));
        QTest::mouseRelease(m_view, Qt::LeftButton, {}, QPoint(400, 110));
        QVERIFY(m_view->hasFocus());
        QCOMPARE(m_view->IsDragging(), DragMarker::None);
        QVERIFY(m_frame->sent.isEmpty());
        // The bar is the line alone: nothing at the play marker's resting place.
        const QImage picture = Picture();
        // Bar origin 20, line start 20 and 100 pixels along the line: client x 140.
        QCOMPARE(picture.pixelColor(20 + 20 + 100, 90), QColor(Qt::black));
        QCOMPARE(picture.pixelColor(40, 115), kWhite);
    }

    // A message of 0 means that none is expected in that phase. Play and start report while they
    // move and send nothing on release; end is silent until the release.
    void dragSendsTheMarkersMessages_data() {
        QTest::addColumn<DragMarker>("marker");
        QTest::addColumn<int>("moveMessage");
        QTest::addColumn<int>("releaseMessage");
        QTest::newRow("play: every move") << DragMarker::Play << int(WM_APP_DRAG_PLAY_MARKER) << 0;
        QTest::newRow("start: every move")
            << DragMarker::Start << int(WM_APP_DRAG_START_MARKER) << 0;
        QTest::newRow("end: once, on release")
            << DragMarker::End << 0 << int(WM_APP_DROP_END_MARKER);
    }
    void dragSendsTheMarkersMessages() {
        QFETCH(DragMarker, marker);
        QFETCH(int, moveMessage);
        QFETCH(int, releaseMessage);
        OpenMedium();
        // With the play marker in the middle, dragging the start marker has to pull it along,
        // which is checked below.
        m_view->UpdatePosition(40 * kMinute); // play left 465
        const int y = BandY(marker);
        // Grab each marker 5 pixels right of its image's left edge.
        const int press = m_view->Bar().MarkerLeft(marker) + 25;
        QTest::mousePress(m_view, Qt::LeftButton, {}, QPoint(press, y));
        QCOMPARE(m_view->IsDragging(), marker);
        QCOMPARE(m_view->cursor().shape(), Qt::BitmapCursor);

        // x - 5 - 24 = 230 is a quarter of the bar; 2000 is past its end.
        QTest::mouseMove(m_view, QPoint(259, y));
        QCOMPARE(m_view->Bar().MarkerLeft(marker), 234);
        // The play marker cannot stay before the start of the range, or rather to the left or
        // right of it, during this drag: it jumps from 465 to the start marker's place.
        if (marker == DragMarker::Start) QCOMPARE(m_view->Bar().MarkerLeft(DragMarker::Play), 234);
        QTest::mouseMove(m_view, QPoint(2000, y));
        QCOMPARE(m_view->Bar().MarkerLeft(marker), 925);
        // The readout keeps going, the dragged marker stays with the mouse.
        m_view->UpdatePosition(41 * kMinute);
        QCOMPARE(m_view->Bar().MarkerLeft(marker), 925);
        // 489 - 5 - 20 = 464, and (464 - 4) / 920 = 0.5: the fraction the end marker reports.
        QTest::mouseRelease(m_view, Qt::LeftButton, {}, QPoint(489, y));

        QList<Sent> expected;
        if (moveMessage) expected = {{moveMessage, 0.25}, {moveMessage, 1.0}};
        if (releaseMessage) expected = {{releaseMessage, 0.5}};
        QCOMPARE(m_frame->sent.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(m_frame->sent[i].message, expected[i].message);
            QCOMPARE(m_frame->sent[i].fraction, expected[i].fraction);
        }
        QCOMPARE(m_view->IsDragging(), DragMarker::None);
        QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);
    }

    void focusLossCancelsADragSilently() {
        OpenMedium();
        // Grabbed at its centre, 15 pixels into the image, so moving to x 300 gives a left edge of
        // 300 - 15 - 20 = 265.
        QTest::mousePress(m_view, Qt::LeftButton, {}, QPoint(MarkerCentreX(DragMarker::End), 140));
        QCOMPARE(m_view->IsDragging(), DragMarker::End);
        QTest::mouseMove(m_view, QPoint(300, 140));
        QCOMPARE(m_view->Bar().MarkerLeft(DragMarker::End), 265);

        m_elsewhere->setFocus();
        QTRY_VERIFY(!m_view->hasFocus());
        QCOMPARE(m_view->IsDragging(), DragMarker::None);
        QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);
        // Later moves and the release belong to no drag.
        QTest::mouseMove(m_view, QPoint(500, 140));
        QTest::mouseRelease(m_view, Qt::LeftButton, {}, QPoint(500, 140));
        QVERIFY(m_frame->sent.isEmpty());

        // The end marker is back at the unchanged range end, drawn there.
        const QImage picture = Picture();
        QCOMPARE(m_view->Bar().MarkerLeft(DragMarker::End), 925);
        QVERIFY(!IsGreyish(picture.pixelColor(960, 145)));
        // x 300 was the centre of the dragged image. It shows the grey background now, because the
        // view has lost the focus.
        QCOMPARE(picture.pixelColor(300, 145), kGrey);
    }

    void mediaClosedEndsADragAndEmptiesTheBar() {
        OpenMedium();
        QTest::mousePress(m_view, Qt::LeftButton, {}, QPoint(MarkerCentreX(DragMarker::Play), 110));
        QCOMPARE(m_view->IsDragging(), DragMarker::Play);
        m_view->OnMediaClosed();
        QCOMPARE(m_view->IsDragging(), DragMarker::None);
        QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseMove(m_view, QPoint(500, 110));
        QTest::mouseRelease(m_view, Qt::LeftButton, {}, QPoint(500, 110));
        QVERIFY(m_frame->sent.isEmpty());

        const QImage picture = Picture();
        QCOMPARE(picture.pixelColor(40, 115), kWhite);  // no play marker
        QCOMPARE(picture.pixelColor(960, 145), kWhite); // no end marker
        // The view still has the focus, so an empty readout is plain white.
        for (int x = 90; x < 230; ++x) {                // an empty readout
            for (int y = 20; y < 40; ++y)
                QCOMPARE(picture.pixelColor(x, y), kWhite);
        }
    }

    void rangeShowsAtTheNextBarRedraw() {
        OpenMedium();
        m_view->SetRange(20 * kMinute, 60 * kMinute);
        // SetRange is followed by a position update because that is what redraws the bar. Of 80
        // minutes, 20 is 0.25, 60 is 0.75 and 30 is 0.375, so the left edges are 5 + 230, 5 + 690
        // and 5 + 345.
        m_view->UpdatePosition(30 * kMinute);
        QCOMPARE(m_view->Bar().MarkerLeft(DragMarker::Start), 235);
        QCOMPARE(m_view->Bar().MarkerLeft(DragMarker::End), 695);
        QCOMPARE(m_view->Bar().MarkerLeft(DragMarker::Play), 350);
        const QImage picture = Picture();
        QCOMPARE(picture.pixelColor(255, 90), QColor(Qt::black)); // start tick on the line
        QVERIFY(!IsGreyish(picture.pixelColor(270, 65)));         // start image
        QVERIFY(!IsGreyish(picture.pixelColor(730, 145)));        // end image
        QVERIFY(!IsGreyish(picture.pixelColor(385, 115)));        // play image
    }

    void rangeIndicatorFollowsTheMessage() {
        OpenMedium();
        const QPoint disc(64, 17); // inside the disc, above its letter
        QVERIFY(IsGreyish(Picture().pixelColor(disc)));
        // The message is handled before the call returns, so the state can be checked at once
        // without running the event loop.
        QCOMPARE(SendAppMessage(m_view, WM_APP_RANGE_INDICATOR, 1), 0);
        QVERIFY(m_view->HasRangeListIndicator());
        QVERIFY(!IsGreyish(Picture().pixelColor(disc)));
        SendAppMessage(m_view, WM_APP_RANGE_INDICATOR, 0);
        QVERIFY(!m_view->HasRangeListIndicator());
        QVERIFY(IsGreyish(Picture().pixelColor(disc)));
    }

    void arrowKeysSkipAndStepThroughTheRanges() {
        FrameRecorder rangeList;
        m_view->SetRangeListReceiver(&rangeList);
        OpenMedium();
        for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
            QTest::keyClick(m_view, key);
        }
        // Only left and right reach the frame. Up and down go to the range list's receiver, and
        // only while the range indicator is on.
        QCOMPARE(m_frame->sent.size(), 2);
        QCOMPARE(m_frame->sent[0].message, WM_APP_SKIP_BACK);
        QCOMPARE(m_frame->sent[1].message, WM_APP_SKIP_FORWARD);
        // Without named ranges the play range stays as the learner set it.
        QVERIFY(rangeList.sent.isEmpty());

        SendAppMessage(m_view, WM_APP_RANGE_INDICATOR, 1);
        for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down})
            QTest::keyClick(m_view, key);
        QCOMPARE(rangeList.sent.size(), 2);
        QCOMPARE(rangeList.sent[0].message, WM_APP_PREVIOUS_RANGE);
        QCOMPARE(rangeList.sent[1].message, WM_APP_NEXT_RANGE);
        // The recorder is a local object, while the view lives on until cleanup, so the view must
        // let go of it here.
        m_view->SetRangeListReceiver(nullptr);
    }

    void aTickThatChangesNoPixelPaintsNothing() {
        OpenMedium();
        m_view->UpdatePosition(kMinute);
        // Delivers the paint still due from the previous update, so that the counter sees only
        // what the next one causes.
        QCoreApplication::processEvents();
        PaintCounter paints(m_view);
        m_view->UpdatePosition(kMinute + 1000); // the same second, the same pixel of the bar
        QCoreApplication::processEvents();
        QCOMPARE(paints.count, 0);
        // One pixel of the bar is 4800 s / 920, about 5.2 s, so half a minute moves the marker by
        // five or six pixels.
        m_view->UpdatePosition(kMinute + kMinute / 2); // a new readout and a new marker place
        QTRY_VERIFY(paints.count > 0);
        QCOMPARE(m_view->Bar().TimeText(), QStringView(u"01 : 30 / 80 : 00"));
    }

    void indicatorsFollowTheOpenedMedium() {
        m_view->OnMediaOpened(kMinute, true, QStringLiteral("It's 5 o'clock."));
        QImage picture = Picture();
        QVERIFY(!IsGreyish(picture.pixelColor(36, 17)));
        QVERIFY(!IsGreyish(picture.pixelColor(64, 17)));
        m_view->OnMediaClosed();
        picture = Picture();
        QVERIFY(IsGreyish(picture.pixelColor(36, 17)));
        QVERIFY(IsGreyish(picture.pixelColor(64, 17)));
    }

    void backgroundFollowsTheFocus() {
        OpenMedium();
        m_view->UpdatePosition(75 * kMinute + 5 * kMediaTimePerSecond);
        QCOMPARE(m_view->Bar().TimeText(), QStringView(u"75 : 05 / 80 : 00"));
        // Points clear of the indicators, the digits, the markers and the text: a corner, two
        // inside the bar's band, one in the readout's rectangle and one in the dictation area.
        const QList<QPoint> background = {{5, 5}, {500, 70}, {500, 160}, {228, 38}, {500, 300}};
        QImage picture = Picture();
        for (const QPoint& point : background)
            QCOMPARE(picture.pixelColor(point), kWhite);

        m_elsewhere->setFocus();
        QTRY_VERIFY(!m_view->hasFocus());
        picture = Picture();
        for (const QPoint& point : background)
            QCOMPARE(picture.pixelColor(point), kGrey);
        // The readout is still written, in the text colour.
        bool written = false;
        for (int x = 90; x < 230 && !written; ++x) {
            for (int y = 20; y < 40 && !written; ++y)
                written = picture.pixelColor(x, y).value() < 90;
        }
        QVERIFY(written);
    }

    void nothingIsDrawnOutsideTheBand_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lineFrom");
        QTest::addColumn<int>("lineTo");
        // The bar shows from client x 20 to Wc - 20 at most, the bitmap's 2400 pixels.
        QTest::newRow("narrow: fixed line, cut at Wc - 20") << 180 << 40 << 159;
        QTest::newRow("normal") << 1000 << 40 << 959;
        QTest::newRow("wider than the bitmap") << 3000 << 40 << 2399;
    }
    void nothingIsDrawnOutsideTheBand() {
        QFETCH(int, width);
        QFETCH(int, lineFrom);
        QFETCH(int, lineTo);
        m_view->setFixedSize(width, 400);
        QTRY_COMPARE(m_view->width(), width);
        OpenMedium();
        // Puts the play marker at the far right, where drawing past the band would show.
        m_view->UpdatePosition(80 * kMinute);
        const QImage picture = Picture();
        QCOMPARE(picture.pixelColor(lineFrom, 90), QColor(Qt::black));
        QCOMPARE(picture.pixelColor(lineTo, 90), QColor(Qt::black));
        QCOMPARE(picture.pixelColor(lineFrom - 1, 90), kWhite);
        // Everything but the indicators, the readout, the bar and the dictation
        // input (its caret mark) is background.
        const QRegion drawn =
            QRegion(PositionBar::kModelAnswerIndicator) + PositionBar::kRangeListIndicator +
            PositionBar::TimeRect() + QRect(20, 50, qMin(width - 40, 2400), 115) +
            QRect(DictationCanvas::kOrigin, DictationCanvas::ShownRect(m_view->size()).size());
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // The first stray pixel ends the test and is named in the message.
                if (drawn.contains(QPoint(x, y)) || picture.pixelColor(x, y) == kWhite) continue;
                QFAIL(qPrintable(QStringLiteral("drawn at %1, %2").arg(x).arg(y)));
            }
        }
    }

    // A letter that a hint gave is drawn apart from the typed ones: never in
    // the text colour, underlined in the colour halfway to the background.
    void hintedLettersLookApart() {
        BoldCanvas bold;
        const QFont& font = bold.font;
        DictationCanvas& canvas = bold.canvas;
        const QSize client = bold.client;
        // The set holds the places of hinted letters, so the second H is the hinted one.
        canvas.Redraw(QStringLiteral("HH"), {1}, DictationCanvas::Scrolling::Automatic, client,
                      true);
        const QRect shown = DictationCanvas::ShownRect(client);
        // The text starts 10 pixels into the canvas, so the second letter begins one advance after
        // that.
        const int split = 10 + qRound(QFontMetricsF(font).horizontalAdvance(u'H'));
        int typedBlack = 0;
        int hintedBlack = 0;
        int hintGrey = 0;
        for (int y = shown.top(); y <= shown.bottom(); ++y) {
            for (int x = shown.left(); x <= shown.right(); ++x) {
                const QColor colour = canvas.Buffer().pixelColor(x, y);
                // Only pure black counts. The softened edges of the letters are shades between and
                // are left out.
                if (colour == QColor(Qt::black)) ++(x < split ? typedBlack : hintedBlack);
                // Halfway between black and white is 255 / 2, rounded down to 127.
                if (x > split && colour == QColor(127, 127, 127)) ++hintGrey;
            }
        }
        QVERIFY(typedBlack > 0);
        QCOMPARE(hintedBlack, 0);
        QVERIFY(hintGrey > 0);
    }

    // A click finds the letter under it, on any line; beside or above the
    // text there is none.
    void aPointFindsTheLetterUnderIt() {
        BoldCanvas bold;
        const QFont& font = bold.font;
        DictationCanvas& canvas = bold.canvas;
        const QSize client = bold.client;
        canvas.Redraw(QStringLiteral("Hi there\nok"), {}, DictationCanvas::Scrolling::Automatic,
                      client, true);
        const QFontMetricsF metrics(font);
        const qreal line = canvas.LineHeight();
        // Aims at the middle of a letter: the text before it plus half its own width, and half a
        // line down from the top of its row.
        const auto at = [&](const QString& before, QChar letter, int row) {
            const qreal x =
                10 + metrics.horizontalAdvance(before) + metrics.horizontalAdvance(letter) / 2;
            const qreal y = canvas.ScrollOffset() + line * (row + 0.5);
            return canvas.PlaceAt(DictationCanvas::kOrigin + QPointF(x, y).toPoint(), client);
        };
        QCOMPARE(at(QStringLiteral("Hi "), u't', 0), std::optional<qsizetype>(3));
        // The line break takes a place of its own: "Hi there" fills 0 to 7, the break is 8, o is 9
        // and k is 10.
        QCOMPARE(at(QStringLiteral("o"), u'k', 1), std::optional<qsizetype>(10));
        QCOMPARE(at(QStringLiteral("Hi there!!"), u'x', 0), std::nullopt);
        QCOMPARE(canvas.PlaceAt(DictationCanvas::kOrigin - QPoint(0, 5), client), std::nullopt);
    }

    void typedKeysShowAndScrollByWholeLines() {
        OpenMedium();
        m_session.OnMediaOpened(m_world->Path(QStringLiteral("none.fofk")));
        QTest::keyClick(m_view, Qt::Key_H, Qt::ShiftModifier);
        QTest::keyClick(m_view, Qt::Key_I);
        QTest::keyClick(m_view, Qt::Key_Return);
        QCOMPARE(m_session.Typed(), QStringLiteral("Hi\n"));
        QTest::keyClick(m_view, Qt::Key_Backspace);
        QCOMPARE(m_session.Typed(), QStringLiteral("Hi"));
        // The line height is 0 until the view has measured it, and the divisions below need it.
        QTRY_VERIFY(m_view->Canvas().LineHeight() > 0);
        const qreal line = m_view->Canvas().LineHeight();
        QCOMPARE(m_view->Canvas().ScrollOffset(), 10.0);

        // Forty lines do not fit in 400 pixels: the text moves up by whole lines.
        m_session.PasteText(QString(40, u'\n'));
        const qreal scrolled = m_view->Canvas().ScrollOffset();
        QVERIFY(scrolled < 10);
        // 10 is the offset of unscrolled text, so the distance from it must be a whole number of
        // line heights.
        const qreal lines = (10 - scrolled) / line;
        QCOMPARE(lines, std::round(lines));
        // Page Up brings the text back down by one line, with Shift by a single pixel.
        QTest::keyClick(m_view, Qt::Key_PageUp);
        QCOMPARE(m_view->Canvas().ScrollOffset(), scrolled + line);
        QTest::keyClick(m_view, Qt::Key_PageUp, Qt::ShiftModifier);
        QCOMPARE(m_view->Canvas().ScrollOffset(), scrolled + line + 1);
        m_session.ClearInput();
        QCOMPARE(m_view->Canvas().ScrollOffset(), 10.0);
        QTest::keyClick(m_view, Qt::Key_PageUp); // never below the start
        QCOMPARE(m_view->Canvas().ScrollOffset(), 10.0);
        m_session.OnMediaClosed();
    }

    void pageKeysCanChangeTheFile() {
        // Written before the view is built. The view from init already exists, so the test uses
        // one of its own.
        WriteSetting(Setting::kPageMovesFile, 1);
        DictationSession session;
        CChildView view(session);
        view.SetFrameReceiver(m_frame.get());
        view.OnMediaOpened(kMinute, false, std::nullopt);
        QTest::keyClick(&view, Qt::Key_PageDown);
        QTest::keyClick(&view, Qt::Key_PageUp);
        QCOMPARE(m_frame->sent.size(), 2);
        QCOMPARE(m_frame->sent[0].message, WM_COMMAND_MESSAGE);
        // The keys went to the frame as commands, so the text has not scrolled.
        QCOMPARE(view.Canvas().ScrollOffset(), 10.0);
    }

    void aStoredEffectVolumeIsTakenAsItIs() {
        QTemporaryDir sounds;
        // The smallest int is written as a subtraction because 2147483648 does not fit an int, and
        // its negation would have a wider type than 70.
        for (const int stored : {70, -2147483647 - 1}) {
            WriteSetting(Setting::kEffectVolume, stored);
            DictationSession session;
            CChildView view(session);
            view.StartEffectSounds(sounds.path());
            // 50 - stored, unclamped; held only where it would overflow.
            QCOMPARE(view.Effects()->Attenuation(), stored == 70 ? -20 : 2147483647);
        }
    }

    // Half of an 80-minute medium analysed: loud, then quiet; the range in its
    // own colour; the rest pale until the pass reaches it.
    void theSoundIsDrawnBehindTheBar() {
        OpenMedium();
        Envelope envelope;
        const qsizetype half = 40 * kMinute / kEnvelopeBlock;
        for (qsizetype block = 0; block < half; ++block) {
            // The analysed half is split again: minutes 0 to 20 are loud, 20 to 40 quiet, and from
            // 40 on there are no blocks.
            const quint8 level = block < half / 2 ? LevelOfDecibels(-6) : LevelOfDecibels(-80);
            envelope.blocks.append({level, level});
        }
        m_view->SetRange(0, 10 * kMinute);
        m_view->SetEnvelope(envelope);
        const QImage picture = Picture();
        const int lineY = PositionBar::kBarOrigin.y() + PositionBar::kLineY;
        const int lineLeft = PositionBar::kBarOrigin.x() + PositionBar::kLineStart;
        const int width = m_view->Bar().BarWidth();
        const auto at = [&](double fraction, int above) {
            return picture.pixelColor(lineLeft + static_cast<int>(width * fraction), lineY - above);
        };
        // Minutes 4, 16, 32 and 60: inside the range, loud outside it, quiet, and not yet
        // analysed. All are read 15 pixels above the line, where the loud sound reaches and the
        // quiet one does not.
        const QColor range = at(0.05, 15), loud = at(0.2, 15), quiet = at(0.4, 15),
                     pale = at(0.75, 15);
        QVERIFY(range != loud);
        QCOMPARE(quiet, at(0.4, 60)); // the background: nothing drawn that high
        QVERIFY(loud != quiet);
        QVERIFY(pale != quiet && pale != loud);
        // Turned off, the bar is as it was.
        m_view->SetEnvelope({});
        QCOMPARE(Picture().pixelColor(lineLeft + width / 5, lineY - 15), quiet);
    }

    void eachColumnShowsTheLoudestBlockOfItsSpan() {
        Envelope envelope;
        for (int block = 0; block < 100; ++block)
            envelope.blocks.append({block == 57 ? LevelOfDecibels(0) : quint8(0), 0});
        // 100 blocks (1 s) over 10 columns: the loud block is in column 5.
        const QList<int> heights =
            WaveformPicture::ColumnHeights(envelope, kMediaTimePerSecond, 10);
        QCOMPARE(heights, (QList<int>{0, 0, 0, 0, 0, WaveformPicture::kHalfHeight, 0, 0, 0, 0}));
        // One second of blocks in a medium of two seconds reaches half of the 10 columns. Once the
        // envelope is complete, all columns count as reached, even if the blocks end earlier.
        QCOMPARE(WaveformPicture::ReachedColumns(envelope, 2 * kMediaTimePerSecond, 10), 5);
        envelope.complete = true;
        QCOMPARE(WaveformPicture::ReachedColumns(envelope, 2 * kMediaTimePerSecond, 10), 10);
    }
};

QTEST_MAIN(TestChildView)
#include "test_child_view.moc"
