#include "QmlServiceRig.h"
#include "SelectDeviceController.h"

#include <QtTest>

using namespace qv;

// The controller against the real device service on a fake central (see QmlServiceRig).
class TestSelectDeviceController : public QObject
{
    Q_OBJECT
private slots:
    // Appearing prunes, starts a broad scan for the layout's reason and asks for notification
    // permission; the phone layout keeps no timer.
    void appearPhone()
    {
        test::QmlServiceRig rig;
        rig.addDevice(QStringLiteral("V12-0001"), -60, QStringLiteral("stale"), 60);
        rig.addDevice(QStringLiteral("V12-0002"), -60, QStringLiteral("fresh"));
        SelectDeviceController c;
        c.setScheduler(rig.scheduler());
        c.setDeviceService(rig.service());
        c.setPhoneLayout(true);
        c.appear();
        QCOMPARE(rig.deviceCount(), 1);
        QCOMPARE(rig.connectionLog(), QStringList{QStringLiteral("Start broad scan (select-view-appear-phone)")});
        rig.advance(0);
        QVERIFY(rig.notificationsAuthorized());
        QVERIFY(!c.pruneTimerActive());
        // The phone has no disappear action.
        rig.service()->setMarkerViewActive(true);
        c.disappear();
        QVERIFY(rig.service()->MarkerViewActive());
    }

    // The split layout prunes every 3 s while scanning, with one timer however often it appears,
    // and none after it disappears.
    void splitPruneTimer()
    {
        test::QmlServiceRig rig;
        SelectDeviceController c;
        c.setScheduler(rig.scheduler());
        c.setDeviceService(rig.service());
        c.appear();
        QCOMPARE(rig.connectionLog(), QStringList{QStringLiteral("Start broad scan (select-view-appear-pad)")});
        QVERIFY(c.pruneTimerActive());
        c.appear();

        rig.setStatus(QStringLiteral("disconnected"));
        rig.addDevice(QStringLiteral("V12-0001"), -60, QStringLiteral("a"), 20);
        rig.advance(3.0);
        QCOMPARE(rig.deviceCount(), 1); // not scanning
        rig.setStatus(QStringLiteral("scanning"));
        rig.advance(2.9);
        QCOMPARE(rig.deviceCount(), 1);
        rig.advance(0.1);
        QCOMPARE(rig.deviceCount(), 0);
        rig.addDevice(QStringLiteral("V12-0002"), -60, QStringLiteral("b"), 20);
        rig.advance(3.0);
        QCOMPARE(rig.deviceCount(), 0);

        rig.service()->setMarkerViewActive(true);
        c.disappear();
        QVERIFY(!c.pruneTimerActive());
        QVERIFY(!rig.service()->MarkerViewActive());
        rig.addDevice(QStringLiteral("V12-0003"), -60, QStringLiteral("c"), 20);
        rig.advance(30.0);
        QCOMPARE(rig.deviceCount(), 1);
    }

    // A tapped row is remembered and connected.
    void rowTap()
    {
        test::QmlServiceRig rig;
        rig.addDevice(QStringLiteral("V12-0042"), -60, QStringLiteral("5A1C-77"));
        SelectDeviceController c;
        c.setDeviceService(rig.service());
        c.selectDevice(QStringLiteral("V12-0042"), QStringLiteral("5A1C-77"));
        QCOMPARE(rig.centralCalls(), QStringList{QStringLiteral("connect 5A1C-77")});
        QCOMPARE(rig.service()->selectedDeviceName().value_or(QString()), QStringLiteral("V12-0042"));
        QCOMPARE(rig.service()->selectedDeviceIdentifier().value_or(QString()), QStringLiteral("5A1C-77"));
    }

    void markersToggle()
    {
        test::QmlServiceRig rig;
        SelectDeviceController c;
        c.setDeviceService(rig.service());
        c.toggleMarkers();
        QVERIFY(rig.service()->MarkerViewActive());
        c.toggleMarkers();
        QVERIFY(!rig.service()->MarkerViewActive());
    }

    // Without a service nothing happens and nothing breaks.
    void noService()
    {
        ManualScheduler scheduler;
        SelectDeviceController c;
        c.setScheduler(&scheduler);
        c.appear();
        c.selectDevice(QStringLiteral("a"), QStringLiteral("b"));
        c.toggleMarkers();
        c.disappear();
        QVERIFY(!c.pruneTimerActive());
    }
};

QTEST_GUILESS_MAIN(TestSelectDeviceController)
#include "tst_selectdevicecontroller.moc"
