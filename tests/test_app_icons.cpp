// The program's and the panes' icons: linked in from the GUI library (a
// resource the linker dropped shows as no icon at all), each at the sizes the
// window system and high-density screens ask for, with real pictures.

#include "widgets/app_icons.h"

#include <QApplication>
#include <QTest>

#include <algorithm>

class TestAppIcons : public QObject {
    Q_OBJECT
  private slots:
    void EachIconHasItsSizes_data();
    void EachIconHasItsSizes();
    void UnknownNumberHasNoIcon();
};

void TestAppIcons::EachIconHasItsSizes_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("program") << 128 << QList<int>{16, 22, 24, 32, 48, 64, 128, 256};
    QTest::newRow("FileList") << 162 << QList<int>{16, 32};
    QTest::newRow("Favorite") << 164 << QList<int>{16, 32};
    QTest::newRow("Video") << 165 << QList<int>{16, 32};
    QTest::newRow("RangeList") << 166 << QList<int>{16, 32};
}

void TestAppIcons::EachIconHasItsSizes() {
    QFETCH(int, number);
    QFETCH(QList<int>, sizes);
    const QIcon icon = AppIcon(number);
    QVERIFY(!icon.isNull());
    QList<int> available;
    for (const QSize size : icon.availableSizes()) {
        QCOMPARE(size.width(), size.height());
        available.append(size.width());
    }
    std::sort(available.begin(), available.end());
    QCOMPARE(available, sizes);

    // Drawn, not blank.
    for (const int side : sizes) {
        const QImage image = icon.pixmap(QSize(side, side)).toImage();
        QCOMPARE(image.size(), QSize(side, side));
        int opaque = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x)
                opaque += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
        }
        QVERIFY2(opaque >= side * side / 8, qPrintable(QString::number(side)));
    }
}

void TestAppIcons::UnknownNumberHasNoIcon() {
    QVERIFY(AppIcon(150).isNull());
    QVERIFY(AppIcon(0).isNull());
}

QTEST_MAIN(TestAppIcons)
#include "test_app_icons.moc"
