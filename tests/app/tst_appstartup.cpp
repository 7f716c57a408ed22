/*
 * Tests launch-option parsing and runs the real app binary as a child process. The parse tests
 * call parseAppOptions with a program name put in front. The process tests get an environment that
 * points the XDG config and data folders at a temporary folder, drops the deployment-file
 * variable, and picks the offscreen platform when there is no DISPLAY. They then start the app
 * with --ble=simulated and usually --quit-after, and check the exit code, the console lines and
 * the files left behind. m_config is shared by every call to environment(); tests that seed their
 * own files replace XDG_CONFIG_HOME after calling it.
 */
#include "AppOptions.h"
#include "DeploymentSettings.h"
#include "Preferences.h"
#include "TestSupport.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <csignal>

using namespace qv;

namespace {
// The app asks its update server once its window shows: in tests that is a closed loopback port.
void writeLoopbackDeployment(const QString &configDir)
{
    // mkpath also makes any missing parent folders. If the file cannot be opened, nothing is
    // written and no error is reported.
    QDir().mkpath(configDir + QStringLiteral("/QorView"));
    QFile file(configDir + QStringLiteral("/QorView/deployment.ini"));
    if (file.open(QIODevice::WriteOnly))
        file.write("updateServer=https://127.0.0.1:9\n");
}
} // namespace

// Each private slot is one test; a slot named X_data supplies rows for slot X. The helpers above
// the slots are not tests.
class TestAppStartup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;

    // The method is const, but every call rewrites the loopback deployment file in m_config before
    // copying the system environment.
    QProcessEnvironment environment() const
    {
        writeLoopbackDeployment(m_config.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_config.path());
        // This stops a value inherited from the shell from pointing the child at another
        // deployment file.
        env.remove(QString::fromLatin1(DeploymentSettings::FileVariable));
        // Without a display the child draws offscreen. With one, any inherited QT_QPA_PLATFORM is
        // removed so the default platform is used.
        if (!env.contains(QStringLiteral("DISPLAY")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        else
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return env;
    }

    // Runs the app to its end; returns standard output.
    QByteArray run(const QStringList &args, const QByteArray &input, int expectedExit, const QProcessEnvironment &env)
    {
        // A failure comes back as text starting "not started", "did not finish" or "exit N:",
        // which callers test as prefixes. Only success returns stdout.
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(qv::test::appBinary(), args);
        if (!p.waitForStarted(10000))
            return "not started: " + p.errorString().toUtf8();
        // Closing the write channel after the input lets an app that reads stdin see end of input.
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000)) {
            // On a timeout the child is killed and waited for, so no process outlives the test.
            p.kill();
            p.waitForFinished();
            return "did not finish";
        }
        const QByteArray err = p.readAllStandardError();
        // Both a crash and an unexpected exit code fail, with stderr attached; on success stderr
        // is dropped.
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != expectedExit)
            return "exit " + QByteArray::number(p.exitCode()) + ": " + err;
        return p.readAllStandardOutput();
    }

private slots:
    void options_data()
    {
        // ble and idiom are enum values as ints; error is true when the parser filled
        // AppOptions::error.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("ble");
        QTest::addColumn<int>("idiom");
        QTest::addColumn<bool>("error");
        QTest::newRow("none") << QStringList{} << int(AppOptions::Ble::Automatic) << int(AppOptions::Idiom::Default) << false;
        QTest::newRow("simulated") << QStringList{"--ble=simulated"} << int(AppOptions::Ble::Simulated) << int(AppOptions::Idiom::Default) << false;
        // Values are accepted both as "--opt=value" and as a separate following argument.
        QTest::newRow("bluetooth spaced") << QStringList{"--ble", "bluetooth"} << int(AppOptions::Ble::Bluetooth) << int(AppOptions::Idiom::Default) << false;
        QTest::newRow("phone") << QStringList{"--idiom=phone"} << int(AppOptions::Ble::Automatic) << int(AppOptions::Idiom::Phone) << false;
        QTest::newRow("tablet") << QStringList{"--idiom", "tablet"} << int(AppOptions::Ble::Automatic) << int(AppOptions::Idiom::Tablet) << false;
        // An unknown value sets an error and leaves the option at its default.
        QTest::newRow("bad ble") << QStringList{"--ble=zigbee"} << int(AppOptions::Ble::Automatic) << int(AppOptions::Idiom::Default) << true;
        QTest::newRow("bad idiom") << QStringList{"--idiom=watch"} << int(AppOptions::Ble::Automatic) << int(AppOptions::Idiom::Default) << true;
        QTest::newRow("screenshot") << QStringList{"--screenshot=a.png", "--quit-after=2"} << int(AppOptions::Ble::Automatic) << int(AppOptions::Idiom::Default) << false;
        // The picture is taken as the app quits: without a moment to quit it would never be taken.
        QTest::newRow("screenshot alone") << QStringList{"--screenshot", "a.png"} << int(AppOptions::Ble::Automatic) << int(AppOptions::Idiom::Default) << true;
        // An empty value after "=" is an error even when a quit time is given.
        QTest::newRow("screenshot empty") << QStringList{"--screenshot=", "--quit-after=2"} << int(AppOptions::Ble::Automatic) << int(AppOptions::Idiom::Default) << true;
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(int, ble);
        QFETCH(int, idiom);
        QFETCH(bool, error);
        // The parser treats the first element as the program, so "qorview" is put first.
        const AppOptions o = parseAppOptions(QStringList{"qorview"} + args);
        QCOMPARE(int(o.ble), ble);
        QCOMPARE(int(o.idiom), idiom);
        QCOMPARE(!o.error.isEmpty(), error);
        // Neither simulated flag is set by any row above.
        QVERIFY(!o.simulatedRecording);
        QVERIFY(!o.simulatedAlarms);
    }

    void simulatedRecordingOption()
    {
        // --simulated-recording does not also turn on the simulated alarms.
        const AppOptions o = parseAppOptions({"qorview", "--ble=simulated", "--simulated-recording"});
        QVERIFY(o.simulatedRecording);
        QVERIFY(!o.simulatedAlarms);
        QVERIFY(o.error.isEmpty());
    }

    void simulatedAlarmsOption()
    {
        // Likewise, --simulated-alarms leaves simulatedRecording off.
        const AppOptions o = parseAppOptions({"qorview", "--ble=simulated", "--simulated-alarms"});
        QVERIFY(o.simulatedAlarms);
        QVERIFY(!o.simulatedRecording);
        QVERIFY(o.error.isEmpty());
    }

    // Only the exact argument clears the stored EDA layout; a near miss with a leading dash more
    // or less, another case or a value is an unknown argument, set aside with the others.
    void resetArgument_data()
    {
        // reset is the expected resetEdaLayout flag; ignored is the expected list of set-aside
        // arguments, in order.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QStringList>("ignored");
        QTest::newRow("exact") << QStringList{"-ui_testing_reset_eda_layout"} << true << QStringList{};
        QTest::newRow("among others") << QStringList{"--ble=simulated", "-ui_testing_reset_eda_layout", "--idiom=phone"} << true
                                      << QStringList{};
        QTest::newRow("two dashes") << QStringList{"--ui_testing_reset_eda_layout"} << false
                                    << QStringList{"--ui_testing_reset_eda_layout"};
        // A near miss next to the exact form: the reset still happens and the near miss is still
        // set aside.
        QTest::newRow("two dashes beside the exact one")
            << QStringList{"--ui_testing_reset_eda_layout", "-ui_testing_reset_eda_layout"} << true
            << QStringList{"--ui_testing_reset_eda_layout"};
        QTest::newRow("three dashes") << QStringList{"---ui_testing_reset_eda_layout"} << false
                                      << QStringList{"---ui_testing_reset_eda_layout"};
        QTest::newRow("no dash") << QStringList{"ui_testing_reset_eda_layout"} << false
                                 << QStringList{"ui_testing_reset_eda_layout"};
        QTest::newRow("other case") << QStringList{"-UI_testing_reset_eda_layout"} << false
                                    << QStringList{"-UI_testing_reset_eda_layout"};
        QTest::newRow("trailing blank") << QStringList{"-ui_testing_reset_eda_layout "} << false
                                        << QStringList{"-ui_testing_reset_eda_layout "};
        QTest::newRow("two dashes with a value") << QStringList{"--ui_testing_reset_eda_layout=1"} << false
                                                 << QStringList{"--ui_testing_reset_eda_layout=1"};
        QTest::newRow("inside another") << QStringList{"x-ui_testing_reset_eda_layout"} << false
                                        << QStringList{"x-ui_testing_reset_eda_layout"};
        QTest::newRow("with a value") << QStringList{"-ui_testing_reset_eda_layout=1"} << false
                                      << QStringList{"-ui_testing_reset_eda_layout=1"};
        // The value of --screenshot, not an argument of its own.
        QTest::newRow("as a value") << QStringList{"--screenshot", "-ui_testing_reset_eda_layout", "--quit-after=1"} << false
                                    << QStringList{};
        // With no arguments, nothing is reset and nothing is ignored.
        QTest::newRow("none") << QStringList{} << false << QStringList{};
    }
    void resetArgument()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, reset);
        QFETCH(QStringList, ignored);
        const AppOptions o = parseAppOptions(QStringList{"qorview"} + args);
        QCOMPARE(o.resetEdaLayout, reset);
        QCOMPARE(o.ignored, ignored);
    }

    // Arguments that are none of ours are set aside, in order, and the rest still counts.
    void ignoredArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("ignored");
        // "--idiom phone" is taken as a pair, so "phone" is not set aside.
        QTest::newRow("none") << QStringList{"--ble=simulated", "--idiom", "phone"} << QStringList{};
        // An unknown dash option and the word after it are both set aside, while --ble=simulated
        // still counts.
        QTest::newRow("macOS pair") << QStringList{"-NSDocumentRevisionsDebugMode", "YES", "--ble=simulated"}
                                    << QStringList{"-NSDocumentRevisionsDebugMode", "YES"};
        QTest::newRow("misspelt") << QStringList{"--simulated-recordings", "--idiom=phone"} << QStringList{"--simulated-recordings"};
        // A known flag given a value is set aside rather than treated as an error.
        QTest::newRow("flag with a value") << QStringList{"--simulated-recording=yes"} << QStringList{"--simulated-recording=yes"};
        QTest::newRow("other case") << QStringList{"--BLE=simulated"} << QStringList{"--BLE=simulated"};
        QTest::newRow("bare word") << QStringList{"file.txt"} << QStringList{"file.txt"};
    }
    void ignoredArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, ignored);
        const AppOptions o = parseAppOptions(QStringList{"qorview"} + args);
        QCOMPARE(o.ignored, ignored);
        QVERIFY(o.error.isEmpty());
        // Ignored arguments never switch on a print mode.
        QCOMPARE(int(o.print), int(AppOptions::Print::None));
        // ignoredArgumentsText gives empty text exactly when the list is empty.
        QCOMPARE(ignoredArgumentsText(ignored).isEmpty(), ignored.isEmpty());
    }

    void printOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("print");
        QTest::newRow("help") << QStringList{"--help"} << int(AppOptions::Print::Help);
        // -h is found even after unknown arguments.
        QTest::newRow("-h among unknown ones") << QStringList{"-NSDocumentRevisionsDebugMode", "YES", "-h"} << int(AppOptions::Print::Help);
        QTest::newRow("help-all") << QStringList{"--help-all"} << int(AppOptions::Print::HelpAll);
        QTest::newRow("version") << QStringList{"--version"} << int(AppOptions::Print::Version);
        QTest::newRow("-v") << QStringList{"-v"} << int(AppOptions::Print::Version);
        // When two print options are given, the first one decides.
        QTest::newRow("first one wins") << QStringList{"--version", "--help"} << int(AppOptions::Print::Version);
        // The option names must match whole; a longer word is not taken as help.
        QTest::newRow("not a help") << QStringList{"--helpme"} << int(AppOptions::Print::None);
    }
    void printOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(int, print);
        QCOMPARE(int(parseAppOptions(QStringList{"qorview"} + args).print), print);
    }

    // Unknown arguments neither stop the app nor change its exit code; they are logged once.
    void startsWithUnknownArguments()
    {
        // The process is started here rather than through run(), so stderr can be read on success.
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(qv::test::appBinary(),
                {QStringLiteral("-NSDocumentRevisionsDebugMode"), QStringLiteral("YES"), QStringLiteral("--frobnicate"),
                 QStringLiteral("--ble=simulated"), QStringLiteral("--quit-after=0.5")});
        QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));
        QVERIFY2(p.waitForFinished(60000), "the app did not quit");
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 0, qPrintable(err));
        // Unknown arguments are reported in one line that lists each of them quoted, in order, and
        // produce no "Unknown option" text.
        QCOMPARE(err.count(QStringLiteral("Ignoring launch arguments")), 1);
        QVERIFY2(err.contains(QStringLiteral("\"-NSDocumentRevisionsDebugMode\" \"YES\" \"--frobnicate\"")), qPrintable(err));
        QVERIFY(!err.contains(QStringLiteral("Unknown option")));
    }

    // "--help" and "--version" still print and end the app, whatever else is given.
    void helpAndVersionWithUnknownArguments()
    {
        // Help is asked for with empty stdin and must exit with 0 even after unknown arguments.
        const QByteArray help = run({QStringLiteral("-NSDocumentRevisionsDebugMode"), QStringLiteral("YES"), QStringLiteral("--help")}, {}, 0,
                                    environment());
        // The layout reset is listed in the one spelling that works.
        QVERIFY2(help.contains("\n-ui_testing_reset_eda_layout (exactly so, with one dash)"), help.constData());
        // The two-dash spelling must not appear anywhere in the help text.
        QVERIFY2(!help.contains("--ui_testing_reset_eda_layout"), help.constData());
        QVERIFY2(help.contains("21"), help.constData());
        const QByteArray version = run({QStringLiteral("--frobnicate"), QStringLiteral("--version")}, {}, 0, environment());
        // QORVIEW_VERSION is a macro the test build must define.
        QVERIFY2(version.contains(QORVIEW_VERSION), version.constData());
    }

    // Every line the app prints starts with its time and category; the text follows word for word.
    void consoleLinesCarryTimeAndCategory()
    {
        // With no remembered recorder, the app prints the device-selection line on stdout.
        const QByteArray out = run({QStringLiteral("--ble=simulated"), QStringLiteral("--quit-after=0.5")}, {}, 0, environment());
        // The expected line is a timestamp (four-digit year, then month, day, and time with
        // milliseconds), the [console] category, and then the exact text. MultilineOption lets ^
        // and $ match each line.
        const QRegularExpression line(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[console\\] connection status: false; device name: \"none\"$"),
            QRegularExpression::MultilineOption);
        QVERIFY2(line.match(QString::fromUtf8(out)).hasMatch(), out.constData());
    }

    // The app starts, shows its window and exits with 0 when asked to quit.
    void startsAndQuitsCleanly()
    {
        // Builds its own fresh config folder with the same steps as environment(), instead of the
        // shared m_config.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QTemporaryDir config;
        writeLoopbackDeployment(config.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), config.path());
        env.remove(QString::fromLatin1(DeploymentSettings::FileVariable));
        if (!env.contains(QStringLiteral("DISPLAY")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        else
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        // The quit time is given as a separate argument, here 1.5 seconds.
        p.start(qv::test::appBinary(), {QStringLiteral("--ble=simulated"), QStringLiteral("--quit-after"), QStringLiteral("1.5")});
        QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));
        QVERIFY2(p.waitForFinished(60000), "the app did not quit");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 0, qPrintable(QString::fromUtf8(p.readAllStandardError())));
    }

    // The app on the simulated recorders draws its window and saves it when asked to.
    void savesAScreenshot()
    {
        const QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("shot.png"));
        // The screenshot path follows --screenshot as a separate argument; the picture is saved
        // when the app quits.
        const QByteArray result = run({QStringLiteral("--ble=simulated"), QStringLiteral("--quit-after=1.5"), QStringLiteral("--screenshot"), file},
                                      {}, 0, environment());
        // run() returns stdout on success, so any of its failure prefixes means the app did not
        // run through.
        QVERIFY2(!result.startsWith("exit") && !result.startsWith("did not") && !result.startsWith("not started"), result.constData());
        const QImage image(file);
        QVERIFY2(!image.isNull(), qPrintable(file));
        // More than 100 pixels on each side shows the window was actually drawn, not saved as a
        // near-empty image.
        QVERIFY(image.width() > 100 && image.height() > 100);
    }

    // The interface-test option clears the stored EDA layout (orders, preset, analysis charts,
    // visibility) before anything is shown; the readability values and other keys stay. Spelt
    // with two dashes it clears nothing.
    void resetEdaLayoutOption_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("clears");
        QTest::newRow("one dash") << QStringLiteral("-ui_testing_reset_eda_layout") << true;
        QTest::newRow("two dashes") << QStringLiteral("--ui_testing_reset_eda_layout") << false;
    }
    void resetEdaLayoutOption()
    {
        QFETCH(QString, argument);
        QFETCH(bool, clears);
        // This test has its own config folder. The app reads QorView/QorView.conf under it in INI
        // format.
        const QTemporaryDir config;
        QDir().mkpath(config.filePath(QStringLiteral("QorView")));
        const QString file = config.filePath(QStringLiteral("QorView/QorView.conf"));
        {
            // The seeding QSettings sits in its own scope, so it is destroyed, and its values
            // written to the file, before the app starts.
            QSettings seed(file, QSettings::IniFormat);
            seed.setValue(QStringLiteral("eda.layout.order.all"), QStringLiteral("electrical,scl"));
            seed.setValue(QStringLiteral("eda.chartPreset.profile.edaVorn"), QStringLiteral("All"));
            seed.setValue(QStringLiteral("eda.analysis.secondaryChart.profile.edaVorn"), QStringLiteral("electrical"));
            seed.setValue(QStringLiteral("eda.series.visibility.advanced.conductance"), QStringLiteral("conductanceImag"));
            seed.setValue(QStringLiteral("eda.readability.pack"), QStringLiteral("focus"));
            seed.setValue(QStringLiteral("eda.readability.custom.cardScale"), 1.3);
            seed.setValue(QStringLiteral("appAppearance"), QStringLiteral("dark"));
        }
        QProcessEnvironment env = environment();
        // Only the config home is replaced, so the app reads the seeded file; the data home stays
        // in m_config.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        const QByteArray result =
            run({QStringLiteral("--ble=simulated"), QStringLiteral("--quit-after=0.5"), argument}, {}, 0, env);
        QVERIFY2(!result.startsWith("exit") && !result.startsWith("did not") && !result.startsWith("not started"), result.constData());
        // The file is opened again after the child has exited, so it shows what the app left.
        QSettings after(file, QSettings::IniFormat);
        QCOMPARE(after.contains(QStringLiteral("eda.layout.order.all")), !clears);
        QCOMPARE(after.contains(QStringLiteral("eda.chartPreset.profile.edaVorn")), !clears);
        QCOMPARE(after.contains(QStringLiteral("eda.analysis.secondaryChart.profile.edaVorn")), !clears);
        QCOMPARE(after.contains(QStringLiteral("eda.series.visibility.advanced.conductance")), !clears);
        QCOMPARE(after.value(QStringLiteral("eda.readability.pack")).toString(), QStringLiteral("focus"));
        QCOMPARE(after.value(QStringLiteral("eda.readability.custom.cardScale")).toDouble(), 1.3);
        QCOMPARE(after.value(QStringLiteral("appAppearance")).toString(), QStringLiteral("dark"));
    }

    // The window's first screen: device selection (which says so on the console) unless the
    // sign-in was not completed or the interface tests ask for the EDA charts alone.
    void firstScreen_data()
    {
        // preferences is text appended after a [General] header; an empty string leaves that
        // header alone.
        QTest::addColumn<QString>("preferences");
        QTest::addColumn<QString>("edaVariable"); // "-": unset
        QTest::addColumn<bool>("deviceSelection");
        QTest::newRow("fresh install") << QString() << "-" << true;
        QTest::newRow("signed out") << "onboardingCompleted=false\n" << "-" << false;
        QTest::newRow("signed in") << "onboardingCompleted=true\n" << "-" << true;
        QTest::newRow("EDA view") << QString() << "1" << false;
        // As in the parsing rules, "1 " and "yes" are not requests, so device selection shows.
        QTest::newRow("EDA view, blank after") << QString() << "1 " << true;
        QTest::newRow("EDA view, yes") << QString() << "yes" << true;
    }
    void firstScreen()
    {
        QFETCH(QString, preferences);
        QFETCH(QString, edaVariable);
        QFETCH(bool, deviceSelection);
        const QTemporaryDir config;
        QDir().mkpath(config.filePath(QStringLiteral("QorView")));
        QFile prefs(config.filePath(QStringLiteral("QorView/QorView.conf")));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        // The file is written by hand, so the rows control the exact text the app reads.
        prefs.write("[General]\n" + preferences.toUtf8());
        prefs.close();
        QProcessEnvironment env = environment();
        // The loopback deployment file is written here as well, because XDG_CONFIG_HOME now points
        // at this folder.
        writeLoopbackDeployment(config.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), config.path());
        // When the row says unset, the variable is removed, so a value in the test runner's shell
        // cannot count.
        if (edaVariable != QLatin1String("-"))
            env.insert(QStringLiteral("UI_TEST_SHOW_EDA_VIEW"), edaVariable);
        else
            env.remove(QStringLiteral("UI_TEST_SHOW_EDA_VIEW"));
        const QByteArray out = run({QStringLiteral("--ble=simulated"), QStringLiteral("--quit-after=0.5")}, {}, 0, env);
        QVERIFY2(!out.startsWith("exit") && !out.startsWith("did not") && !out.startsWith("not started"), out.constData());
        // Device selection is recognized by its console line.
        QCOMPARE(out.contains("connection status: false; device name: \"none\""), deviceSelection);
    }

    void helpNamesTheDeploymentFile()
    {
        const QByteArray out = run({QStringLiteral("--help")}, {}, 0, environment());
        // The help text names the deployment file under the config home the child was given
        // (m_config), the variable that overrides it, and the hash option.
        QVERIFY2(out.contains(QDir(m_config.path()).filePath(QStringLiteral("QorView/deployment.ini")).toUtf8()), out.constData());
        QVERIFY2(out.contains("QORVIEW_DEPLOYMENT_FILE"), out.constData());
        QVERIFY2(out.contains("--hash-leader-password"), out.constData());
    }

    // The printed line, put in a deployment file, lets exactly that password in.
    void hashLeaderPassword()
    {
        // The password comes on stdin, ending with a newline. The output must be a single
        // deployment line, and it must not repeat the password.
        const QByteArray out = run({QStringLiteral("--hash-leader-password")}, "Qor Leader 13!\n", 0, environment());
        QVERIFY2(out.startsWith("leaderPasswordHash=pbkdf2-sha256$"), out.constData());
        QVERIFY(!out.contains("Qor Leader"));
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("deployment.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The printed output goes into a deployment file unchanged. That file is then loaded in
        // this process, where the exact password is accepted and the same one without its last
        // character is refused.
        file.write(out);
        file.close();
        DeploymentSettings settings;
        settings.load(file.fileName());
        QVERIFY(settings.hasLeaderPassword());
        QVERIFY(settings.verifyLeaderPassword(QStringLiteral("Qor Leader 13!")));
        QVERIFY(!settings.verifyLeaderPassword(QStringLiteral("Qor Leader 13")));
    }

    void hashLeaderPasswordRefusesAnEmptyOne()
    {
        // An empty line on stdin makes the app exit with 2 and print nothing.
        const QByteArray out = run({QStringLiteral("--hash-leader-password")}, "\n", 2, environment());
        QVERIFY2(out.isEmpty(), out.constData());
    }

    // A deployment file with a server the app must not use does not stop the app.
    void startsWithARejectedDeploymentSetting()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("site.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The update server stays on the loopback port: the rejected line is another one.
        file.write("updateServer=https://127.0.0.1:9\nmanualAddress=http://plain.example.org\n");
        file.close();
        QProcessEnvironment env = environment();
        // The file is handed over through the deployment-file variable instead of the config
        // folder.
        env.insert(QString::fromLatin1(DeploymentSettings::FileVariable), file.fileName());
        const QByteArray out = run({QStringLiteral("--ble=simulated"), QStringLiteral("--idiom=phone"), QStringLiteral("--quit-after"), QStringLiteral("0.5")}, {}, 0, env);
        // Only crashing or hanging fails here; the rejected line itself is not looked for in the
        // output.
        QVERIFY2(!out.startsWith("exit") && !out.startsWith("did not"), out.constData());
    }

    // Broken local files, one start each: the app starts, names the problem in one log line and
    // leaves the file (or the copy it kept before writing anything) byte for byte.
    void startsOnABrokenFile_data()
    {
        QTest::addColumn<bool>("deployment"); // the deployment file, else the preferences
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem"); // what the one line says
        QTest::addColumn<QString>("kept");    // the original is kept as QorView.conf<kept>; empty: stays
        QTest::addColumn<QString>("recorder"); // the remembered recorder the app starts with

        // Bytes of no text encoding, the same each run.
        QByteArray noise(3000, Qt::Uninitialized);
        // A fixed-seed 32-bit xorshift (shifts 13, 17, 5); the top byte of each state becomes one
        // byte of noise.
        quint32 x = 2463534242u;
        for (char &c : noise) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x >> 24);
        }
        // Unreadable preferences are kept as QorView.conf.unreadable, and the app starts with no
        // remembered recorder.
        QTest::newRow("preferences: random bytes")
            << false << noise << QStringLiteral("Preferences: cannot read") << QStringLiteral(".unreadable") << "none";
        QTest::newRow("preferences: format error")
            << false << QByteArray("[General]\nshowAllDiscoveredDevices=true\n[broken\nkey\n")
            << QStringLiteral("Preferences: cannot read") << QStringLiteral(".unreadable") << "none";
        // A serialized variant of a type the app does not know is enough to set the whole file
        // aside.
        QTest::newRow("preferences: unknown type")
            << false << QByteArray("[General]\nreduceMotion=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5NopeX)\n")
            << QStringLiteral("stored reduceMotion holds a value of a type this app does not know") << QStringLiteral(".unreadable") << "none";
        // A value outside the allowed set sets the file aside as .refused. The log line lists the
        // allowed values and the default kept.
        QTest::newRow("preferences: unknown theme")
            << false << QByteArray("[General]\nappAppearance=purple\n")
            << QStringLiteral("stored appAppearance=\"purple\" refused (not one of system, light, dark); keeping the default \"system\"")
            << QStringLiteral(".refused") << "none";
        QTest::newRow("preferences: unknown idiom")
            << false << QByteArray("[General]\ndeviceIdiom=watch\n")
            << QStringLiteral("stored deviceIdiom=\"watch\" refused") << QStringLiteral(".refused") << "none";
        QTest::newRow("preferences: unknown role")
            << false << QByteArray("[General]\nuserRole=admin\n")
            << QStringLiteral("stored userRole=\"admin\" refused (not one of empty, participant, leader); keeping the default \"leader\"")
            << QStringLiteral(".refused") << "none";
        // A non-finite number and one far above any sensible value are both refused as out of
        // range.
        QTest::newRow("preferences: not a number")
            << false << QByteArray("[General]\neda.readability.custom.cardScale=nan\n")
            << QStringLiteral("stored eda.readability.custom.cardScale=\"nan\" refused (out of range); keeping the default \"1\"")
            << QStringLiteral(".refused") << "none";
        QTest::newRow("preferences: huge number")
            << false << QByteArray("[General]\neda.readability.custom.gridOpacity=1e308\n")
            << QStringLiteral("stored eda.readability.custom.gridOpacity=\"1e308\" refused (out of range)") << QStringLiteral(".refused") << "none";
        QTest::newRow("preferences: script link")
            << false << QByteArray("[General]\nDetailView.lastInstructionURL=javascript:alert(1)\n")
            << QStringLiteral("stored DetailView.lastInstructionURL=\"javascript:alert(1)\" refused (not an https address)")
            << QStringLiteral(".refused") << "none";
        // A settings file far larger than any real one is not read: the remembered recorder in it
        // is not used, and the file is kept as it was.
        QByteArray huge = "[General]\nSelectedDeviceName=V2-0417\n";
        // The line is repeated until the file exceeds Preferences::MaxFileBytes. Its first line
        // names a recorder, which must not be used.
        while (huge.size() <= Preferences::MaxFileBytes)
            huge += "hwScl_7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417=true\n";
        QTest::newRow("preferences: too large")
            << false << huge << QStringLiteral("more than a settings file may have") << QStringLiteral(".toolarge")
            << "none";
        // Garbage among valid lines: the valid ones count.
        QTest::newRow("preferences: valid lines and garbage")
            << false << QByteArray("[General]\nSelectedDeviceName=V2-0417\n\0\0\0\0\nappAppearance=dark\n", 61)
            << QStringLiteral("Preferences: cannot read all of") << QStringLiteral(".unreadable") << "V2-0417";
        // For deployment files kept is empty: the file stays in place and must be unchanged.
        QTest::newRow("deployment: random bytes")
            << true << noise << QStringLiteral("Deployment settings: cannot read") << QString() << "none";
        QByteArray large;
        // Grown the same way, just past DeploymentSettings::MaxFileBytes.
        while (large.size() <= DeploymentSettings::MaxFileBytes)
            large += "supportPhone=+00 000 000 000\n";
        QTest::newRow("deployment: too large")
            << true << large << QStringLiteral("more than a deployment file may have") << QString() << "none";
    }

    void startsOnABrokenFile()
    {
        QFETCH(bool, deployment);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QFETCH(QString, kept);
        QFETCH(QString, recorder);
        const QTemporaryDir config;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), config.path());
        writeLoopbackDeployment(config.path());
        QDir().mkpath(config.filePath(QStringLiteral("QorView")));
        // A deployment file lives at the root of the config folder and is handed over through the
        // variable; preferences go in their usual place.
        const QString path = deployment ? config.filePath(QStringLiteral("site.ini"))
                                         : config.filePath(QStringLiteral("QorView/QorView.conf"));
        {
            // The inner scope closes the file before the app starts.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        if (deployment)
            env.insert(QString::fromLatin1(DeploymentSettings::FileVariable), path);

        QProcess p;
        p.setProcessEnvironment(env);
        p.start(qv::test::appBinary(),
                {QStringLiteral("--ble=simulated"), QStringLiteral("--quit-after"), QStringLiteral("0.5")});
        QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));
        QVERIFY2(p.waitForFinished(60000), "the app did not quit");
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 0, qPrintable(err));

        // Exactly one stderr line may contain the problem text, so the app names each problem
        // once.
        const QStringList lines = err.split(QLatin1Char('\n'));
        QStringList named;
        for (const QString &line : lines) {
            if (line.contains(problem))
                named << line;
        }
        QVERIFY2(named.size() == 1, qPrintable(err));
        if (deployment) {
            // One true thing: the file was not read.
            QVERIFY2(!err.contains(QStringLiteral("read from ") + path), qPrintable(err));
        }
        // The file to inspect is the kept copy (path plus suffix) or, when kept is empty, the
        // original path.
        const QString copy = path + kept;
        QFile file(kept.isEmpty() ? path : copy);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QVERIFY2(file.readAll() == bytes, qPrintable(file.fileName() + QStringLiteral(" changed")));
        // The log line must name the copy, so the saved bytes can be found.
        if (!kept.isEmpty())
            QVERIFY2(named.first().contains(copy), qPrintable(named.first()));
        // The stdout device-selection line shows which recorder the app actually started with.
        QVERIFY2(out.contains(QStringLiteral("device name: \"%1\"").arg(recorder)), qPrintable(out));
    }

    // SIGTERM (a session's log-out, `kill`) and SIGINT (Ctrl+C) end the app as closing its
    // window does: the loop ends and the one quit path runs, with its time limit; the exit code
    // is 0. The signal comes while the reader loads its manual (its server takes the connection
    // and never answers) or while the remembered recorder streams a recording.
    void quitsOnASignal_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("signalName");
        QTest::newRow("SIGTERM, the reader loading") << false << int(SIGTERM) << "SIGTERM";
        QTest::newRow("SIGTERM, recording") << true << int(SIGTERM) << "SIGTERM";
        QTest::newRow("SIGINT, recording") << true << int(SIGINT) << "SIGINT";
    }
    void quitsOnASignal()
    {
        QFETCH(bool, recording);
        QFETCH(int, signalNumber);
        QFETCH(QString, signalName);
        // Port 0 lets the system pick a free port, and serverPort() reports it.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        int connections = 0;
        connect(&silent, &QTcpServer::newConnection, &silent, [&] {
            // Kept open, unanswered, until the server goes.
            while (silent.hasPendingConnections()) {
                // Each accepted socket is a child of the server, so it stays open, unanswered,
                // until the server is destroyed at the end of the test.
                silent.nextPendingConnection();
                ++connections;
            }
        });
        const QTemporaryDir config;
        QDir().mkpath(config.filePath(QStringLiteral("QorView")));
        {
            QFile deployment(config.filePath(QStringLiteral("QorView/deployment.ini")));
            QVERIFY(deployment.open(QIODevice::WriteOnly));
            // The manual address points at the silent server, so the reader's load never
            // completes; the update server stays on the closed loopback port.
            deployment.write("updateServer=https://127.0.0.1:9\nmanualAddress=https://127.0.0.1:" +
                             QByteArray::number(silent.serverPort()) + "/manual.html\n");
            QFile prefs(config.filePath(QStringLiteral("QorView/QorView.conf")));
            QVERIFY(prefs.open(QIODevice::WriteOnly));
            // Onboarding is marked done. The recording rows also remember a recorder by name and
            // identifier, so the app goes on to stream from it.
            prefs.write("[General]\nonboardingCompleted=true\n");
            if (recording)
                prefs.write("SelectedDeviceName=V2-0417\nSelectedDeviceIdentifier=7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417\n");
        }
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), config.path());

        QProcess p;
        p.setProcessEnvironment(env);
        QStringList args{QStringLiteral("--ble=simulated")};
        if (recording)
            args << QStringLiteral("--simulated-recording");
        p.start(qv::test::appBinary(), args);
        QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));
        QByteArray out;
        if (recording) {
            // The recording's beats reach the console.
            QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("new peak found"), 60000);
        } else if (!QTest::qWaitFor([&] { return connections > 0 || p.state() != QProcess::Running; }, 60000)) {
            p.kill();
            p.waitForFinished();
            QSKIP("The web engine did not start here (the reader never asked for its manual).");
        }
        // The app must still be running so the signal reaches a live process.
        QCOMPARE(p.state(), QProcess::Running);
        // POSIX kill returns 0 when the signal was sent.
        QCOMPARE(::kill(pid_t(p.processId()), signalNumber), 0);
        QVERIFY2(p.waitForFinished(60000), "the app did not quit");
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 0, qPrintable(QStringLiteral("exit %1: ").arg(p.exitCode()) + err));
        const QStringList lines = err.split(QLatin1Char('\n'));
        // Exactly one line names the signal received.
        QVERIFY2(lines.filter(QStringLiteral("Quit: %1 received; quitting as when the window closes").arg(signalName)).size() == 1,
                 qPrintable(err));
        // The quit path ran to its end: the reader's view was stopped before the window went.
        const QString quitLine = QStringLiteral("Quit: %1 web view(s) stopped; the window is closed").arg(recording ? 0 : 1);
        // One web view is stopped while the reader is loading, and none while recording.
        QVERIFY2(lines.filter(quitLine).size() == 1, qPrintable(err));
        // No "Quit: not done" line may appear at all.
        QVERIFY2(lines.filter(QStringLiteral("Quit: not done")).isEmpty(), qPrintable(err));
    }

    // Settings that cannot be saved (here their folder cannot be made) do not stop the app, and
    // the log says so once, however often the app stores something.
    void saysOnceThatItsSettingsCannotBeSaved()
    {
        const QTemporaryDir config;
        // A plain file named QorView sits where the settings folder would go, so that folder
        // cannot be made.
        QFile blocker(config.filePath(QStringLiteral("QorView")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The deployment file is put at the config root and handed over through the variable,
        // because the usual folder cannot exist.
        QFile deployment(config.filePath(QStringLiteral("site.ini")));
        QVERIFY(deployment.open(QIODevice::WriteOnly));
        deployment.write("updateServer=https://127.0.0.1:9\n");
        deployment.close();
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        // The data home is a separate subfolder, apart from the blocked path.
        env.insert(QStringLiteral("XDG_DATA_HOME"), config.filePath(QStringLiteral("data")));
        env.insert(QString::fromLatin1(DeploymentSettings::FileVariable), deployment.fileName());

        QProcess p;
        p.setProcessEnvironment(env);
        // The app runs the simulated recording for one second, then quits.
        p.start(qv::test::appBinary(),
                {QStringLiteral("--ble=simulated"), QStringLiteral("--simulated-recording"), QStringLiteral("--quit-after"),
                 QStringLiteral("1")});
        QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));
        QVERIFY2(p.waitForFinished(60000), "the app did not quit");
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 0, qPrintable(err));
        // Only one "Preferences: cannot write" line may appear, and it must give the folder as the
        // reason.
        const QStringList said = err.split(QLatin1Char('\n')).filter(QStringLiteral("Preferences: cannot write"));
        QVERIFY2(said.size() == 1, qPrintable(err));
        QVERIFY2(said.first().contains(QStringLiteral("its folder cannot be made")), qPrintable(said.first()));
    }
};

// GUILESS_MAIN suffices because the app under test runs in a separate process; the moc include
// serves the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestAppStartup)
#include "tst_appstartup.moc"
