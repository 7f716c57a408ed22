#include "Scheduler.h"
#include "SelectDeviceController.h"
#include "StubDeviceService.h"

#include <QtTest>

using namespace qv;

class TestSelectDeviceController : public QObject
{
    Q_OBJECT
private slots:
    void appearPhone()
    {
        test::StubDeviceService service;
        ManualScheduler scheduler;
        SelectDeviceController c;
        c.setScheduler(&scheduler);
        c.setDeviceService(&service);
        c.setPhoneLayout(true);
        c.appear();
        QCOMPARE(service.calls(), (QStringList{QStringLiteral("pruneDiscoveredPeripherals"),
                                               QStringLiteral("startDiscovery:select-view-appear-phone:false"),
                                               QStringLiteral("requestNotificationAuthorization")}));
        QVERIFY(!c.pruneTimerActive());
        // The phone has no disappear action.
        service.setProperty("MarkerViewActive", true);
        c.disappear();
        QVERIFY(service.property("MarkerViewActive").toBool());
    }

    // The split layout prunes every 3 s while scanning, with one timer however often it appears,
    // and none after it disappears.
    void splitPruneTimer()
    {
        test::StubDeviceService service;
        ManualScheduler scheduler;
        SelectDeviceController c;
        c.setScheduler(&scheduler);
        c.setDeviceService(&service);
        c.appear();
        QCOMPARE(service.calls().value(1), QStringLiteral("startDiscovery:select-view-appear-pad:false"));
        QVERIFY(c.pruneTimerActive());
        c.appear();
        service.clearCalls();

        scheduler.advance(3.0);
        QCOMPARE(service.countCalls(QStringLiteral("prune")), 0); // not scanning
        service.setProperty("peripheralStatus", QStringLiteral("scanning"));
        scheduler.advance(2.9);
        QCOMPARE(service.countCalls(QStringLiteral("prune")), 0);
        scheduler.advance(0.1);
        QCOMPARE(service.countCalls(QStringLiteral("prune")), 1);
        scheduler.advance(3.0);
        QCOMPARE(service.countCalls(QStringLiteral("prune")), 2);

        service.setProperty("MarkerViewActive", true);
        c.disappear();
        QVERIFY(!c.pruneTimerActive());
        QVERIFY(!service.property("MarkerViewActive").toBool());
        scheduler.advance(30.0);
        QCOMPARE(service.countCalls(QStringLiteral("prune")), 2);
        QCOMPARE(scheduler.pendingCount(), std::size_t(0));
    }

    // Name and identifier are set before the connection is asked for.
    void rowTap()
    {
        test::StubDeviceService service;
        SelectDeviceController c;
        c.setDeviceService(&service);
        c.selectDevice(QStringLiteral("V12-0042"), QStringLiteral("5A1C-77"));
        QCOMPARE(service.calls(), QStringList{QStringLiteral("connectToDevice:5A1C-77:V12-0042:5A1C-77")});
    }

    void markersToggle()
    {
        test::StubDeviceService service;
        SelectDeviceController c;
        c.setDeviceService(&service);
        c.toggleMarkers();
        QVERIFY(service.property("MarkerViewActive").toBool());
        c.toggleMarkers();
        QVERIFY(!service.property("MarkerViewActive").toBool());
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
