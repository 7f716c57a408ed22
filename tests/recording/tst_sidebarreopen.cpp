#include "Preferences.h"
#include "Scheduler.h"
#include "SidebarReopenButtonModel.h"
#include "Theme.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;

class TestSidebarReopen : public QObject
{
    Q_OBJECT
private slots:
    // Centre for an area and a stored position (button 44, margin 12: x in [34, W-34],
    // y in [42, H-34]; unplaced x sits at 38, y at 46).
    void centre_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("storedX");
        QTest::addColumn<double>("storedY");
        QTest::addColumn<QPointF>("centre");
        QTest::newRow("never placed") << 1000.0 << 800.0 << 0.0 << 0.0 << QPointF(38, 46);
        QTest::newRow("placed inside") << 1000.0 << 800.0 << 500.0 << 300.0 << QPointF(500, 300);
        QTest::newRow("only x placed") << 1000.0 << 800.0 << 500.0 << 0.0 << QPointF(500, 46);
        QTest::newRow("beyond the right and bottom") << 1000.0 << 800.0 << 5000.0 << 5000.0 << QPointF(966, 766);
        QTest::newRow("above and left of the bounds") << 1000.0 << 800.0 << 10.0 << 20.0 << QPointF(34, 42);
        QTest::newRow("negative stored") << 1000.0 << 800.0 << -50.0 << -50.0 << QPointF(34, 42);
        // An area smaller than the button and its margins: the lower bounds win.
        QTest::newRow("tiny area") << 40.0 << 30.0 << 500.0 << 500.0 << QPointF(34, 42);
        QTest::newRow("no area yet") << 0.0 << 0.0 << 0.0 << 0.0 << QPointF(34, 42);
        QTest::newRow("rotated to a narrow area") << 400.0 << 900.0 << 900.0 << 600.0 << QPointF(366, 600);
    }
    void centre()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(double, storedX);
        QFETCH(double, storedY);
        QFETCH(QPointF, centre);
        QCOMPARE(sidebarreopen::centre(w, h, storedX, storedY, 44, 12), centre);
    }

    // Kept for the keyboard alone, the button sits at the leading end of the free room its host
    // reports when that holds it, else at its stored place; shown to the pointer it always sits
    // at its stored place.
    void keyboardPlace_data()
    {
        QTest::addColumn<bool>("keyboardOnly");
        QTest::addColumn<QRectF>("room");
        QTest::addColumn<QPointF>("centre");
        const QRectF bar(50, -50, 150, 50);
        QTest::newRow("keyboard, room in the bar") << true << bar << QPointF(72, -25);
        QTest::newRow("keyboard, room just wide enough") << true << QRectF(50, -50, 44, 50) << QPointF(72, -25);
        QTest::newRow("keyboard, room too narrow") << true << QRectF(50, -50, 43, 50) << QPointF(500, 300);
        QTest::newRow("keyboard, room too short") << true << QRectF(50, -40, 150, 40) << QPointF(500, 300);
        QTest::newRow("keyboard, no room") << true << QRectF() << QPointF(500, 300);
        QTest::newRow("shown to the pointer") << false << bar << QPointF(500, 300);
    }
    void keyboardPlace()
    {
        QFETCH(bool, keyboardOnly);
        QFETCH(QRectF, room);
        QFETCH(QPointF, centre);
        SidebarReopenButtonModel model;
        model.setAreaWidth(1000);
        model.setAreaHeight(800);
        model.setStoredX(500);
        model.setStoredY(300);
        QSignalSpy moved(&model, &SidebarReopenButtonModel::geometryChanged);
        model.setKeyboardRoom(room);
        model.setKeyboardOnly(keyboardOnly);
        QCOMPARE(QPointF(model.centreX(), model.centreY()), centre);
        QVERIFY(!moved.isEmpty());
        // The stored place is what a later drag starts from: the room changes none of it.
        QCOMPARE(model.storedX(), 500.0);
        QCOMPARE(model.storedY(), 300.0);
    }

    void dragEnd_data()
    {
        QTest::addColumn<double>("storedX");
        QTest::addColumn<double>("storedY");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<QPointF>("stored");
        QTest::newRow("from the default place") << 0.0 << 0.0 << 100.0 << 200.0 << QPointF(138, 246);
        QTest::newRow("from a placed spot") << 500.0 << 300.0 << -20.0 << 10.0 << QPointF(480, 310);
        QTest::newRow("thrown off the right") << 900.0 << 300.0 << 400.0 << 0.0 << QPointF(966, 300);
        QTest::newRow("thrown over the top") << 500.0 << 300.0 << 0.0 << -1000.0 << QPointF(500, 42);
        // A stored value beyond the area is clamped before the translation is added.
        QTest::newRow("stale stored position") << 5000.0 << 300.0 << -100.0 << 0.0 << QPointF(866, 300);
    }
    void dragEnd()
    {
        QFETCH(double, storedX);
        QFETCH(double, storedY);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(QPointF, stored);
        QCOMPARE(sidebarreopen::dragEnd(1000, 800, storedX, storedY, dx, dy, 44, 12), stored);
    }

    void suppression_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<bool>("suppresses");
        QTest::newRow("still") << 0.0 << 0.0 << false;
        QTest::newRow("at the distance") << 6.0 << -6.0 << false;
        QTest::newRow("just beyond in x") << 6.5 << 0.0 << true;
        QTest::newRow("just beyond in -y") << 0.0 << -6.5 << true;
    }
    void suppression()
    {
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(bool, suppresses);
        QCOMPARE(sidebarreopen::suppressesTap(dx, dy, 6), suppresses);
    }

    // The model stores the drag's end in the preferences, and a moving drag blocks the tap for
    // 0.15 s.
    void modelStoresAndSuppresses()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
        ManualScheduler scheduler;
        SidebarReopenButtonModel model;
        model.setScheduler(&scheduler);
        model.setAreaWidth(1000);
        model.setAreaHeight(800);
        model.setKeyX(QStringLiteral("SidebarReopen.selectDevice.x"));
        model.setKeyY(QStringLiteral("SidebarReopen.selectDevice.y"));
        model.setPreferenceStore(&prefs);
        QCOMPARE(model.centreX(), 38.0);
        QCOMPARE(model.centreY(), 46.0);
        QVERIFY(model.tap());

        model.dragChanged(3, 2);
        QVERIFY(!model.suppressTap());
        model.dragChanged(30, 2);
        QVERIFY(model.suppressTap());
        model.dragEnded(300, 100);
        QCOMPARE(prefs.doubleValue(QStringLiteral("SidebarReopen.selectDevice.x"), -1), 338.0);
        QCOMPARE(prefs.doubleValue(QStringLiteral("SidebarReopen.selectDevice.y"), -1), 146.0);
        QCOMPARE(model.centreX(), 338.0);
        QCOMPARE(model.centreY(), 146.0);
        QVERIFY(!model.tap());
        scheduler.advance(0.14);
        QVERIFY(!model.tap());
        scheduler.advance(0.02);
        QVERIFY(model.tap());

        // A short drag still stores its end but leaves the tap alone.
        model.dragChanged(2, 2);
        model.dragEnded(2, 2);
        QVERIFY(model.tap());
        QCOMPARE(model.centreX(), 340.0);

        // Another model (the next launch) starts where this one was left.
        SidebarReopenButtonModel next;
        next.setAreaWidth(1000);
        next.setAreaHeight(800);
        next.setKeyX(QStringLiteral("SidebarReopen.selectDevice.x"));
        next.setKeyY(QStringLiteral("SidebarReopen.selectDevice.y"));
        next.setPreferenceStore(&prefs);
        QCOMPARE(next.centreX(), 340.0);
        QCOMPARE(next.centreY(), 148.0);

        // A smaller window pulls the button in without rewriting the stored place.
        next.setAreaWidth(200);
        QCOMPARE(next.centreX(), 166.0);
        QCOMPARE(prefs.doubleValue(QStringLiteral("SidebarReopen.selectDevice.x"), -1), 340.0);
    }

    // How a drag ends decides whether taps work again: at once for one that ends within the
    // distance (even after passing it on the way), 0.15 s later for a real move.
    void suppressionAfterDrag_data()
    {
        QTest::addColumn<QList<QPointF>>("moves");
        QTest::addColumn<bool>("clickAtEnd");
        QTest::addColumn<bool>("tapAtOnce");
        QTest::addColumn<bool>("tapAfterHold");
        QTest::newRow("jitter") << QList<QPointF>{{1, 1}, {2, -1}} << true << true << true;
        QTest::newRow("out and back") << QList<QPointF>{{4, 0}, {20, 5}, {3, 1}} << true << true << true;
        QTest::newRow("real move") << QList<QPointF>{{4, 0}, {20, 5}, {80, 5}} << false << false << true;
        QTest::newRow("just past on y") << QList<QPointF>{{0, -6.5}} << false << false << true;
    }
    void suppressionAfterDrag()
    {
        QFETCH(QList<QPointF>, moves);
        QFETCH(bool, clickAtEnd);
        QFETCH(bool, tapAtOnce);
        QFETCH(bool, tapAfterHold);
        ManualScheduler scheduler;
        SidebarReopenButtonModel model;
        model.setScheduler(&scheduler);
        model.setAreaWidth(1000);
        model.setAreaHeight(800);
        for (const QPointF &m : moves)
            model.dragChanged(m.x(), m.y());
        QCOMPARE(model.dragEnded(moves.last().x(), moves.last().y()), clickAtEnd);
        QCOMPARE(model.tap(), tapAtOnce);
        scheduler.advance(sidebarreopen::tapSuppressionHoldSeconds + 0.01);
        QCOMPARE(model.tap(), tapAfterHold);
    }

    // A short drag right after a real one: taps work at once, and the pending hold does not
    // come back to block them.
    void shortDragEndsTheHold()
    {
        ManualScheduler scheduler;
        SidebarReopenButtonModel model;
        model.setScheduler(&scheduler);
        model.setAreaWidth(1000);
        model.setAreaHeight(800);
        model.dragChanged(50, 0);
        QVERIFY(!model.dragEnded(50, 0));
        QVERIFY(!model.tap());
        model.dragChanged(2, 0);
        QVERIFY(model.dragEnded(2, 0));
        QVERIFY(model.tap());
        scheduler.advance(1);
        QVERIFY(model.tap());
    }

    void themeFollowsDark()
    {
        Theme theme;
        QSignalSpy spy(&theme, &Theme::darkChanged);
        QCOMPARE(theme.cardBackgroundColor(), QColor(255, 255, 255));
        QCOMPARE(theme.cardInsetBackgroundColor(), QColor(242, 242, 247));
        theme.setDark(true);
        theme.setDark(true);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(theme.cardBackgroundColor(), QColor(28, 28, 30));
        QCOMPARE(theme.cardInsetBackgroundColor(), QColor(44, 44, 46));
        QCOMPARE(theme.primaryTextColor(), QColor(255, 255, 255));
        // Fixed in both appearances.
        QCOMPARE(Theme::cardBorderColor().rgba(), QColor(0, 0, 0, qRound(0.08 * 255)).rgba());
        const QColor accent = Theme::appAccentColor();
        QVERIFY(qAbs(accent.redF() - 0.11) < 0.002 && qAbs(accent.greenF() - 0.45) < 0.002 && qAbs(accent.blueF() - 0.82) < 0.002);
    }
};

QTEST_GUILESS_MAIN(TestSidebarReopen)
#include "tst_sidebarreopen.moc"
