/*
 * Tests how DiscoveryAppearanceSettings reads and writes a Preferences file kept in a temporary
 * directory. It covers the defaults on a fresh store, the theme writes, and the device-filter
 * switch. That switch stores its value and makes the device service restart discovery. Each test
 * attaches the store with setPreferenceStore before reading anything. The filter test also
 * attaches the service from a QmlServiceRig, whose connection log records every scan restart
 * together with its reason.
 */
#include "DiscoveryAppearanceSettings.h"
#include "Preferences.h"
#include "QmlServiceRig.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;

class TestDiscoveryAppearanceSettings : public QObject
{
    Q_OBJECT
private slots:
    void freshInstall()
    {
        // The temporary directory gives each test its own ini file, so no value stored by one test
        // is seen by another.
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
        DiscoveryAppearanceSettings settings;
        settings.setPreferenceStore(&prefs);
        QCOMPARE(settings.appAppearanceRaw(), QStringLiteral("system"));
        QVERIFY(!settings.showAllDiscoveredDevices());
        const QVariantList rows = settings.themeRows();
        // There are three theme rows in a fixed order: the first is labelled System and the third
        // stores the value dark.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].toMap().value(QStringLiteral("text")).toString(), QStringLiteral("System"));
        QCOMPARE(rows[2].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("dark"));
    }

    void themeStoredAtOnce()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
        DiscoveryAppearanceSettings settings;
        settings.setPreferenceStore(&prefs);
        settings.setAppAppearanceRaw(QStringLiteral("dark"));
        QCOMPARE(prefs.stringValue(QStringLiteral("appAppearance"), {}), QStringLiteral("dark"));
        // Mixed case is folded, so Dark is stored as dark and readers only ever see one lowercase
        // spelling.
        settings.setAppAppearanceRaw(QStringLiteral("Dark"));
        QCOMPARE(prefs.stringValue(QStringLiteral("appAppearance"), {}), QStringLiteral("dark"));
    }

    // Each real change of the filter is stored and restarts discovery once; re-storing the same
    // value does nothing.
    void filterRestartsDiscovery()
    {
        // The rig supplies both the preference store and the service; its connectionLog lists
        // every discovery restart.
        test::QmlServiceRig rig;
        Preferences &prefs = *rig.preferences();
        DiscoveryAppearanceSettings settings;
        settings.setPreferenceStore(&prefs);
        settings.setDeviceService(rig.service());
        QSignalSpy changed(&settings, &DiscoveryAppearanceSettings::showAllDiscoveredDevicesChanged);
        // The settings signal and the service's own property signal must each fire once per real
        // change.
        QSignalSpy serviceChanged(rig.service(), &BluetoothService::showAllDiscoveredDevicesChanged);

        // The default is already false, so this is no change and nothing is restarted.
        settings.setShowAllDiscoveredDevices(false);
        QCOMPARE(rig.connectionLog(), QStringList());

        settings.setShowAllDiscoveredDevices(true);
        QVERIFY(prefs.boolValue(QStringLiteral("showAllDiscoveredDevices"), false));
        settings.setShowAllDiscoveredDevices(true);
        settings.setShowAllDiscoveredDevices(false);
        settings.setShowAllDiscoveredDevices(true);
        // Three real changes (true, false, true) each log one broad scan under the default reason
        // select-device-filter-toggle. The repeated true logs nothing.
        QCOMPARE(rig.connectionLog(), QStringList(3, QStringLiteral("Start broad scan (select-device-filter-toggle)")));
        QCOMPARE(changed.count(), 3);
        // The service's property of the same preference follows.
        QCOMPARE(serviceChanged.count(), 3);
        QVERIFY(rig.service()->showAllDiscoveredDevices());

        // Another screen's switch reads the value stored here.
        DiscoveryAppearanceSettings other;
        other.setPreferenceStore(&prefs);
        QVERIFY(other.showAllDiscoveredDevices());

        // The settings page names its own reason.
        other.setDeviceService(rig.service());
        other.setRestartReason(QStringLiteral("settings-device-filter-toggle"));
        // Clearing the recorded calls leaves only the restart caused by the next toggle.
        rig.clearCalls();
        other.setShowAllDiscoveredDevices(false);
        QCOMPARE(rig.connectionLog(), QStringList{QStringLiteral("Start broad scan (settings-device-filter-toggle)")});
        // Both objects share one store, so the first sees the false written through the second.
        QVERIFY(!settings.showAllDiscoveredDevices());
    }
};

// Creates a QCoreApplication rather than a GUI application, then runs each private slot.
QTEST_GUILESS_MAIN(TestDiscoveryAppearanceSettings)
#include "tst_discoveryappearancesettings.moc"
