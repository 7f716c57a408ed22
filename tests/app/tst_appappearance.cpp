/*
 * Tests the appearance enum helpers and AppAppearanceSetting against a Preferences file in a
 * temporary directory. rawValues and rows pin the three cases, their stored texts and the picker's
 * display rows. effectiveDark checks how a stored text and the platform's dark flag combine into
 * raw and dark. followsThePreference checks that writes to the store reach the setting and that
 * its signals fire only on real changes.
 */
#include "AppAppearance.h"
#include "Preferences.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;

class TestAppAppearance : public QObject
{
    Q_OBJECT
private slots:
    void rawValues()
    {
        QCOMPARE(appearance::allCases.size(), std::size_t(3));
        QCOMPARE(appearance::rawValue(appearance::allCases[0]), QStringLiteral("system"));
        QCOMPARE(appearance::rawValue(appearance::allCases[1]), QStringLiteral("light"));
        QCOMPARE(appearance::rawValue(appearance::allCases[2]), QStringLiteral("dark"));
        // Each case's raw text must parse back to that same case.
        for (AppAppearance a : appearance::allCases)
            QCOMPARE(appearance::fromRawValue(appearance::rawValue(a)), a);
        // Parsing is case-sensitive, so "Dark" is refused, and so is a null string.
        QVERIFY(!appearance::fromRawValue(QStringLiteral("Dark")));
        QVERIFY(!appearance::fromRawValue(QString()));
    }

    void rows()
    {
        // The rows follow the order of allCases: display texts are capitalised, while values are
        // the stored raw texts.
        const QVariantList rows = appearance::rows();
        QCOMPARE(rows.size(), 3);
        const QStringList texts{QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")};
        const QStringList values{QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows[i].toMap().value(QStringLiteral("text")).toString(), texts[i]);
            QCOMPARE(rows[i].toMap().value(QStringLiteral("value")).toString(), values[i]);
        }
    }

    void effectiveDark_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("dark");
        // A null stored text means no key is written at all, so the setting reads "system" and
        // follows systemDark.
        QTest::newRow("nothing stored, light system") << QString() << false << "system" << false;
        QTest::newRow("nothing stored, dark system") << QString() << true << "system" << true;
        QTest::newRow("light on a dark system") << "light" << true << "light" << false;
        QTest::newRow("dark on a light system") << "dark" << false << "dark" << true;
        // An unknown stored text reads as "system", so dark follows the platform flag, which is
        // true here.
        QTest::newRow("unknown text") << "purple" << true << "system" << true;
    }
    void effectiveDark()
    {
        QFETCH(QString, stored);
        QFETCH(bool, systemDark);
        QFETCH(QString, raw);
        QFETCH(bool, dark);
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
        // isNull, not isEmpty, separates writing nothing from writing a text.
        if (!stored.isNull())
            prefs.setValue(QStringLiteral("appAppearance"), stored);
        AppAppearanceSetting setting;
        setting.setSystemDark(systemDark);
        setting.setPreferenceStore(&prefs);
        QCOMPARE(setting.raw(), raw);
        QCOMPARE(setting.dark(), dark);
    }

    // A choice stored elsewhere (the settings sheet) reaches the setting at once; only real
    // changes notify.
    void followsThePreference()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
        AppAppearanceSetting setting;
        setting.setSystemDark(false);
        setting.setPreferenceStore(&prefs);
        QSignalSpy darkSpy(&setting, &AppAppearanceSetting::darkChanged);
        QSignalSpy rawSpy(&setting, &AppAppearanceSetting::rawChanged);

        // The value is written through prefs, not the setting, and the setting must still notice
        // it, firing each signal once.
        prefs.setValue(QStringLiteral("appAppearance"), QStringLiteral("dark"));
        QVERIFY(setting.dark());
        QCOMPARE(darkSpy.count(), 1);
        QCOMPARE(rawSpy.count(), 1);

        // Writing the same value again changes nothing, so neither spy counts.
        prefs.setValue(QStringLiteral("appAppearance"), QStringLiteral("dark"));
        QCOMPARE(darkSpy.count(), 1);
        QCOMPARE(rawSpy.count(), 1);

        // System on a dark platform stays dark: the raw text changes, the drawing does not.
        setting.setSystemDark(true);
        // setRaw writes back into the store. raw moves from "dark" to "system", but with
        // systemDark true the drawing stays dark, so only rawChanged fires.
        setting.setRaw(QStringLiteral("system"));
        QCOMPARE(prefs.stringValue(QStringLiteral("appAppearance"), {}), QStringLiteral("system"));
        QVERIFY(setting.dark());
        QCOMPARE(darkSpy.count(), 1);
        QCOMPARE(rawSpy.count(), 2);

        // An unknown text is refused and nothing is stored.
        setting.setRaw(QStringLiteral("Dark"));
        QCOMPARE(prefs.stringValue(QStringLiteral("appAppearance"), {}), QStringLiteral("system"));

        // With raw at "system", switching the platform to light turns dark off and fires
        // darkChanged a second time.
        setting.setSystemDark(false);
        QVERIFY(!setting.dark());
        QCOMPARE(darkSpy.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestAppAppearance)
#include "tst_appappearance.moc"
