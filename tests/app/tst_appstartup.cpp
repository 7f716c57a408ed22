#include "AppOptions.h"

#include <QProcess>
#include <QtTest>

using namespace qv;

class TestAppStartup : public QObject
{
    Q_OBJECT
private slots:
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("ble");
        QTest::addColumn<int>("idiom");
        QTest::addColumn<bool>("error");
        QTest::newRow("none") << QStringList{} << int(AppOptions::Ble::Automatic) << int(AppOptions::Idiom::Default) << false;
        QTest::newRow("simulated") << QStringList{"--ble=simulated"} << int(AppOptions::Ble::Simulated) << int(AppOptions::Idiom::Default) << false;
        QTest::newRow("bluetooth spaced") << QStringList{"--ble", "bluetooth"} << int(AppOptions::Ble::Bluetooth) << int(AppOptions::Idiom::Default) << false;
        QTest::newRow("phone") << QStringList{"--idiom=phone"} << int(AppOptions::Ble::Automatic) << int(AppOptions::Idiom::Phone) << false;
        QTest::newRow("tablet") << QStringList{"--idiom", "tablet"} << int(AppOptions::Ble::Automatic) << int(AppOptions::Idiom::Tablet) << false;
        QTest::newRow("bad ble") << QStringList{"--ble=zigbee"} << int(AppOptions::Ble::Automatic) << int(AppOptions::Idiom::Default) << true;
        QTest::newRow("bad idiom") << QStringList{"--idiom=watch"} << int(AppOptions::Ble::Automatic) << int(AppOptions::Idiom::Default) << true;
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(int, ble);
        QFETCH(int, idiom);
        QFETCH(bool, error);
        const AppOptions o = parseAppOptions(QStringList{"qorview"} + args);
        QCOMPARE(int(o.ble), ble);
        QCOMPARE(int(o.idiom), idiom);
        QCOMPARE(!o.error.isEmpty(), error);
    }

    // The app starts, shows its window and exits with 0 when asked to quit.
    void startsAndQuitsCleanly()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QTemporaryDir config;
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        if (!env.contains(QStringLiteral("DISPLAY")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        else
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QORVIEW_APP_BINARY), {QStringLiteral("--ble=simulated"), QStringLiteral("--quit-after"), QStringLiteral("1.5")});
        QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));
        QVERIFY2(p.waitForFinished(60000), "the app did not quit");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 0, qPrintable(QString::fromUtf8(p.readAllStandardError())));
    }
};

QTEST_GUILESS_MAIN(TestAppStartup)
#include "tst_appstartup.moc"
