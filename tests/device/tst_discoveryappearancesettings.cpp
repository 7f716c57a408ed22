#include "DiscoveryAppearanceSettings.h"
#include "Preferences.h"
#include "StubDeviceService.h"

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
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
        DiscoveryAppearanceSettings settings;
        settings.setPreferenceStore(&prefs);
        QCOMPARE(settings.appAppearanceRaw(), QStringLiteral("system"));
        QVERIFY(!settings.showAllDiscoveredDevices());
        const QVariantList rows = settings.themeRows();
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
        settings.setAppAppearanceRaw(QStringLiteral("Dark"));
        QCOMPARE(prefs.stringValue(QStringLiteral("appAppearance"), {}), QStringLiteral("dark"));
    }

    // Each real change of the filter is stored and restarts discovery once; re-storing the same
    // value does nothing.
    void filterRestartsDiscovery()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
        test::StubDeviceService service;
        DiscoveryAppearanceSettings settings;
        settings.setPreferenceStore(&prefs);
        settings.setDeviceService(&service);
        QSignalSpy changed(&settings, &DiscoveryAppearanceSettings::showAllDiscoveredDevicesChanged);

        settings.setShowAllDiscoveredDevices(false);
        QCOMPARE(service.calls(), QStringList());

        settings.setShowAllDiscoveredDevices(true);
        QVERIFY(prefs.boolValue(QStringLiteral("showAllDiscoveredDevices"), false));
        settings.setShowAllDiscoveredDevices(true);
        settings.setShowAllDiscoveredDevices(false);
        settings.setShowAllDiscoveredDevices(true);
        QCOMPARE(service.calls(), QStringList(3, QStringLiteral("restartDiscovery:select-device-filter-toggle")));
        QCOMPARE(changed.count(), 3);

        // Another screen's switch reads the value stored here.
        DiscoveryAppearanceSettings other;
        other.setPreferenceStore(&prefs);
        QVERIFY(other.showAllDiscoveredDevices());

        // The settings page names its own reason.
        other.setDeviceService(&service);
        other.setRestartReason(QStringLiteral("settings-device-filter-toggle"));
        service.clearCalls();
        other.setShowAllDiscoveredDevices(false);
        QCOMPARE(service.calls(), QStringList{QStringLiteral("restartDiscovery:settings-device-filter-toggle")});
        QVERIFY(!settings.showAllDiscoveredDevices());
    }
};

QTEST_GUILESS_MAIN(TestDiscoveryAppearanceSettings)
#include "tst_discoveryappearancesettings.moc"
