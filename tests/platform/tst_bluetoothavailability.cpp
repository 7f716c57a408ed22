/*
 * Checks that BluetoothAvailability turns a central's ManagerState into a notice for the user.
 * texts_data pairs each state with its expected text, which is empty for passing states. texts
 * compares the free function bluetoothNoticeText and then a model built over a FakeCentral. That
 * model reads the state as soon as it is built, re-reads it every pollSeconds on the
 * ManualScheduler, and emits noticeChanged only when the text really changes. The other slots
 * drive the model from the simulated central's adapter and from a central that is null or
 * destroyed.
 */
#include "BluetoothAvailability.h"
#include "FakeCentral.h"
#include "Scheduler.h"
#include "SimulatedCentral.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;
using ble::ManagerState;

// Registers ManagerState so that it can serve as a QTest data column.
Q_DECLARE_METATYPE(qv::ble::ManagerState)

class TestBluetoothAvailability : public QObject
{
    Q_OBJECT
private slots:
    void texts_data()
    {
        QTest::addColumn<ManagerState>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("powered off") << ManagerState::PoweredOff << "Bluetooth is off. Turn it on in the system settings.";
        QTest::newRow("unauthorised") << ManagerState::Unauthorized
                                      << "QorView is not allowed to use Bluetooth. Allow it in the system settings.";
        QTest::newRow("unsupported") << ManagerState::Unsupported << "Bluetooth is not available on this computer.";
        // Passing states say nothing: the first report has not come, or the stack restarts.
        QTest::newRow("unknown") << ManagerState::Unknown << QString();
        QTest::newRow("resetting") << ManagerState::Resetting << QString();
        QTest::newRow("powered on") << ManagerState::PoweredOn << QString();
    }
    void texts()
    {
        QFETCH(ManagerState, state);
        QFETCH(QString, text);
        // value_or turns an empty optional into the null string that passing states expect.
        QCOMPARE(bluetoothNoticeText(state).value_or(QString()), text);

        // The model shows the same: at once from the state it starts with, then within a second
        // of every change.
        ManualScheduler scheduler;
        test::FakeCentral central;
        central.setState(state);
        // The state is read during construction, so the notice is right before any scheduler tick.
        BluetoothAvailability availability(&central, scheduler);
        QCOMPARE(availability.noticeText(), text);
        QCOMPARE(availability.showsNotice(), !text.isEmpty());
        QSignalSpy spy(&availability, &BluetoothAvailability::noticeChanged);
        central.setState(ManagerState::PoweredOn);
        // A single poll interval must be enough for the model to see the new state.
        scheduler.advance(BluetoothAvailability::pollSeconds);
        QVERIFY(!availability.showsNotice());
        // A passing state that moves to PoweredOn keeps empty text, so no signal fires; for a
        // noticed state the notice clears and one signal fires.
        QCOMPARE(spy.count(), text.isEmpty() ? 0 : 1);
        central.setState(state);
        scheduler.advance(BluetoothAvailability::pollSeconds);
        QCOMPARE(availability.noticeText(), text);
        // Nothing changes between changes.
        scheduler.advance(10 * BluetoothAvailability::pollSeconds);
        // Ten more intervals with an unchanged state add no signal, which leaves 2 in total for
        // noticed states.
        QCOMPARE(spy.count(), text.isEmpty() ? 0 : 2);
    }

    // It follows a real backend without being its delegate: the simulated adapter turned off and
    // on again.
    void followsTheSimulatedAdapter()
    {
        ManualScheduler scheduler;
        auto central = ble::createSimulatedCentral(scheduler);
        BluetoothAvailability availability(central.get(), scheduler);
        // A short advance lets the simulated central report PoweredOn, so no notice shows.
        scheduler.advance(0.1);
        QVERIFY(!availability.showsNotice());
        // setAdapterState exists only on the concrete simulated type, so the cast must succeed.
        auto *simulated = qobject_cast<ble::sim::SimulatedCentral *>(central.get());
        QVERIFY(simulated);
        simulated->setAdapterState(ManagerState::PoweredOff);
        scheduler.advance(BluetoothAvailability::pollSeconds);
        QCOMPARE(availability.noticeText(), QStringLiteral("Bluetooth is off. Turn it on in the system settings."));
        simulated->setAdapterState(ManagerState::PoweredOn);
        scheduler.advance(BluetoothAvailability::pollSeconds);
        QVERIFY(!availability.showsNotice());
    }

    // Without a central, or after it is gone, there is nothing to say.
    void centralGoes()
    {
        ManualScheduler scheduler;
        // A null central never yields a notice.
        BluetoothAvailability none(nullptr, scheduler);
        QVERIFY(!none.showsNotice());
        auto central = std::make_unique<test::FakeCentral>();
        central->setState(ManagerState::PoweredOff);
        BluetoothAvailability availability(central.get(), scheduler);
        QVERIFY(availability.showsNotice());
        // The central is destroyed while the model still refers to it; the next poll must notice
        // that it is gone and clear the notice.
        central.reset();
        scheduler.advance(BluetoothAvailability::pollSeconds);
        QVERIFY(!availability.showsNotice());
    }
};

QTEST_GUILESS_MAIN(TestBluetoothAvailability)
#include "tst_bluetoothavailability.moc"
