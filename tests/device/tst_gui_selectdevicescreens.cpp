#include "Preferences.h"
#include "StubDeviceService.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QTemporaryDir>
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

        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
        test::StubDeviceService service;
        service.setProperty("peripheralStatus", QStringLiteral("scanning"));
        if (rows) {
            service.setProperty("selectedDeviceName", QStringLiteral("V12-0042"));
            service.list()->append(QStringLiteral("V12-0042"), -58, QStringLiteral("a"));
            service.list()->append(QStringLiteral("V12-0107"), -67, QStringLiteral("b"));
            service.list()->append(QStringLiteral("V7-2311"), -81, QStringLiteral("c"));
        } else {
            service.setProperty("discoveryStatusMessage", QStringLiteral("Still scanning, auto-retrying..."));
            service.setProperty("scanRecoveryCount", 1);
            service.setProperty("lastScanRecoveryReason", QStringLiteral("select-view-appear-pad"));
        }

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.rootContext()->setContextProperty(QStringLiteral("deviceService"), &service);
        engine.rootContext()->setContextProperty(QStringLiteral("preferences"), &prefs);
        QQmlComponent component(&engine);
        component.setData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import QorView
ApplicationWindow {
    property bool phone
    property bool dark
    width: phone ? 390 : 1180
    height: phone ? 844 : 820
    visible: true
    color: Theme.groupedBackgroundColor
    Binding { target: Theme; property: "dark"; value: dark }
    property bool sheet
    SelectDeviceView { anchors.fill: parent; phoneLayout: phone; showAppearanceSettings: sheet }
}
)"),
                          QUrl(QStringLiteral("qrc:/screens.qml")));
        std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("phone"), phone}, {QStringLiteral("dark"), dark}, {QStringLiteral("sheet"), sheet}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A few frames, so list rows, layouts and the sheet's opening have settled.
        for (int i = 1; i <= 3; ++i) {
            window->update();
            QTRY_VERIFY(frames.count() >= i);
        }
        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());

        // The grouped background near the bottom-left corner follows the appearance.
        const QColor corner = image.pixelColor(2, image.height() - 2);
        // (With the sheet open the dimmed backdrop covers it.)
        if (!sheet && dark)
            QVERIFY2(corner.lightness() < 40, qPrintable(corner.name()));
        if (!sheet && !dark)
            QVERIFY2(corner.lightness() > 200, qPrintable(corner.name()));

        const QString out = qEnvironmentVariable("QORVIEW_SCREENSHOT_DIR");
        if (!out.isEmpty()) {
            QDir().mkpath(out);
            const QString name = QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png");
            QVERIFY(image.save(QDir(out).filePath(name)));
        }
    }
};

QTEST_MAIN(TestGuiSelectDeviceScreens)
#include "tst_gui_selectdevicescreens.moc"
