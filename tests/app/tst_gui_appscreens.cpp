/*
 * Builds a QML ApplicationWindow from a text template around the onboarding view or the content
 * view, hands it the services each view needs, and drives it into one state per data row. Each row
 * then grabs the settled window, saves the picture and checks a few pixels and properties. Every
 * row makes its own temporary folder, services, engine and window, so no state carries from one
 * row to the next. The window's `dark` property is bound onto the Theme singleton, and `phone`
 * picks the window size.
 */
#include "BackgroundQueue.h"
#include "DeploymentSettings.h"
#include "LineWidthSettings.h"
#include "MarkerStore.h"
#include "OnboardingModel.h"
#include "PlotScaleSettings.h"
#include "Preferences.h"
#include "QmlServiceRig.h"
#include "QmlWarnings.h"
#include "Scheduler.h"
#include "ScreenGrab.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Imports the statically linked QorView plugin, so that `import QorView` in the generated QML
// resolves without a plugin search.
Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

namespace {
// A window of the idiom's size in the appearance asked for (`phone`, `dark`), around `body`.
QByteArray windowSource(const char *body)
{
    // The body is pasted inside the ApplicationWindow before its closing brace, so it must hold
    // only members of the window: properties, bindings or child items.
    return QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import QorView
ApplicationWindow {
    id: window
    property bool phone
    property bool dark
    width: phone ? 390 : 1180
    height: phone ? 844 : 820
    visible: true
    color: Theme.groupedBackgroundColor
    Binding { target: Theme; property: "dark"; value: window.dark }
)") + body + "}\n";
}
} // namespace

// Draws the window's screens in both layouts and both appearances: each sign-in step (and the
// password error), and the content view with the marker pop-up over it; checks what the pixels
// say. With QORVIEW_SCREENSHOT_DIR set it also saves each picture there (scripts/screenshots.sh).
class TestGuiAppScreens : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before every data row, so each row sets up its own warning check.
    void init() { qv::test::failOnQmlWarnings(); }

    void screens_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("step");
        // 2 layouts × 2 appearances × 5 steps gives twenty rows, such as
        // `onboarding-tablet-dark-password-error`.
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                for (const char *step : {"role", "password", "password-checking", "password-error", "study"})
                    QTest::newRow(qPrintable(QStringLiteral("onboarding-%1-%2-%3")
                                                 .arg(phone ? QStringLiteral("phone") : QStringLiteral("tablet"),
                                                      dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                      QLatin1String(step))))
                        << phone << dark << QString::fromLatin1(step);
    }
    void screens()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(QString, step);

        QTemporaryDir dir;
        Preferences preferences(dir.filePath(QStringLiteral("prefs.ini")));
        // Without a loaded file, `checkPassword` fails, which gives the "not set up" detail
        // checked below.
        DeploymentSettings deployment; // no leader password: every entry is wrong
        if (step == QLatin1String("password-checking")) {
            // A leader password, so that the entry is hashed; the hash waits for the test.
            QFile file(dir.filePath(QStringLiteral("deployment.ini")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is written and closed before `load`, so the whole key=value line is on disk
            // when it is read.
            file.write("leaderPasswordHash=" + DeploymentSettings::hashPassword(QStringLiteral("Qor-Leader 13"), 1000).toLatin1() + "\n");
            file.close();
            deployment.load(file.fileName());
        }
        // Nothing in this test runs the manual scheduler or queue, so the queued hash stays
        // pending and `checking()` remains true when the window is grabbed.
        ManualScheduler scheduler;
        BackgroundQueue background(scheduler, SerialQueue::Mode::Manual);

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // `view` exposes the OnboardingView so the test can reach its `model` without searching
        // the object tree.
        component.setData(windowSource(R"(
    required property Preferences preferences
    required property DeploymentSettings deployment
    required property BackgroundQueue workQueue
    readonly property OnboardingView view: onboarding
    OnboardingView {
        id: onboarding
        anchors.fill: parent
        preferenceStore: window.preferences
        deploymentSettings: window.deployment
        backgroundQueue: window.workQueue
    }
)"),
                          QUrl(QStringLiteral("qrc:/onboardingscreens.qml")));
        // Required properties must be given at creation, or creation fails and `root` is null.
        // `root` is declared after the services and the engine, so it is destroyed first, before
        // the objects it points to.
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("phone"), phone},
             {QStringLiteral("dark"), dark},
             {QStringLiteral("preferences"), QVariant::fromValue(&preferences)},
             {QStringLiteral("deployment"), QVariant::fromValue(&deployment)},
             {QStringLiteral("workQueue"), QVariant::fromValue(&background)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QObject *view = root->property("view").value<QObject *>();
        QVERIFY(view);
        auto *model = view->property("model").value<OnboardingModel *>();
        QVERIFY(model);

        // All three password rows pick the leader role and `study` picks participant. `role`
        // changes nothing and shows the first step.
        if (step.startsWith(QLatin1String("password")))
            model->selectRole(QStringLiteral("leader"));
        else if (step == QLatin1String("study"))
            model->selectRole(QStringLiteral("participant"));
        if (step == QLatin1String("password-error")) {
            model->setPassword(QStringLiteral("secret"));
            model->checkPassword();
        } else if (step == QLatin1String("password-checking")) {
            model->setPassword(QStringLiteral("Qor-Leader 13"));
            model->checkPassword();
            QVERIFY(model->checking());
        } else if (step == QLatin1String("study")) {
            model->setStudyName(QStringLiteral("Sleep Lab B"));
        }
        // Polls until the step transition is over, so the grab does not catch the view between two
        // steps.
        QTRY_VERIFY(!view->property("switchingSteps").toBool());
        if (step == QLatin1String("password-error")) {
            // The error fades in under the field.
            QObject *error = view->findChild<QObject *>(QStringLiteral("passwordError"));
            QVERIFY(error);
            // The fade runs on its own, so this polls until the opacity reaches exactly 1.0 or the
            // QTRY timeout expires.
            QTRY_COMPARE(error->property("opacity").toDouble(), 1.0);
            // No leader password here: the second line says sign-in is not set up.
            QObject *detail = view->findChild<QObject *>(QStringLiteral("passwordErrorDetail"));
            QVERIFY(detail);
            QVERIFY(detail->property("visible").toBool());
            QCOMPARE(detail->property("text").toString(), OnboardingModel::notSetUpText());
        }
        if (step == QLatin1String("password-checking")) {
            // "Continue" turns its spinner at full strength.
            QObject *button = view->findChild<QObject *>(QStringLiteral("continueButton"));
            QVERIFY(button);
            QCOMPARE(button->property("opacity").toDouble(), 1.0);
            QObject *spinner = button->findChild<QObject *>(QStringLiteral("continueSpinner"));
            QVERIFY(spinner);
            QVERIFY(spinner->property("visible").toBool());
        }
        const QImage image = test::grabSettledWindow(window);
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshotOfDataRow(image));

        // The gradient starts from the grouped background at the top.
        const QColor top = image.pixelColor(2, 2);
        if (dark)
            QVERIFY2(top.lightness() < 40, qPrintable(top.name()));
        else
            QVERIFY2(top.lightness() > 200, qPrintable(top.name()));
    }

    void contentWithMarkerPopUp_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        // Four rows, one per layout and appearance, such as `content-phone-light-markers`.
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("content-%1-%2-markers")
                                             .arg(phone ? QStringLiteral("phone") : QStringLiteral("tablet"),
                                                  dark ? QStringLiteral("dark") : QStringLiteral("light"))))
                    << phone << dark;
    }
    void contentWithMarkerPopUp()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        // The rig supplies the service, preferences and scheduler. The two devices are added
        // before the window exists, so the content view sees them when it first loads.
        test::QmlServiceRig rig;
        QTemporaryDir dir;
        MarkerStore store(dir.filePath(QStringLiteral("markers.sqlite")));
        rig.addDevice(QStringLiteral("V2-0417"), -58, QStringLiteral("a"));
        rig.addDevice(QStringLiteral("V2-0107"), -71, QStringLiteral("b"));

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(windowSource(R"(
    required property BluetoothService service
    required property Preferences preferences
    required property Scheduler scheduler
    required property MarkerStore markerStore
    required property PlotScaleSettings plotScale
    required property PlotScaleSettings slowScale
    required property LineWidthSettings lineWidth
    ContentView {
        anchors.fill: parent
        service: window.service
        preferenceStore: window.preferences
        scheduler: window.scheduler
        markerStore: window.markerStore
        fastPlotScale: window.plotScale
        slowPlotScale: window.slowScale
        lineWidthSettings: window.lineWidth
        phoneLayout: window.phone
    }
)"),
                          QUrl(QStringLiteral("qrc:/contentscreens.qml")));
        // The plot-scale and line-width objects are the ones those functions return, so every row
        // uses the same instances.
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("phone"), phone},
             {QStringLiteral("dark"), dark},
             {QStringLiteral("service"), QVariant::fromValue(rig.service())},
             {QStringLiteral("preferences"), QVariant::fromValue(rig.preferences())},
             {QStringLiteral("scheduler"), QVariant::fromValue(rig.scheduler())},
             {QStringLiteral("markerStore"), QVariant::fromValue(&store)},
             {QStringLiteral("plotScale"), QVariant::fromValue(&fastPlotScale())},
             {QStringLiteral("slowScale"), QVariant::fromValue(&slowPlotScale())},
             {QStringLiteral("lineWidth"), QVariant::fromValue(&sharedLineWidthSettings())}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        // The window is grabbed before the pop-up opens, so the same bottom-left pixel can be
        // compared with and without the dim.
        const QImage closed = test::grabSettledWindow(window);
        rig.service()->setMarkerViewActive(true);
        const QImage image = test::grabSettledWindow(window);
        QVERIFY(!closed.isNull() && !image.isNull());
        QVERIFY(test::saveScreenshotOfDataRow(image));

        // Outside the card the screen shows through the black dim at 0.4.
        const QColor before = closed.pixelColor(2, image.height() - 2);
        const QColor after = image.pixelColor(2, image.height() - 2);
        // A black layer at 0.4 opacity keeps 0.6 of each channel. For example, a red of 200 before
        // gives 120 expected, so 117 to 123 passes. Only red is compared.
        QVERIFY2(qAbs(after.red() - qRound(before.red() * 0.6)) <= 3, qPrintable(before.name() + QLatin1Char(' ') + after.name()));
    }
};

// QTEST_MAIN supplies `main`, which runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestGuiAppScreens)
#include "tst_gui_appscreens.moc"
