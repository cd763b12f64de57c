#include "view/position_bar.h"

#include <QtTest>

namespace {

constexpr MediaTime kSecond = kMediaTimePerSecond;
constexpr MediaTime kMinute = 60 * kSecond;

// A bar of the given client width with a medium open, every marker at 0.
PositionBar OpenBar(int clientWidth, MediaTime duration = 80 * kMinute) {
    PositionBar bar;
    bar.SetClientWidth(clientWidth);
    bar.Open(duration);
    bar.SetRange(0, 0);
    bar.SetPosition(0);
    bar.PlaceMarkers();
    return bar;
}

// Client x of a marker's tick.
int TickClientX(const PositionBar& bar, DragMarker marker) {
    for (const PositionBar::MarkerDrawing& drawing : bar.Drawings()) {
        if (drawing.marker == marker) return drawing.tickX + PositionBar::kBarOrigin.x();
    }
    return -1;
}

// Client y inside each marker's image band.
int BandY(DragMarker marker) {
    switch (marker) {
    case DragMarker::Start:
        return 60;
    case DragMarker::End:
        return 140;
    case DragMarker::Play:
    case DragMarker::None:
        break;
    }
    return 110;
}

} // namespace

Q_DECLARE_METATYPE(DragMarker)

class TestPositionBar : public QObject {
    Q_OBJECT
  private slots:
    void geometryFollowsTheWidth_data() {
        QTest::addColumn<int>("clientWidth");
        QTest::addColumn<int>("lineEnd");
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<int>("maxLeft");
        QTest::addColumn<int>("visible");
        QTest::newRow("narrow: fixed bar, partly shown") << 150 << 140 << 120 << 125 << 110;
        QTest::newRow("200 is still narrow") << 200 << 140 << 120 << 125 << 160;
        QTest::newRow("201 is wide") << 201 << 141 << 121 << 126 << 161;
        QTest::newRow("full hd") << 1920 << 1860 << 1840 << 1845 << 1880;
        QTest::newRow("bitmap just fits") << 2440 << 2380 << 2360 << 2365 << 2400;
        QTest::newRow("wider than the bitmap keeps its bar")
            << 3000 << 2380 << 2360 << 2365 << 2400;
        QTest::newRow("too narrow to show any") << 30 << 140 << 120 << 125 << 0;
    }
    void geometryFollowsTheWidth() {
        QFETCH(int, clientWidth);
        QFETCH(int, lineEnd);
        QFETCH(int, barWidth);
        QFETCH(int, maxLeft);
        QFETCH(int, visible);
        PositionBar bar;
        bar.SetClientWidth(clientWidth);
        QCOMPARE(bar.LineEnd(), lineEnd);
        QCOMPARE(bar.BarWidth(), barWidth);
        QCOMPARE(bar.MaxMarkerLeft(), maxLeft);
        QCOMPARE(bar.VisibleBitmapWidth(), visible);
        QCOMPARE(bar.BarRect(), QRect(20, 50, bar.VisibleBitmapWidth(), 115));
    }

    void markersSitAtTheirTimes_data() {
        QTest::addColumn<int>("clientWidth");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("startLeft");
        QTest::addColumn<int>("endLeft");
        QTest::addColumn<int>("playLeft");
        const MediaTime hour = 60 * kMinute;
        QTest::newRow("whole medium") << 1000 << hour << 0LL << hour << 0LL << 5 << 925 << 5;
        QTest::newRow("halves and quarters")
            << 1000 << hour << hour / 4 << hour / 2 << 3 * hour / 4 << 235 << 465 << 695;
        // 920 / 3 = 306.67 and 2 * 920 / 3 = 613.33: both truncate.
        QTest::newRow("truncated toward zero")
            << 1000 << 3LL << 1LL << 2LL << 2LL << 311 << 618 << 618;
        QTest::newRow("narrow") << 180 << hour << 0LL << hour << hour / 2 << 5 << 125 << 65;
        QTest::newRow("very wide") << 4000 << hour << 0LL << hour << hour / 2 << 5 << 2365 << 1185;
        QTest::newRow("no length: all at the start")
            << 1000 << 0LL << 0LL << 0LL << 5LL << 5 << 5 << 5;
        QTest::newRow("past the end stays on the bar")
            << 1000 << hour << 0LL << hour << 2 * hour << 5 << 925 << 925;
    }
    void markersSitAtTheirTimes() {
        QFETCH(int, clientWidth);
        QFETCH(qint64, duration);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(qint64, position);
        QFETCH(int, startLeft);
        QFETCH(int, endLeft);
        QFETCH(int, playLeft);
        PositionBar bar;
        bar.SetClientWidth(clientWidth);
        bar.Open(duration);
        bar.SetRange(start, end);
        bar.SetPosition(position);
        bar.PlaceMarkers();
        QCOMPARE(bar.MarkerLeft(DragMarker::Start), startLeft);
        QCOMPARE(bar.MarkerLeft(DragMarker::End), endLeft);
        QCOMPARE(bar.MarkerLeft(DragMarker::Play), playLeft);
    }

    void drawingsPutTicksUnderImagesAndPlayOnTop() {
        PositionBar bar;
        bar.SetClientWidth(1000);
        bar.Open(kMinute);
        bar.SetPosition(0);
        bar.PlaceMarkers();
        const auto drawings = bar.Drawings();
        QCOMPARE(drawings[0].marker, DragMarker::Start);
        QCOMPARE(drawings[1].marker, DragMarker::End);
        QCOMPARE(drawings[2].marker, DragMarker::Play);
        // Range 0 to the end and position 0: ticks at client x 40, 40 and Wc - 40.
        QCOMPARE(TickClientX(bar, DragMarker::Start), 40);
        QCOMPARE(TickClientX(bar, DragMarker::Play), 40);
        QCOMPARE(TickClientX(bar, DragMarker::End), 960);
        // Client y: start image 50-79, play 100-129, end 130-159; ticks from the line up.
        const int top = PositionBar::kBarOrigin.y();
        QCOMPARE(drawings[0].imageTop + top, 50);
        QCOMPARE(drawings[2].imageTop + top, 100);
        QCOMPARE(drawings[1].imageTop + top, 130);
        QCOMPARE(drawings[1].tickBottom - drawings[1].tickTop, 50);
        QCOMPARE(drawings[0].tickBottom - drawings[0].tickTop, 20);
        for (const auto& drawing : drawings)
            QCOMPARE(drawing.tickX, drawing.left + 15);
    }

    void hitTestFindsOneMarkerByBand_data() {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<DragMarker>("hit");
        // All three markers at left 465 (client image x 485..514): only y tells them apart.
        QTest::newRow("play, left edge") << QPoint(485, 100) << DragMarker::Play;
        QTest::newRow("play, right edge") << QPoint(514, 129) << DragMarker::Play;
        QTest::newRow("right of play") << QPoint(515, 110) << DragMarker::None;
        QTest::newRow("left of play") << QPoint(484, 110) << DragMarker::None;
        QTest::newRow("start, top") << QPoint(500, 50) << DragMarker::Start;
        QTest::newRow("start, bottom") << QPoint(500, 79) << DragMarker::Start;
        QTest::newRow("between start and play") << QPoint(500, 90) << DragMarker::None;
        QTest::newRow("end, top") << QPoint(500, 130) << DragMarker::End;
        QTest::newRow("end, bottom") << QPoint(500, 159) << DragMarker::End;
        QTest::newRow("below end") << QPoint(500, 160) << DragMarker::None;
        QTest::newRow("above start") << QPoint(500, 49) << DragMarker::None;
    }
    void hitTestFindsOneMarkerByBand() {
        QFETCH(QPoint, press);
        QFETCH(DragMarker, hit);
        PositionBar bar = OpenBar(1000);
        bar.SetRange(40 * kMinute, 40 * kMinute);
        bar.SetPosition(40 * kMinute);
        bar.PlaceMarkers();
        QCOMPARE(bar.HitTest(press), hit);
    }

    void pressesDoNothingWhileInactiveOrDragging() {
        PositionBar closed;
        closed.SetClientWidth(1000);
        closed.PlaceMarkers();
        QCOMPARE(closed.BeginDrag(QPoint(30, 110)), DragMarker::None);
        QCOMPARE(closed.Dragging(), DragMarker::None);

        PositionBar bar = OpenBar(1000);
        QCOMPARE(bar.BeginDrag(QPoint(30, 110)), DragMarker::Play);
        QCOMPARE(bar.BeginDrag(QPoint(30, 60)), DragMarker::None);
        QCOMPARE(bar.Dragging(), DragMarker::Play);
    }

    void dragGivesClampedFractionAndLeft_data() {
        QTest::addColumn<int>("clientWidth");
        QTest::addColumn<DragMarker>("marker");
        QTest::addColumn<int>("grab");
        QTest::addColumn<int>("moveX");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("left");
        // Markers rest at left 5, so a press at client x 25 + grab grabs them at `grab`.
        // Wide 1000: W = 920, fraction = (x - grab - 24) / 920, left = x - grab - 20 in 5..925.
        QTest::newRow("play, halfway") << 1000 << DragMarker::Play << 10 << 494 << 0.5 << 464;
        QTest::newRow("start, a quarter") << 1000 << DragMarker::Start << 0 << 254 << 0.25 << 234;
        QTest::newRow("end, the last pixel")
            << 1000 << DragMarker::End << 0 << 943 << 919.0 / 920 << 923;
        QTest::newRow("exactly at zero") << 1000 << DragMarker::Play << 3 << 27 << 0.0 << 5;
        QTest::newRow("left of the bar") << 1000 << DragMarker::Start << 5 << -300 << 0.0 << 5;
        QTest::newRow("exactly at one") << 1000 << DragMarker::End << 0 << 944 << 1.0 << 924;
        QTest::newRow("right of the bar") << 1000 << DragMarker::Play << 29 << 5000 << 1.0 << 925;
        QTest::newRow("at the highest left") << 1000 << DragMarker::Play << 0 << 945 << 1.0 << 925;
        // Narrow 180: W = 120, lefts 5..125.
        QTest::newRow("narrow, halfway") << 180 << DragMarker::Play << 0 << 84 << 0.5 << 64;
        QTest::newRow("narrow, past the end") << 180 << DragMarker::End << 0 << 170 << 1.0 << 125;
        QTest::newRow("narrow, before the start")
            << 180 << DragMarker::Start << 0 << 10 << 0.0 << 5;
        // Wider than the bitmap: W = 2360, lefts 5..2365.
        QTest::newRow("very wide, halfway") << 3000 << DragMarker::End << 0 << 1204 << 0.5 << 1184;
        QTest::newRow("very wide, past the bar")
            << 3000 << DragMarker::Play << 0 << 2900 << 1.0 << 2365;
    }
    void dragGivesClampedFractionAndLeft() {
        QFETCH(DragMarker, marker);
        QFETCH(int, grab);
        QFETCH(int, left);
        QFETCH(int, clientWidth);
        QFETCH(int, moveX);
        QFETCH(double, fraction);
        PositionBar bar = OpenBar(clientWidth);
        QCOMPARE(bar.BeginDrag(QPoint(25 + grab, BandY(marker))), marker);
        bar.DragTo(moveX);
        QCOMPARE(bar.DragFraction(), fraction);
        QCOMPARE(bar.MarkerLeft(marker), left);
        // The start marker takes the play marker along; the others move alone.
        QCOMPARE(bar.MarkerLeft(DragMarker::Play), marker == DragMarker::End ? 5 : left);
        if (marker != DragMarker::Start) QCOMPARE(bar.MarkerLeft(DragMarker::Start), 5);
    }

    void releaseTakesTheFractionAtTheReleaseX() {
        PositionBar bar = OpenBar(1000);
        bar.SetRange(0, 80 * kMinute);
        bar.PlaceMarkers();
        // Grab the end marker (left 925) 7 pixels into its image.
        QCOMPARE(bar.BeginDrag(QPoint(952, 140)), DragMarker::End);
        bar.DragTo(600);
        QCOMPARE(bar.EndDrag(261), DragMarker::End);
        QCOMPARE(bar.Dragging(), DragMarker::None);
        QCOMPARE(bar.DragFraction(), (261 - 7 - 24) / 920.0);
        // A release without a drag changes nothing.
        QCOMPARE(bar.EndDrag(700), DragMarker::None);
        QCOMPARE(bar.DragFraction(), (261 - 7 - 24) / 920.0);
    }

    void cancelledDragReturnsToTheTimes() {
        PositionBar bar = OpenBar(1000);
        bar.SetRange(0, 80 * kMinute);
        bar.PlaceMarkers();
        QCOMPARE(bar.BeginDrag(QPoint(950, 140)), DragMarker::End);
        bar.DragTo(300);
        QVERIFY(bar.MarkerLeft(DragMarker::End) != 925);
        bar.CancelDrag();
        QCOMPARE(bar.Dragging(), DragMarker::None);
        bar.PlaceMarkers();
        QCOMPARE(bar.MarkerLeft(DragMarker::End), 925);
    }

    void closeResetsTheBar() {
        PositionBar bar = OpenBar(1000);
        bar.SetRange(kMinute, 2 * kMinute);
        bar.SetPosition(70 * kMinute);
        bar.PlaceMarkers();
        QVERIFY(bar.BeginDrag(QPoint(bar.MarkerLeft(DragMarker::Play) + 20, 110)) ==
                DragMarker::Play);
        bar.Close();
        QVERIFY(!bar.IsActive());
        QCOMPARE(bar.Dragging(), DragMarker::None);
        QCOMPARE(bar.RangeStart(), 0);
        QCOMPARE(bar.RangeEnd(), 0);
        QCOMPARE(bar.MarkerLeft(DragMarker::Play), 5);
        QVERIFY(bar.TimeText().isEmpty());
        QCOMPARE(bar.HitTest(QPoint(30, 110)), DragMarker::None);
    }

    void openMakesTheRangeTheWholeMedium() {
        PositionBar bar;
        bar.SetRange(kMinute, 2 * kMinute);
        bar.Open(5 * kMinute);
        QVERIFY(bar.IsActive());
        QCOMPARE(bar.RangeStart(), 0);
        QCOMPARE(bar.RangeEnd(), 5 * kMinute);
        QCOMPARE(bar.Duration(), 5 * kMinute);
    }

    void readoutText_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QString>("text");
        QTest::newRow("75 minutes stay minutes")
            << 75 * kMinute + 5 * kSecond << 80 * kMinute << QStringLiteral("75 : 05 / 80 : 00");
        QTest::newRow("zero") << 0LL << 0LL << QStringLiteral("00 : 00 / 00 : 00");
        QTest::newRow("seconds truncate")
            << 10 * kSecond - 1 << 3 * kMinute + 59 * kSecond + 9'999'999
            << QStringLiteral("00 : 09 / 03 : 59");
        QTest::newRow("last second of an hour")
            << 59 * kMinute + 59 * kSecond << 60 * kMinute << QStringLiteral("59 : 59 / 60 : 00");
        QTest::newRow("three-digit minutes") << 123 * kMinute + 45 * kSecond << 600 * kMinute
                                             << QStringLiteral("123 : 45 / 600 : 00");
    }
    void readoutText() {
        QFETCH(qint64, duration);
        QFETCH(qint64, position);
        QFETCH(QString, text);
        PositionBar bar;
        bar.Open(duration);
        bar.SetPosition(position);
        QCOMPARE(bar.TimeText().toString(), text);
    }
};

QTEST_APPLESS_MAIN(TestPositionBar)
#include "test_position_bar.moc"
