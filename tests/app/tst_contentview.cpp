#include "ConsoleCapture.h"
#include "ContentViewModel.h"
#include "RememberedDevice.h"
#include "ServiceRig.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace qv;

class TestContentView : public QObject
{
    Q_OBJECT

    static std::unique_ptr<ContentViewModel> shown(test::ServiceRig &rig)
    {
        auto model = std::make_unique<ContentViewModel>();
        model->setService(rig.service.get());
        model->setPreferenceStore(&rig.preferences);
        model->appear();
        return model;
    }

private slots:
    // Each appearance takes the remembered recorder from the stored texts, trimmed; blanks mean
    // nothing is remembered.
    void appearLoadsTheStoredDevice_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("storedId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("id"); // invalid: absent
        QTest::newRow("remembered") << "V2-0417" << "7D2C" << "V2-0417" << QVariant("7D2C");
        QTest::newRow("padded") << " V2-0417\n" << "\t7D2C " << "V2-0417" << QVariant("7D2C");
        QTest::newRow("blanks") << "  \n" << " \t " << "none" << QVariant();
    }
    void appearLoadsTheStoredDevice()
    {
        QFETCH(QString, storedName);
        QFETCH(QString, storedId);
        QFETCH(QString, name);
        QFETCH(QVariant, id);
        test::ServiceRig rig;
        // What the service held before (another view, an earlier session) does not count.
        rig.service->setSelectedDeviceName(QStringLiteral("V9-9999"));
        rig.service->setSelectedDeviceIdentifier(QStringLiteral("old"));
        rig.preferences.set(prefkeys::selectedDeviceName, storedName);
        rig.preferences.set(prefkeys::selectedDeviceIdentifier, storedId);
        test::ConsoleCapture console;
        auto model = shown(rig);
        QCOMPARE(rig.service->selectedDeviceName(), std::optional(name));
        QCOMPARE(rig.service->selectedDeviceIdentifier().has_value(), id.isValid());
        if (id.isValid())
            QCOMPARE(*rig.service->selectedDeviceIdentifier(), id.toString());
        QCOMPARE(console.lines, QStringList{QStringLiteral("connection status: false; device name: \"%1\"").arg(name)});
    }

    // The console line comes each time device selection shows, never while recording shows.
    void deviceSelectionLineEachTimeItShows()
    {
        test::ServiceRig rig;
        rig.preferences.set(prefkeys::selectedDeviceName, QStringLiteral("V2-0417"));
        rig.service->setPeripheralStatus(ConnectionStatus::connecting);
        test::ConsoleCapture console;
        auto model = shown(rig);
        QVERIFY(!model->showsRecordingScreen());
        QSignalSpy route(model.get(), &ContentViewModel::showsRecordingScreenChanged);
        rig.service->setPeripheralStatus(ConnectionStatus::connected);
        QVERIFY(model->showsRecordingScreen());
        rig.service->setPeripheralStatus(ConnectionStatus::disconnected);
        QVERIFY(!model->showsRecordingScreen());
        // Staying on device selection prints nothing more.
        rig.service->setPeripheralStatus(ConnectionStatus::scanning);
        rig.service->setSelectedDeviceName(QStringLiteral("V2-0999"));
        QCOMPARE(route.count(), 2);
        QCOMPARE(console.lines, (QStringList{QStringLiteral("connection status: false; device name: \"V2-0417\""),
                                             QStringLiteral("connection status: false; device name: \"V2-0417\"")}));
        // A connected recorder whose name is "none" keeps device selection, which says "true".
        rig.service->setSelectedDeviceName(QStringLiteral("none"));
        rig.service->setPeripheralStatus(ConnectionStatus::connected);
        QVERIFY(!model->showsRecordingScreen());
        rig.service->setSelectedDeviceName(QStringLiteral("V2-0417"));
        QVERIFY(model->showsRecordingScreen());
        rig.service->setSelectedDeviceName(QStringLiteral("none"));
        QCOMPARE(console.lines.last(), QStringLiteral("connection status: true; device name: \"none\""));
    }

    // The content view going away (signing out) closes the marker pop-up; a new one after
    // signing in reloads the remembered recorder.
    void leavingClosesTheMarkerPopUp()
    {
        test::ServiceRig rig;
        RememberedDeviceStore store(rig.preferences);
        QVERIFY(store.attach(rig.service.get()));
        auto model = shown(rig);
        rig.service->setMarkerViewActive(true);
        rig.service->setSelectedDeviceName(QStringLiteral("V2-0417"));
        QCOMPARE(rig.preferences.get(prefkeys::selectedDeviceName), QStringLiteral("V2-0417"));
        model.reset();
        QVERIFY(!rig.service->MarkerViewActive());
        // Meanwhile the stored choice changed behind the service's back.
        rig.preferences.set(prefkeys::selectedDeviceName, QStringLiteral("V2-0500"));
        model = shown(rig);
        QCOMPARE(rig.service->selectedDeviceName(), std::optional(QStringLiteral("V2-0500")));
        // A view that never appeared closes nothing.
        rig.service->setMarkerViewActive(true);
        {
            ContentViewModel unseen;
            unseen.setService(rig.service.get());
        }
        QVERIFY(rig.service->MarkerViewActive());
        model->disappear();
        QVERIFY(!rig.service->MarkerViewActive());
    }
};

QTEST_GUILESS_MAIN(TestContentView)
#include "tst_contentview.moc"
