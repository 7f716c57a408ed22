#include "QmlServiceRig.h"
#include "ScreenGrab.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

// Draws the device-selection screen in both layouts and both appearances, with and without
// devices, and checks what the pixels say about the appearance. With QORVIEW_SCREENSHOT_DIR set it
// also saves each picture there (scripts/screenshots.sh).
class TestGuiSelectDeviceScreens : public QObject
{
    Q_OBJECT
private slots:
    void screens_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("sheet");
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                for (bool rows : {true, false})
                    QTest::newRow(qPrintable(QStringLiteral("%1-%2-%3")
                                                 .arg(phone ? QStringLiteral("phone") : QStringLiteral("split"),
                                                      dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                      rows ? QStringLiteral("rows") : QStringLiteral("empty"))))
                        << phone << dark << rows << false;
        QTest::newRow("split-light-sheet") << false << false << true << true;
        QTest::newRow("phone-dark-sheet") << true << true << false << true;
    }
    void screens()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(bool, rows);
        QFETCH(bool, sheet);

        test::QmlServiceRig rig;
        if (rows) {
            rig.service()->setSelectedDeviceName(QStringLiteral("V12-0042"));
            rig.addDevice(QStringLiteral("V12-0042"), -58, QStringLiteral("a"));
            rig.addDevice(QStringLiteral("V12-0107"), -67, QStringLiteral("b"));
            rig.addDevice(QStringLiteral("V7-2311"), -81, QStringLiteral("c"));
        }

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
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
    Binding { target: Theme; property: "dark"; value: dark }
    property bool sheet
    required property BluetoothService service
    required property Preferences preferences
    required property Scheduler scheduler
    SelectDeviceView {
        anchors.fill: parent
        service: window.service
        preferenceStore: window.preferences
        scheduler: window.scheduler
        firmwareChecker: null
        deploymentSettings: null
        phoneLayout: phone
        showAppearanceSettings: sheet
    }
}
)"),
                          QUrl(QStringLiteral("qrc:/screens.qml")));
        std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("phone"), phone},
                                                                                {QStringLiteral("dark"), dark},
                                                                                {QStringLiteral("sheet"), sheet},
                                                                                {QStringLiteral("service"), QVariant::fromValue(rig.service())},
                                                                                {QStringLiteral("preferences"), QVariant::fromValue(rig.preferences())},
                                                                                {QStringLiteral("scheduler"), QVariant::fromValue(rig.scheduler())}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        // Set after the screen appeared: its discovery start clears the message.
        if (!rows) {
            rig.setDiscoveryStatusMessage(QStringLiteral("Still scanning, auto-retrying..."));
            rig.setScanRecoveryCount(1);
            rig.setLastScanRecoveryReason(QStringLiteral("select-view-appear-pad"));
        }
        const QImage image = test::grabSettledWindow(window);
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshotOfDataRow(image));

        // The grouped background near the bottom-left corner follows the appearance.
        const QColor corner = image.pixelColor(2, image.height() - 2);
        // (With the sheet open the dimmed backdrop covers it.)
        if (!sheet && dark)
            QVERIFY2(corner.lightness() < 40, qPrintable(corner.name()));
        if (!sheet && !dark)
            QVERIFY2(corner.lightness() > 200, qPrintable(corner.name()));
    }
};

QTEST_MAIN(TestGuiSelectDeviceScreens)
#include "tst_gui_selectdevicescreens.moc"
