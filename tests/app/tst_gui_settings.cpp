/*
 * Builds one settings screen per data row and checks it. A SimulatedServiceRig with one simulated
 * recorder is started and connected on its manual clock, and is optionally set recording with
 * auto-stop. An inline QML window then hosts a SettingsOverlay bound to the service, a preference
 * store, deployment settings and a DeviceSettingsController. The checks read the page's
 * SettingsViewModel and named items, then sample a grab of the settled window for colours. Order
 * matters: the recorder is added before start(), role and study are stored before connecting, and
 * the long command result is set only after the clock advance that follows the window's creation.
 */
#include "DeploymentSettings.h"
#include "DeviceSettingsController.h"
#include "QmlWarnings.h"
#include "ScreenGrab.h"
#include "SettingsRules.h"
#include "SettingsViewModel.h"
#include "SimulatedServiceRig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>
#include <utility>

// Links the statically built QML module in, so the inline window's "import QorView" can resolve
// and the component can be created.
Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;
using namespace qv::test;

namespace {

// Fixed identifiers for the two simulated recorders; a row picks one by its vorn flag and connects
// by it.
const QString kKaloId = QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417");
const QString kVornId = QStringLiteral("C41F0B7E-92A5-4E6D-B3F8-1A9D6E2C1205");

} // namespace

// Draws the settings page over the connected screen of a simulated Kalo or EDA Vorn, in both
// layouts and both appearances, for a leader and a participant, and during a recording with
// auto-stop on. With QORVIEW_SCREENSHOT_DIR set it saves each picture there.
class TestGuiSettings : public QObject
{
    Q_OBJECT
private slots:
    // Armed before every row, so a QML warning raised while a row runs fails that row.
    void init() { qv::test::failOnQmlWarnings(); }

    // Each row is one screenshot, and its tag becomes its name. The columns combine layout,
    // appearance, role, model and recording with an optional section to scroll to, a store that
    // cannot save, and one extra case.
    void screens_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("participant");
        QTest::addColumn<bool>("vorn");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QString>("scrollTo"); // a section's name, or empty for the top
        QTest::addColumn<bool>("unsaved");     // the preference store cannot be written
        // "setAside": the page's store started from a garbled file; "whole": a long command result
        // and support address, shown whole.
        QTest::addColumn<QString>("extra");
        // Base rows cover tablet and phone, light and dark, leader and participant, and both
        // recorder models, with no scrolling and no notice.
        QTest::newRow("settings-tablet-light-leader-kalo") << false << false << false << false << false << "" << false << QString();
        QTest::newRow("settings-tablet-dark-participant-kalo") << false << true << true << false << false << "" << false << QString();
        QTest::newRow("settings-phone-light-participant-vorn") << true << false << true << true << false << "" << false << QString();
        QTest::newRow("settings-phone-dark-leader-vorn") << true << true << false << true << false << "" << false << QString();
        QTest::newRow("settings-tablet-light-leader-recording") << false << false << false << false << true << "" << false << QString();
        // A name in scrollTo is the objectName of an item under the page; the form is scrolled to
        // bring that item near its top.
        QTest::newRow("settings-phone-dark-leader-recording-lights")
            << true << true << false << false << true << "SettingsLightsSection" << false << QString();
        QTest::newRow("settings-tablet-dark-leader-vorn-debug")
            << false << true << false << true << true << "SettingsDebugBLESection" << false << QString();
        QTest::newRow("settings-phone-light-leader-kalo-account")
            << true << false << false << false << false << "SettingsInfoSection" << false << QString();
        // The line over the form while nothing can be saved, in both layouts and appearances.
        QTest::newRow("settings-tablet-light-leader-unsaved") << false << false << false << false << false << "" << true << QString();
        QTest::newRow("settings-tablet-dark-participant-unsaved") << false << true << true << true << false << "" << true << QString();
        QTest::newRow("settings-phone-light-leader-unsaved") << true << false << false << true << false << "" << true << QString();
        QTest::newRow("settings-phone-dark-participant-unsaved") << true << true << true << false << false << "" << true << QString();
        // A settings file set aside at start, named over the form.
        QTest::newRow("settings-tablet-dark-leader-setaside") << false << true << false << false << false << "" << false
                                                              << "setAside";
        QTest::newRow("settings-phone-light-leader-setaside") << true << false << false << false << false << "" << false
                                                              << "setAside";
        // The command's reply and the support address, whole.
        QTest::newRow("settings-tablet-light-leader-whole-command")
            << false << false << false << false << false << "SettingsManualCommandSection" << false << "whole";
        QTest::newRow("settings-phone-dark-leader-whole-command")
            << true << true << false << false << false << "SettingsManualCommandSection" << false << "whole";
        QTest::newRow("settings-tablet-dark-leader-whole-contact")
            << false << true << false << false << false << "SettingsContactSection" << false << "whole";
        QTest::newRow("settings-phone-light-leader-whole-contact")
            << true << false << false << false << false << "SettingsContactSection" << false << "whole";
    }
    void screens()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(bool, participant);
        QFETCH(bool, vorn);
        QFETCH(bool, recording);
        QFETCH(QString, scrollTo);
        QFETCH(bool, unsaved);
        QFETCH(QString, extra);

        // The rig holds the clock, the simulated central and the preference store. Declared first,
        // it is destroyed last, after the window, engine and controller below.
        SimulatedServiceRig rig;
        // mkpath makes a directory at the store's file path, so writing that file cannot succeed
        // and the page's notice must show.
        if (unsaved) // a folder where the file should be: no write can replace it
            QVERIFY(QDir().mkpath(rig.preferences.fileName()));
        // The model decides both the identifier to connect to and the advertised name the view
        // model must report.
        const QString id = vorn ? kVornId : kKaloId;
        const QString name = vorn ? QStringLiteral("V7-1205") : QStringLiteral("V2-0417");
        ble::sim::RecorderConfig config = SimulatedServiceRig::recorder(
            id, name, vorn ? ble::sim::RecorderModel::EdaVorn : ble::sim::RecorderModel::Kalo);
        config.firmwareRevision = QStringLiteral("3.2.1");
        ble::sim::SimulatedRecorder &recorder = rig.central.addRecorder(config);
        // The recorder has to be on the central before start(), which returns the running service.
        BluetoothService &s = rig.start();
        // A leader gets an empty study and a participant a study name; roleBadge is checked
        // against this role later.
        rig.preferences.set(prefkeys::userRole, participant ? QStringLiteral("participant") : QStringLiteral("leader"));
        rig.preferences.set(prefkeys::userStudy, participant ? QStringLiteral("Sleep study 2") : QString());
        // Clock advances are in seconds: half a second before connecting, then three for the link
        // to reach connected, which is checked at once.
        rig.scheduler.advance(0.5);
        QVERIFY(s.connectToDevice(id));
        rig.scheduler.advance(3.0);
        QCOMPARE(s.peripheralStatus(), ConnectionStatus::connected);
        // Cancels the service's pending idle-disconnect work item before the clock moves on; the
        // recording branch cancels it again after its long advance.
        s.idleDisconnectWorkItem.cancel();
        if (recording) {
            // Auto-stop after 90 minutes, then a recording that has run for 12.
            s.setAutoStop(true);
            s.writeAutoStartStop();
            // The limit is sent through writeDataIfRunningStatesSupported; the minutes-left checks
            // below run only when the model is not the Vorn.
            s.writeDataIfRunningStatesSupported(settingsrules::autoStopBytes(90), s.QOR_WritePeripheral, s.autostopChar);
            rig.scheduler.advance(0.5);
            recorder.setRecording(true);
            // 12 * 60 = 720 seconds of recording against the 90-minute limit leaves 90 - 12 = 78
            // minutes, the text checked below.
            rig.scheduler.advance(12 * 60);
            s.idleDisconnectWorkItem.cancel();
        }
        // Built after connecting and any recording, with the rig's scheduler, so the page's LED
        // load happens in the 1.5-second advance that follows the window's creation.
        DeviceSettingsController controller(rig.scheduler, s);
        DeploymentSettings deployment;
        // Both texts are long enough that, shown whole, each must wrap onto at least two lines
        // inside the card.
        const QString longReply = QStringLiteral("LED_DIM=7;!LED_LOW=50;!LED_DIM=12345;!LED_LOW=20;!HW_SCL=1;"
                                                 "!MARKER=a rather long marker;!reset;");
        const QString longAddress = QStringLiteral("support.desk.for.ambulatory.recordings@clinical-studies.example.org");
        // For "whole" rows a deployment file with one supportEmail line is written and loaded; the
        // compare confirms the load kept the full address before the page is built.
        if (extra == QLatin1String("whole")) {
            const QString ini = rig.dir.filePath(QStringLiteral("deployment.ini"));
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[General]\nsupportEmail=" + longAddress.toUtf8() + "\n");
            f.close();
            deployment.load(ini);
            QCOMPARE(deployment.supportEmail(), longAddress);
        }
        // The page's store: the rig's, or one that started from a garbled file it set aside.
        std::unique_ptr<Preferences> setAsideStore;
        // The page gets this pointer. It stays on the rig's store unless the setAside row swaps in
        // the checked store, which the unique_ptr keeps alive for the rest of the row.
        Preferences *pageStore = &rig.preferences;
        if (extra == QLatin1String("setAside")) {
            const QString conf = rig.dir.filePath(QStringLiteral("garbled/QorView.conf"));
            QVERIFY(QDir().mkpath(QFileInfo(conf).path()));
            QFile f(conf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A valid key line followed by a line with an unclosed quote; the checked open must
            // set this file aside, and the notice later has to name QorView.conf.unreadable.
            f.write("[General]\nappAppearance=dark\n\"garbled line\n");
            f.close();
            setAsideStore = Preferences::openChecked(conf);
            pageStore = setAsideStore.get();
        }
        s.setRunningViewActive(true);

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The qrc URL is the document's base URL. Phone size is 390 by 844 and tablet 1180 by 820,
        // and Theme.dark follows the window's dark property through a Binding.
        component.setData(QByteArrayLiteral(R"(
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
    required property BluetoothService service
    required property Preferences preferences
    required property DeploymentSettings deployment
    required property DeviceSettingsController deviceSettings
    readonly property alias overlay: overlay
    Rectangle {
        anchors.fill: parent
        color: Theme.backgroundColor
    }
    SettingsOverlay {
        id: overlay
        anchors.fill: parent
        service: window.service
        preferenceStore: window.preferences
        deploymentSettings: window.deployment
        deviceSettings: window.deviceSettings
    }
}
)"),
                          QUrl(QStringLiteral("qrc:/settings-screens.qml")));
        // createWithInitialProperties fills the required properties at creation. Declared after
        // the engine and component, root is destroyed before them, while the objects it points to
        // outlive it.
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("phone"), phone},
             {QStringLiteral("dark"), dark},
             {QStringLiteral("service"), QVariant::fromValue(&s)},
             {QStringLiteral("preferences"), QVariant::fromValue(pageStore)},
             {QStringLiteral("deployment"), QVariant::fromValue(&deployment)},
             {QStringLiteral("deviceSettings"), QVariant::fromValue(&controller)}}));
        // On failure the message carries the component's errors.
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        // The LED settings load and the first rate tick.
        rig.scheduler.advance(1.5);
        if (extra == QLatin1String("whole"))
            s.setCommandResult(longReply); // after the load's replies

        // The overlay is reached through the window's alias and the page through the overlay's
        // page property; the view model is found as a child object of the page.
        auto *overlay = root->property("overlay").value<QQuickItem *>();
        QVERIFY(overlay);
        auto *page = overlay->property("page").value<QQuickItem *>();
        QVERIFY(page);
        auto *model = page->findChild<SettingsViewModel *>();
        QVERIFY(model);
        // The name is the one given to the simulated recorder, and the LED dim string must match
        // what that recorder holds.
        QCOMPARE(model->deviceName(), name);
        QCOMPARE(model->modelBadge(), vorn ? QStringLiteral("EDA") : QStringLiteral("Kalo"));
        QCOMPARE(model->roleBadge(), participant ? QStringLiteral("Participant") : QStringLiteral("Study leader"));
        QCOMPARE(model->ledDimString(), recorder.ledDim());
        if (recording && !vorn) { // the EDA Vorn has no run states
            QVERIFY(model->showsMinutesLeft());
            QCOMPARE(model->minutesLeftText(), QStringLiteral("78"));
            // While minutes left are shown, the view model caps the card at 720; the card must fit
            // under maximumHeight in every row.
            QCOMPARE(model->maximumHeight(), 720);
        }
        auto *card = page->findChild<QQuickItem *>(QStringLiteral("settingsCard"));
        QVERIFY(card);
        // In both layouts the card is at most 420 wide.
        QVERIFY(card->width() <= 420);
        QVERIFY(card->height() <= model->maximumHeight());

        if (!scrollTo.isEmpty()) {
            auto *form = page->findChild<QQuickItem *>(QStringLiteral("settingsForm"));
            auto *section = page->findChild<QQuickItem *>(scrollTo);
            QVERIFY(form && section);
            auto *content = form->property("contentItem").value<QQuickItem *>();
            const double y = section->mapToItem(content, QPointF(0, 0)).y();
            const double limit = form->property("contentHeight").toDouble() - form->height();
            // contentY is the section's top within the content, less 8, kept between 0 and
            // contentHeight minus the form's height. With a section at 500, content 1200 and a
            // form 800 high, the limit is 400, so contentY becomes 400.
            form->setProperty("contentY", std::max(0.0, std::min(y - 8, limit)));
        }

        QCoreApplication::processEvents(); // the store's writes, and what they gave
        // A notice is expected only when the store cannot be written or started from a set-aside
        // file; the notice text and the visibility of its item must both agree.
        const bool noticed = unsaved || extra == QLatin1String("setAside");
        QCOMPARE(model->storeNotice().isEmpty(), !noticed);
        auto *notice = page->findChild<QQuickItem *>(QStringLiteral("SettingsStoreNotice"));
        QVERIFY(notice);
        QCOMPARE(notice->isVisible(), noticed);
        if (extra == QLatin1String("setAside"))
            QVERIFY(model->storeNotice().contains(QStringLiteral("QorView.conf.unreadable")));
        if (extra == QLatin1String("whole")) {
            // Whole, wrapped inside the card, never cut.
            for (const auto &[name, text] : {std::pair{"commandResult", longReply}, std::pair{"supportEmail", longAddress}}) {
                auto *item = page->findChild<QQuickItem *>(QString::fromLatin1(name));
                QVERIFY(item);
                QCOMPARE(item->property("text").toString(), text);
                QVERIFY2(item->property("lineCount").toInt() >= 2, name);
                const double right = item->mapToScene(QPointF(item->width(), 0)).x();
                QVERIFY2(right <= card->mapToScene(QPointF(card->width(), 0)).x(), name);
            }
        }

        // The grab is in device pixels, so every point taken from items in scene coordinates is
        // multiplied by devicePixelRatio before sampling.
        const QImage image = grabSettledWindow(window);
        QVERIFY(!image.isNull());
        // A failed save fails the row.
        QVERIFY(saveScreenshotOfDataRow(image));

        // The scrim dims the screen behind the card; the card's background follows the appearance.
        const QColor corner = image.pixelColor(2, image.height() - 2);
        // The corner sample, two pixels in from the bottom-left and outside the card, must be
        // below lightness 20 in dark and below 200 in light; its colour name is the failure
        // message.
        QVERIFY2(corner.lightness() < (dark ? 20 : 200), qPrintable(corner.name()));
        // Four points in from the card's left edge at half its height, so the sample lands on the
        // card's fill rather than its edge.
        const QPointF inside = card->mapToScene(QPointF(4, card->height() / 2));
        const QColor cardColor = image.pixelColor(int(inside.x() * image.devicePixelRatio()),
                                                  int(inside.y() * image.devicePixelRatio()));
        if (dark)
            QVERIFY2(cardColor.lightness() < 20, qPrintable(cardColor.name()));
        else
            QVERIFY2(cardColor.lightness() > 230, qPrintable(cardColor.name()));
        // In the dark the card has a visible edge over the black pane behind it.
        if (dark) {
            // Half a point in from the left lands on the edge line itself. It must be more than 25
            // levels lighter than the fill, so a fill at 10 needs an edge above 35.
            const QPointF edge = card->mapToScene(QPointF(0.5, card->height() / 2));
            const QColor edgeColor = image.pixelColor(int(edge.x() * image.devicePixelRatio()),
                                                      int(edge.y() * image.devicePixelRatio()));
            QVERIFY2(edgeColor.lightness() > cardColor.lightness() + 25,
                     qPrintable(edgeColor.name() + QLatin1Char(' ') + cardColor.name()));
        }
    }
};

QTEST_MAIN(TestGuiSettings)
#include "tst_gui_settings.moc"
