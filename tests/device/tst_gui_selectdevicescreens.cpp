#include "BluetoothAvailability.h"
#include "FakeCentral.h"
#include "Preferences.h"
#include "StubDeviceService.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

// Draws the device-selection screen in both layouts and both appearances, with and without
// devices, at the minimum window size with keyboard focus shown and with the Bluetooth notice, and
// checks what the pixels say about the appearance and the focus ring. With QORVIEW_SCREENSHOT_DIR
// set it also saves each picture there (scripts/screenshots.sh).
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
        QTest::addColumn<bool>("minimum");
        QTest::addColumn<bool>("focusRow");
        QTest::addColumn<bool>("notice");
        const auto tag = [](bool phone, bool dark, const QString &what) {
            return QStringLiteral("%1-%2-%3").arg(phone ? QStringLiteral("phone") : QStringLiteral("split"),
                                                 dark ? QStringLiteral("dark") : QStringLiteral("light"), what);
        };
        for (bool phone : {false, true})
            for (bool dark : {false, true}) {
                for (bool rows : {true, false})
                    QTest::newRow(qPrintable(tag(phone, dark, rows ? QStringLiteral("rows") : QStringLiteral("empty"))))
                        << phone << dark << rows << false << false << false << false;
                // At the smallest window: keyboard focus on the second row, and the notice.
                QTest::newRow(qPrintable(tag(phone, dark, QStringLiteral("minimum-focus"))))
                    << phone << dark << true << false << true << true << false;
                QTest::newRow(qPrintable(tag(phone, dark, QStringLiteral("minimum-notice"))))
                    << phone << dark << false << false << true << false << true;
            }
        QTest::newRow("split-light-sheet") << false << false << true << true << false << false << false;
        QTest::newRow("phone-dark-sheet") << true << true << false << true << false << false << false;
    }
    void screens()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(bool, rows);
        QFETCH(bool, sheet);
        QFETCH(bool, minimum);
        QFETCH(bool, focusRow);
        QFETCH(bool, notice);

        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
        test::StubDeviceService service;
        test::FakeCentral central;
        central.setState(notice ? ble::ManagerState::PoweredOff : ble::ManagerState::PoweredOn);
        ManualScheduler clock;
        BluetoothAvailability availability(&central, clock);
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
        engine.rootContext()->setContextProperty(QStringLiteral("bluetoothAvailability"), &availability);
        QQmlComponent component(&engine);
        component.setData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import QorView
ApplicationWindow {
    property bool phone
    property bool dark
    property bool minimum
    width: minimum ? Theme.minimumWindowWidth : phone ? 390 : 1180
    height: minimum ? Theme.minimumWindowHeight : phone ? 844 : 820
    visible: true
    color: Theme.groupedBackgroundColor
    Binding { target: Theme; property: "dark"; value: dark }
    property bool sheet
    SelectDeviceView {
        objectName: "screen"
        anchors.fill: parent
        phoneLayout: phone
        showAppearanceSettings: sheet
        availability: bluetoothAvailability
    }
}
)"),
                          QUrl(QStringLiteral("qrc:/screens.qml")));
        std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("phone"), phone}, {QStringLiteral("dark"), dark}, {QStringLiteral("sheet"), sheet}, {QStringLiteral("minimum"), minimum}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *focused = nullptr;
        if (focusRow) {
            // The second row, reached as with Tab.
            auto *rows = window->findChild<QQuickItem *>(QStringLiteral("deviceRows"));
            QVERIFY(rows);
            QTRY_COMPARE(rows->property("count").toInt(), 3);
            QMetaObject::invokeMethod(rows, "itemAt", Q_RETURN_ARG(QQuickItem *, focused), Q_ARG(int, 1));
            QVERIFY(focused);
            focused->forceActiveFocus(Qt::TabFocusReason);
            QVERIFY(focused->property("visualFocus").toBool());
        }
        // A few frames, so list rows, layouts and the sheet's opening have settled.
        for (int i = 1; i <= 3; ++i) {
            window->update();
            QTRY_VERIFY(frames.count() >= i);
        }
        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        const qreal dpr = image.devicePixelRatio();

        if (minimum) {
            QCOMPARE(window->width(), 360);
            QCOMPARE(window->height(), 560);
            // The list keeps its room and the footer is on screen, whole.
            auto *list = window->findChild<QQuickItem *>(QStringLiteral("deviceList"));
            QVERIFY(list && list->height() >= 140);
            auto *footer = window->findChild<QQuickItem *>(QStringLiteral("footerText"));
            QVERIFY(footer);
            const QRectF f = footer->mapRectToScene(QRectF(0, 0, footer->width(), footer->height()));
            QVERIFY2(f.bottom() <= window->height() && f.top() >= 0, qPrintable(QStringLiteral("footer %1").arg(f.top())));
        }
        if (focused) {
            // The ring is drawn just above the focused row, in the ring colour of the appearance.
            const QRectF r = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
            const QColor ring = image.pixelColor(int((r.center().x()) * dpr), int((r.top() - 2) * dpr));
            const QColor expected = dark ? QColor(64, 156, 255) : QColor::fromRgbF(0.11f, 0.45f, 0.82f);
            QVERIFY2(qAbs(ring.red() - expected.red()) + qAbs(ring.green() - expected.green())
                             + qAbs(ring.blue() - expected.blue()) < 60,
                     qPrintable(ring.name()));
        }
        auto *noticeItem = window->findChild<QQuickItem *>(QStringLiteral("bluetoothNotice"));
        QVERIFY(noticeItem);
        QCOMPARE(noticeItem->isVisible(), notice);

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
