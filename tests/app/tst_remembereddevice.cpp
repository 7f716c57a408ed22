/*
 * Tests the store that keeps the service's selected device name and identifier in preferences.
 * Attaching loads the stored values into a service, trims whitespace and treats blank values as
 * absent. Later changes on the service are written back to the preferences, and attaching without
 * a service fails. Each case uses its own temporary preferences file and its own service rig.
 */
#include "Preferences.h"
#include "RememberedDevice.h"
#include "ServiceRig.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace qv;

class TestRememberedDevice : public QObject
{
    Q_OBJECT
private slots:
    void load_data()
    {
        QTest::addColumn<QVariant>("storedName"); // invalid: never stored
        QTest::addColumn<QVariant>("storedId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("id"); // invalid: absent
        QTest::newRow("fresh install") << QVariant() << QVariant() << "none" << QVariant();
        QTest::newRow("remembered") << QVariant("V12-0042") << QVariant("5A1C") << "V12-0042" << QVariant("5A1C");
        QTest::newRow("padded") << QVariant("  V12-0042\n") << QVariant("\t5A1C \n") << "V12-0042" << QVariant("5A1C");
        QTest::newRow("blank") << QVariant(" \n ") << QVariant("   ") << "none" << QVariant();
    }
    void load()
    {
        QFETCH(QVariant, storedName);
        QFETCH(QVariant, storedId);
        QFETCH(QString, name);
        QFETCH(QVariant, id);
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
        if (storedName.isValid())
            prefs.setValue(QStringLiteral("SelectedDeviceName"), storedName);
        if (storedId.isValid())
            prefs.setValue(QStringLiteral("SelectedDeviceIdentifier"), storedId);
        test::ServiceRig rig;
        BluetoothService &service = *rig.service;
        // The service starts with a stale identifier, which shows that attach replaces it, and
        // clears it when nothing usable is stored.
        service.setSelectedDeviceIdentifier(QStringLiteral("stale"));
        RememberedDeviceStore store(prefs);
        QVERIFY(store.attach(&service));
        QCOMPARE(service.property("selectedDeviceName").toString(), name);
        const QVariant got = service.property("selectedDeviceIdentifier");
        // A null or invalid property both count as absent; in the fresh install and blank rows,
        // the stale identifier must have become one of these.
        QCOMPARE(got.isValid() && !got.isNull(), id.isValid());
        if (id.isValid())
            QCOMPARE(got.toString(), id.toString());
    }

    void storesChanges()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
        test::ServiceRig rig;
        BluetoothService &service = *rig.service;
        RememberedDeviceStore store(prefs);
        QVERIFY(store.attach(&service));
        service.setProperty("selectedDeviceName", QStringLiteral("V3-1234"));
        service.setProperty("selectedDeviceIdentifier", QStringLiteral("id-9"));
        QCOMPARE(prefs.stringValue(QStringLiteral("SelectedDeviceName"), {}), QStringLiteral("V3-1234"));
        QCOMPARE(prefs.stringValue(QStringLiteral("SelectedDeviceIdentifier"), {}), QStringLiteral("id-9"));
        // After both properties are cleared, the name is stored as the placeholder "none". The
        // identifier read with default "x" comes back empty, so a value is stored for it and the
        // default is not used.
        service.setProperty("selectedDeviceName", QVariant());
        service.setProperty("selectedDeviceIdentifier", QVariant());
        QCOMPARE(prefs.stringValue(QStringLiteral("SelectedDeviceName"), {}), QStringLiteral("none"));
        QCOMPARE(prefs.stringValue(QStringLiteral("SelectedDeviceIdentifier"), QStringLiteral("x")), QString());
    }

    void refusesNoService()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
        RememberedDeviceStore store(prefs);
        // A null service makes attach return false.
        QVERIFY(!store.attach(nullptr));
    }
};

QTEST_GUILESS_MAIN(TestRememberedDevice)
#include "tst_remembereddevice.moc"
