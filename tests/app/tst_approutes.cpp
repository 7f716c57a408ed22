/*
 * Table-driven checks of the approutes functions that decide how the app starts: which BLE backend
 * it uses and the line it logs, whether the recording screen or device selection shows and what
 * that prints, which root view opens from the EDA-view variable and the onboarding flag, which
 * live view a variable asks for, the EDA layout reset, and the notification authorization lines.
 * Each *_data slot builds rows, and the slot of the same name fetches and checks them. In these
 * rows an invalid QVariant becomes std::nullopt, so "unset" stays distinct from an empty string.
 * Two slots work through real objects: an AppRootModel bound to a Preferences file in a temporary
 * folder, and the reset watched through Preferences::changed.
 */
#include "AppRootModel.h"
#include "AppRoutes.h"
#include "Preferences.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <QtTest>

using namespace qv;

// A Qt Test fixture: each private slot is one test, and a slot named X_data supplies the rows for
// slot X.
class TestAppRoutes : public QObject
{
    Q_OBJECT

private slots:
    void bleBackend_data()
    {
        // The enums are stored as int columns and cast back in the test, so the table needs no
        // extra metatypes.
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("hasAdapter");
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("line");
        // The simulated line names why that backend was picked: no adapter under Automatic, or the
        // explicit --ble=simulated.
        const QString simulatedNoAdapter = QStringLiteral("Using the simulated recorders (no Bluetooth adapter)");
        const QString simulatedAsked = QStringLiteral("Using the simulated recorders (--ble=simulated)");
        const QString bluetooth = QStringLiteral("Using Bluetooth adapter");
        // Automatic follows the adapter. Simulated stays simulated whether or not an adapter is
        // present.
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
        // The log line depends only on the option and the backend already chosen. For example,
        // Automatic with no adapter gives Simulated, and that pair gives the "no Bluetooth
        // adapter" line.
        const BleBackend chosen = approutes::chooseBleBackend(AppOptions::Ble(option), hasAdapter);
        QCOMPARE(int(chosen), backend);
        QCOMPARE(approutes::bleBackendLogLine(AppOptions::Ble(option), chosen), line);
    }

    void route_data()
    {
        // A QVariant column lets a row carry no name at all; route() turns that into std::nullopt.
        QTest::addColumn<QVariant>("name"); // invalid: absent
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QString>("line"); // printed when device selection shows
        // The expected line is empty because the recording screen shows, and route() then skips
        // the line check.
        QTest::newRow("selected, connected") << QVariant(QStringLiteral("V2-0417")) << "connected" << true << QString();
        // The remembered name "none" sends even a connected recorder to device selection, and the
        // line prints that name in quotes.
        QTest::newRow("none, connected") << QVariant(QStringLiteral("none")) << "connected" << false
                                         << "connection status: true; device name: \"none\"";
        // A recorder connected without any name counts as chosen.
        QTest::newRow("absent, connected") << QVariant() << "connected" << true << QString();
        // With no name at all, the line prints the bare word absent, without quotes.
        QTest::newRow("absent, disconnected") << QVariant() << "disconnected" << false
                                              << "connection status: false; device name: absent";
        // Connecting, scanning, disconnected and error all count as not connected, so each prints
        // "connection status: false".
        QTest::newRow("selected, connecting") << QVariant(QStringLiteral("V2-0417")) << "connecting" << false
                                              << "connection status: false; device name: \"V2-0417\"";
        QTest::newRow("selected, scanning") << QVariant(QStringLiteral("V2-0417")) << "scanning" << false
                                            << "connection status: false; device name: \"V2-0417\"";
        QTest::newRow("selected, disconnected") << QVariant(QStringLiteral("V2-0417")) << "disconnected" << false
                                                << "connection status: false; device name: \"V2-0417\"";
        QTest::newRow("selected, error") << QVariant(QStringLiteral("V2-0417")) << "error" << false
                                         << "connection status: false; device name: \"V2-0417\"";
        // Only the exact "none" means nothing is remembered.
        QTest::newRow("None, connected") << QVariant(QStringLiteral("None")) << "connected" << true << QString();
        // A name made of one blank also counts as chosen: the name is not trimmed.
        QTest::newRow("blank, connected") << QVariant(QStringLiteral(" ")) << "connected" << true << QString();
    }
    void route()
    {
        QFETCH(QVariant, name);
        QFETCH(QString, status);
        QFETCH(bool, recording);
        QFETCH(QString, line);
        // An invalid QVariant becomes std::nullopt and a valid one becomes its string, so an empty
        // name and no name reach the functions differently.
        const std::optional<QString> selected = name.isValid() ? std::optional(name.toString()) : std::nullopt;
        QCOMPARE(approutes::showsRecordingScreen(selected, status), recording);
        // The device-selection line is compared only when the recording screen does not show.
        if (!recording)
            QCOMPARE(approutes::deviceSelectionLine(status, selected), line);
    }

    void root_data()
    {
        // Same convention as route_data: an invalid QVariant means the variable is not set.
        QTest::addColumn<QVariant>("variable"); // invalid: unset
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QString>("root");
        // With the variable unset, the onboarding flag decides: completed gives content, otherwise
        // onboarding.
        QTest::newRow("unset, completed") << QVariant() << true << "content";
        QTest::newRow("unset, not completed") << QVariant() << false << "onboarding";
        // Exactly "1" opens edaCharts whatever the flag says.
        QTest::newRow("1, completed") << QVariant("1") << true << "edaCharts";
        QTest::newRow("1, not completed") << QVariant("1") << false << "edaCharts";
        // "1 ", "01", "yes" and "" are not requests, so each falls back to the flag, as the unset
        // rows do.
        QTest::newRow("1 blank") << QVariant("1 ") << true << "content";
        QTest::newRow("01") << QVariant("01") << false << "onboarding";
        QTest::newRow("yes") << QVariant("yes") << true << "content";
        QTest::newRow("empty") << QVariant("") << true << "content";
        QTest::newRow("0") << QVariant("0") << false << "onboarding";
    }
    void root()
    {
        QFETCH(QVariant, variable);
        QFETCH(bool, completed);
        QFETCH(QString, root);
        const std::optional<QString> value = variable.isValid() ? std::optional(variable.toString()) : std::nullopt;
        // Three steps are chained: edaViewRequested reads the variable, chooseRoot combines the
        // result with the flag, and rootName gives the string compared here.
        QCOMPARE(approutes::rootName(approutes::chooseRoot(approutes::edaViewRequested(value), completed)), root);
    }

    void liveView_data()
    {
        QTest::addColumn<QVariant>("variable");
        QTest::addColumn<int>("view");
        // Only the exact strings "raw" and "raw-every-pane" select a special view.
        QTest::newRow("unset") << QVariant() << int(approutes::LiveView::Default);
        QTest::newRow("raw") << QVariant("raw") << int(approutes::LiveView::Raw);
        QTest::newRow("every pane") << QVariant("raw-every-pane") << int(approutes::LiveView::RawEveryPane);
        // A different case plus a trailing blank falls back to Default, so the match is neither
        // trimmed nor case-insensitive.
        QTest::newRow("anything else") << QVariant("Raw ") << int(approutes::LiveView::Default);
    }
    void liveView()
    {
        QFETCH(QVariant, variable);
        QFETCH(int, view);
        const std::optional<QString> value = variable.isValid() ? std::optional(variable.toString()) : std::nullopt;
        QCOMPARE(int(approutes::liveViewRequested(value)), view);
    }

    // The process's own variable, as the root model reads it at creation.
    void rootFollowsTheVariableAndTheFlag()
    {
        // A temporary folder gives each run a fresh preferences file that is removed afterwards.
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
        // "1 " with its trailing blank is not a request, so this first model follows the
        // onboarding flag.
        qputenv(approutes::ShowEdaViewVariable, "1 ");
        {
            AppRootModel model;
            model.setPreferenceStore(&prefs);
            // Never written: the app opens on the content view.
            QCOMPARE(model.root(), QStringLiteral("content"));
            // The spy is attached after the first check, so only the two flag writes below are
            // counted.
            QSignalSpy changed(&model, &AppRootModel::rootChanged);
            prefs.set(prefkeys::onboardingCompleted, false);
            QCOMPARE(model.root(), QStringLiteral("onboarding"));
            // This unrelated key is written between the two flag writes; a count of two shows it
            // emitted no rootChanged.
            prefs.setValue(QStringLiteral("userRole"), QStringLiteral("leader"));
            prefs.set(prefkeys::onboardingCompleted, true);
            QCOMPARE(model.root(), QStringLiteral("content"));
            QCOMPARE(changed.count(), 2);
        }
        // The variable changes before a new model is built, since the model reads it only when
        // created.
        qputenv(approutes::ShowEdaViewVariable, "1");
        {
            AppRootModel model;
            model.setPreferenceStore(&prefs);
            prefs.set(prefkeys::onboardingCompleted, false);
            // With exactly "1", edaCharts wins even though the flag was just set to false.
            QCOMPARE(model.root(), QStringLiteral("edaCharts"));
        }
        // Once unset, the variable reads as absent.
        qunsetenv(approutes::ShowEdaViewVariable);
        QVERIFY(!approutes::showEdaViewVariable());
    }

    // The reset removes exactly these keys, in this order; the readability values and every
    // other key stay.
    void resetEdaLayout()
    {
        // The expected keys in their write order: three layout orders, the preset, two analysis
        // charts, and five series visibilities in each of three modes.
        const QStringList removed{
            "eda.layout.order.essential", "eda.layout.order.advanced", "eda.layout.order.all",
            "eda.chartPreset.profile.edaVorn",
            "eda.analysis.primaryChart.profile.edaVorn", "eda.analysis.secondaryChart.profile.edaVorn",
            "eda.series.visibility.essential.scl", "eda.series.visibility.essential.conductance",
            "eda.series.visibility.essential.qualityFreq", "eda.series.visibility.essential.lockinStability",
            "eda.series.visibility.essential.electrical",
            "eda.series.visibility.advanced.scl", "eda.series.visibility.advanced.conductance",
            "eda.series.visibility.advanced.qualityFreq", "eda.series.visibility.advanced.lockinStability",
            "eda.series.visibility.advanced.electrical",
            "eda.series.visibility.all.scl", "eda.series.visibility.all.conductance",
            "eda.series.visibility.all.qualityFreq", "eda.series.visibility.all.lockinStability",
            "eda.series.visibility.all.electrical",
        };
        // The kept keys include close neighbours of removed ones, such as eda.layout.order.custom
        // and eda.series.visibility.all.other. They show the reset removes an exact list rather
        // than a key prefix.
        const QStringList kept{
            "eda.readability.pack", "eda.readability.custom.lineWidthMultiplier", "eda.readability.custom.gridOpacity",
            "eda.readability.custom.axisLabelOpacity", "eda.readability.custom.showYAxisLabels",
            "eda.readability.custom.cardScale", "eda.layout.order.custom", "eda.series.visibility.all.other",
            "appAppearance", "onboardingCompleted", "SelectedDeviceName",
        };
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
        // Every key gets a value first, so each one exists before the reset.
        for (const QString &key : removed + kept)
            prefs.setValue(key, QStringLiteral("x"));
        // The spy is attached after seeding, so it records only the reset's writes; the first
        // argument of each emission is the key.
        QSignalSpy writes(&prefs, &Preferences::changed);
        approutes::resetEdaLayout(prefs);
        QStringList order;
        for (const QList<QVariant> &args : writes)
            order << args.at(0).toString();
        // Comparing whole lists checks both the count and the order, and shows no kept key was
        // touched.
        QCOMPARE(order, removed);
        for (const QString &key : removed)
            QVERIFY2(!prefs.contains(key), qPrintable(key));
        for (const QString &key : kept)
            QVERIFY2(prefs.contains(key), qPrintable(key));
    }

    void notificationLines_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("lines");
        // Granted with no error gives no lines. A denial gives one line. An error line comes
        // before the denial line, and an error while granted gives only the error line.
        QTest::newRow("granted") << true << QString() << QStringList{};
        QTest::newRow("denied") << false << QString() << QStringList{"User denied notifications."};
        QTest::newRow("error") << false << "no bus"
                               << QStringList{"Notification auth error: no bus", "User denied notifications."};
        QTest::newRow("error, granted") << true << "odd" << QStringList{"Notification auth error: odd"};
    }
    void notificationLines()
    {
        QFETCH(bool, granted);
        QFETCH(QString, error);
        QFETCH(QStringList, lines);
        QCOMPARE(approutes::notificationAuthorizationLines(granted, error), lines);
    }
};

// GUILESS_MAIN runs the tests under a QCoreApplication. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestAppRoutes)
#include "tst_approutes.moc"
