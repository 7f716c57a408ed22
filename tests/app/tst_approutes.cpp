#include "AppRoutes.h"

#include <QtTest>

using namespace qv;

class TestAppRoutes : public QObject
{
    Q_OBJECT

private slots:
    void bleBackend_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("hasAdapter");
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("line");
        const QString simulatedNoAdapter = QStringLiteral("Using the simulated recorders (no Bluetooth adapter)");
        const QString simulatedAsked = QStringLiteral("Using the simulated recorders (--ble=simulated)");
        const QString bluetooth = QStringLiteral("Using Bluetooth adapter");
        QTest::newRow("automatic, adapter") << int(AppOptions::Ble::Automatic) << true << int(BleBackend::Bluetooth) << bluetooth;
        QTest::newRow("automatic, none") << int(AppOptions::Ble::Automatic) << false << int(BleBackend::Simulated) << simulatedNoAdapter;
        QTest::newRow("simulated, adapter") << int(AppOptions::Ble::Simulated) << true << int(BleBackend::Simulated) << simulatedAsked;
        QTest::newRow("simulated, none") << int(AppOptions::Ble::Simulated) << false << int(BleBackend::Simulated) << simulatedAsked;
        // Asked for explicitly, the real adapter is used even when none was seen.
        QTest::newRow("bluetooth, none") << int(AppOptions::Ble::Bluetooth) << false << int(BleBackend::Bluetooth) << bluetooth;
        QTest::newRow("bluetooth, adapter") << int(AppOptions::Ble::Bluetooth) << true << int(BleBackend::Bluetooth) << bluetooth;
    }
    void bleBackend()
    {
        QFETCH(int, option);
        QFETCH(bool, hasAdapter);
        QFETCH(int, backend);
        QFETCH(QString, line);
        const BleBackend chosen = approutes::chooseBleBackend(AppOptions::Ble(option), hasAdapter);
        QCOMPARE(int(chosen), backend);
        QCOMPARE(approutes::bleBackendLogLine(AppOptions::Ble(option), chosen), line);
    }

    void route_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("recording");
        QTest::newRow("selected, connected") << QVariant(QStringLiteral("V2-0417")) << "connected" << true;
        QTest::newRow("none, connected") << QVariant(QStringLiteral("none")) << "connected" << false;
        QTest::newRow("absent, connected") << QVariant() << "connected" << false;
        QTest::newRow("null, connected") << QVariant::fromValue(nullptr) << "connected" << false;
        QTest::newRow("selected, connecting") << QVariant(QStringLiteral("V2-0417")) << "connecting" << false;
        QTest::newRow("selected, scanning") << QVariant(QStringLiteral("V2-0417")) << "scanning" << false;
        QTest::newRow("selected, disconnected") << QVariant(QStringLiteral("V2-0417")) << "disconnected" << false;
        QTest::newRow("selected, error") << QVariant(QStringLiteral("V2-0417")) << "error" << false;
        // Only the exact "none" means nothing is remembered.
        QTest::newRow("None, connected") << QVariant(QStringLiteral("None")) << "connected" << true;
    }
    void route()
    {
        QFETCH(QVariant, name);
        QFETCH(QString, status);
        QFETCH(bool, recording);
        QCOMPARE(AppRoutes::showsRecordingScreen(name, status), recording);
    }
};

QTEST_GUILESS_MAIN(TestAppRoutes)
#include "tst_approutes.moc"
