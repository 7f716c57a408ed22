#include "FocusScroll.h"
#include "KeyboardFocus.h"

#include <QtTest>

using namespace qv;

class TestFocusScroll : public QObject
{
    Q_OBJECT
private slots:
    // A view 200 high over content 1000 high, margin 8.
    void contentY_data()
    {
        QTest::addColumn<double>("contentY");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("expected");
        QTest::newRow("already in view") << 100.0 << 150.0 << 200.0 << 100.0;
        QTest::newRow("below: bottom edge plus margin") << 0.0 << 300.0 << 340.0 << 148.0;
        QTest::newRow("above: top edge less margin") << 500.0 << 300.0 << 340.0 << 292.0;
        QTest::newRow("within the margin of the bottom") << 0.0 << 150.0 << 195.0 << 3.0;
        QTest::newRow("taller than the view: its top") << 0.0 << 400.0 << 900.0 << 392.0;
        QTest::newRow("near the start: not before 0") << 300.0 << 2.0 << 40.0 << 0.0;
        QTest::newRow("near the end: not past the end") << 0.0 << 950.0 << 998.0 << 800.0;
    }
    void contentY()
    {
        QFETCH(double, contentY);
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(double, expected);
        QCOMPARE(focusscroll::contentYShowing(contentY, 200, 1000, top, bottom, 8), expected);
    }

    // A list whose content starts at an origin of 17 less a top margin of 1 and ends a margin of 1
    // past origin plus content height (1049): its last row shows whole, not cut at 1049.
    void listExtent_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("expected");
        QTest::newRow("last row") << 1028.0 << 1066.0 << 731.0;
        QTest::newRow("first row") << 16.0 << 40.0 << 16.0;
    }
    void listExtent()
    {
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(double, expected);
        QCOMPARE(focusscroll::offsetShowing(500, 336, 17 - 1, 17 + 1049 + 1 - 336, top, bottom, 8), expected);
    }

    // A ring round a control at the window's edge is drawn just inside it; elsewhere as it is.
    void ringInsideWindow_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("top left corner") << QRectF(-3, -3, 76, 50) << QRectF(0, 0, 73, 47);
        QTest::newRow("right edge") << QRectF(1087, 10, 96, 50) << QRectF(1087, 10, 93, 50);
        QTest::newRow("inside") << QRectF(100, 100, 40, 20) << QRectF(100, 100, 40, 20);
    }
    void ringInsideWindow()
    {
        QFETCH(QRectF, frame);
        QFETCH(QRectF, expected);
        QCOMPARE(focusring::keptInside(frame, QRectF(0, 0, 1180, 820)), expected);
    }

    // Content shorter than the view never scrolls.
    void shortContent() { QCOMPARE(focusscroll::contentYShowing(0, 500, 300, 250, 290, 8), 0.0); }
};

QTEST_GUILESS_MAIN(TestFocusScroll)
#include "tst_focusscroll.moc"
