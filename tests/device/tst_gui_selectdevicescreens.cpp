#include "FocusRingCheck.h"
#include "QmlServiceRig.h"
#include "QmlWarnings.h"
#include "ScreenGrab.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;
using qv::test::findItem;

namespace {

QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// How many rows of the picture within rect hold ink: pixels clearly apart from the one at rect's
// top-left corner (the background beside a glyph).
int inkHeight(const QImage &image, const QRectF &rect)
{
    const qreal dpr = image.devicePixelRatio();
    const QRect r = QRectF(rect.topLeft() * dpr, rect.size() * dpr).toAlignedRect() & image.rect();
    const int background = image.pixelColor(r.topLeft()).lightness();
    int first = -1;
    int last = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAbs(image.pixelColor(x, y).lightness() - background) > 60) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : int((last - first + 1) / dpr);
}

// The visible texts in the item tree that read exactly `text`.
int visibleTexts(QQuickItem *item, const QString &text)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return 0;
    int n = item->inherits("QQuickText") && item->property("text").toString() == text ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        n += visibleTexts(child, text);
    return n;
}

} // namespace

// Draws the device-selection screen in both layouts and both appearances, with and without
// devices, at the minimum window size with keyboard focus shown, with the Bluetooth notice and (in
// the split layout, one column at a time there) with the reader, and checks which column shows and
// what the pixels say about the appearance and the focus ring. With QORVIEW_SCREENSHOT_DIR
// set it also saves each picture there (scripts/screenshots.sh).
class TestGuiSelectDeviceScreens : public QObject
{
    Q_OBJECT
private slots:
    void init() { qv::test::failOnQmlWarnings(); }

    void screens_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<bool>("minimum");
        QTest::addColumn<bool>("focusRow");
        QTest::addColumn<bool>("notice");
        // At the minimum size in the split layout: the reader's column instead of the list's.
        QTest::addColumn<bool>("reader");
        const auto tag = [](bool phone, bool dark, const QString &what) {
            return QStringLiteral("%1-%2-%3").arg(phone ? QStringLiteral("phone") : QStringLiteral("split"),
                                                 dark ? QStringLiteral("dark") : QStringLiteral("light"), what);
        };
        for (bool phone : {false, true})
            for (bool dark : {false, true}) {
                for (bool rows : {true, false})
                    QTest::newRow(qPrintable(tag(phone, dark, rows ? QStringLiteral("rows") : QStringLiteral("empty"))))
                        << phone << dark << rows << false << false << false << false << false;
                // At the smallest window: keyboard focus on the second row, and the notice.
                QTest::newRow(qPrintable(tag(phone, dark, QStringLiteral("minimum-focus"))))
                    << phone << dark << true << false << true << true << false << false;
                QTest::newRow(qPrintable(tag(phone, dark, QStringLiteral("minimum-notice"))))
                    << phone << dark << false << false << true << false << true << false;
                if (!phone)
                    QTest::newRow(qPrintable(tag(phone, dark, QStringLiteral("minimum-reader"))))
                        << phone << dark << true << false << true << false << false << true;
            }
        QTest::newRow("split-light-sheet") << false << false << true << true << false << false << false << false;
        QTest::newRow("phone-dark-sheet") << true << true << false << true << false << false << false << false;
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
        QFETCH(bool, reader);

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
    property bool minimum
    width: minimum ? Theme.minimumWindowWidth : phone ? 390 : 1180
    height: minimum ? Theme.minimumWindowHeight : phone ? 844 : 820
    visible: true
    color: Theme.groupedBackgroundColor
    Binding { target: Theme; property: "dark"; value: dark }
    property bool sheet
    required property BluetoothService service
    required property Preferences preferences
    required property Scheduler scheduler
    required property BluetoothAvailability availability
    SelectDeviceView {
        objectName: "screen"
        anchors.fill: parent
        service: window.service
        preferenceStore: window.preferences
        scheduler: window.scheduler
        firmwareChecker: null
        deploymentSettings: null
        phoneLayout: phone
        showAppearanceSettings: sheet
        availability: window.availability
    }
}
)"),
                          QUrl(QStringLiteral("qrc:/screens.qml")));
        std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("phone"), phone},
                                                                                {QStringLiteral("dark"), dark},
                                                                                {QStringLiteral("sheet"), sheet},
                                                                                {QStringLiteral("minimum"), minimum},
                                                                                {QStringLiteral("availability"), QVariant::fromValue(rig.availability())},
                                                                                {QStringLiteral("service"), QVariant::fromValue(rig.service())},
                                                                                {QStringLiteral("preferences"), QVariant::fromValue(rig.preferences())},
                                                                                {QStringLiteral("scheduler"), QVariant::fromValue(rig.scheduler())}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        if (notice) {
            // What the app shows with Bluetooth off: the notice, over whatever the service says.
            rig.setCentralState(QStringLiteral("poweredOff"));
        } else if (!rows) {
            // Set after the screen appeared: its discovery start clears the message.
            rig.setDiscoveryStatusMessage(QStringLiteral("Still scanning, auto-retrying..."));
            rig.setScanRecoveryCount(1);
            rig.setLastScanRecoveryReason(QStringLiteral("select-view-appear-pad"));
        }
        QQuickItem *content = window->contentItem();
        if (reader) {
            // "Hide sidebar" gives the window to the reader.
            QQuickItem *hide = findItem(content, QStringLiteral("hideSidebarButton"));
            QVERIFY(hide);
            QVERIFY(QMetaObject::invokeMethod(hide, "clicked"));
            // The list slides out of the window.
            QQuickItem *sidebar = findItem(content, QStringLiteral("sidebar"));
            QVERIFY(sidebar);
            QTRY_VERIFY(!sidebar->isVisible());
        }
        QQuickItem *focused = nullptr;
        if (focusRow) {
            // The second row, reached as with Tab.
            auto *rowRepeater = findItem(window->contentItem(), QStringLiteral("deviceRows"));
            QVERIFY(rowRepeater);
            QTRY_COMPARE(rowRepeater->property("count").toInt(), 3);
            QMetaObject::invokeMethod(rowRepeater, "itemAt", Q_RETURN_ARG(QQuickItem *, focused), Q_ARG(int, 1));
            QVERIFY(focused);
            qv::test::focusFromKeyboard(focused);
            QVERIFY(focused->property("visualFocus").toBool());
        }
        const QImage image = test::grabSettledWindow(window);
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshotOfDataRow(image));
        const qreal dpr = image.devicePixelRatio();

        if (minimum && !phone) {
            // Too narrow for both columns: one of them over the whole window, the other gone (no
            // strip of it drawn, no Tab stop in it).
            QQuickItem *sidebar = findItem(content, QStringLiteral("sidebar"));
            QQuickItem *detail = findItem(content, QStringLiteral("detailColumn"));
            QQuickItem *reopen = findItem(content, QStringLiteral("reopenFace"));
            QVERIFY(sidebar && detail && reopen);
            const QRectF whole(0, 0, 360, 560);
            if (reader) {
                QCOMPARE(detail->mapRectToScene(QRectF(0, 0, detail->width(), detail->height())), whole);
                // The reader's tabs are whole: each label inside its own button.
                const QStringList tabs{QStringLiteral("detail-tab-manual"), QStringLiteral("detail-tab-wiki"),
                                       QStringLiteral("detail-tab-version log"), QStringLiteral("detail-tab-stress roulette")};
                for (const QString &name : tabs) {
                    QQuickItem *tab = findItem(detail, name);
                    QVERIFY2(tab, qPrintable(name));
                    QQuickItem *label = findItem(tab, QStringLiteral("tabLabel"));
                    QVERIFY(label);
                    QVERIFY2(tab->width() >= 80, qPrintable(QStringLiteral("%1 %2 wide").arg(name).arg(tab->width())));
                    QVERIFY2(label->property("contentWidth").toReal() <= label->width(), qPrintable(name));
                }
                // The way back to the list.
                QVERIFY(reopen->isVisible());
            } else {
                QCOMPARE(sidebar->mapRectToScene(QRectF(0, 0, sidebar->width(), sidebar->height())), whole);
                QVERIFY(!detail->isVisible());
                QVERIFY(!reopen->isVisible());
            }
        }
        if (minimum && !reader) {
            QCOMPARE(window->width(), 360);
            QCOMPARE(window->height(), 560);
            // The list keeps its room and the footer is on screen, whole.
            auto *list = findItem(window->contentItem(), QStringLiteral("deviceList"));
            QVERIFY(list && list->height() >= 140);
            auto *footer = findItem(window->contentItem(), QStringLiteral("footerText"));
            QVERIFY(footer);
            const QRectF f = footer->mapRectToScene(QRectF(0, 0, footer->width(), footer->height()));
            QVERIFY2(f.bottom() <= window->height() && f.top() >= 0, qPrintable(QStringLiteral("footer %1").arg(f.top())));
        }
        if (focused) {
            // The ring is drawn just above the focused row (the middle of its stroke), in the ring
            // colour of the appearance.
            const QRectF r = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
            const double out = KeyboardFocus::ringOffset - KeyboardFocus::ringWidth / 2;
            const QColor ring = image.pixelColor(int((r.center().x()) * dpr), int((r.top() - out) * dpr));
            const QColor expected = dark ? QColor(64, 156, 255) : QColor::fromRgbF(0.11f, 0.45f, 0.82f);
            QVERIFY2(qAbs(ring.red() - expected.red()) + qAbs(ring.green() - expected.green())
                             + qAbs(ring.blue() - expected.blue()) < 60,
                     qPrintable(ring.name()));
        }
        if (reader) {
            // The reopen button starts where it covers none of the reader's tabs.
            QQuickItem *face = findItem(content, QStringLiteral("reopenFace"));
            const QStringList covered = test::controlsCoveredBy(face);
            QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QStringLiteral(", "))));
        }
        if (!rows && !notice) {
            // The empty state's progress indicator: spokes turning while it shows.
            QQuickItem *progress = findItem(content, QStringLiteral("progressIndicator"));
            QVERIFY(progress && progress->isVisible());
            QVERIFY(progress->property("running").toBool());
            QVERIFY(findItem(progress, QStringLiteral("activitySpokes")));
            QCOMPARE(sceneRect(progress).size(), QSizeF(42, 42));
        }
        if (rows && !reader && !sheet) {
            // The antenna beside a strength is about as tall as its digits.
            auto *rowRepeater = findItem(content, QStringLiteral("deviceRows"));
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(rowRepeater, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0));
            QVERIFY(row);
            QQuickItem *digits = findItem(row, QStringLiteral("signalStrength"));
            QQuickItem *antenna = findItem(row, QStringLiteral("antennaSymbol"));
            QVERIFY(digits && antenna);
            const int digitsInk = inkHeight(image, sceneRect(digits));
            const int antennaInk = inkHeight(image, sceneRect(antenna));
            QVERIFY2(digitsInk > 8 && antennaInk >= digitsInk * 0.85 && antennaInk <= digitsInk * 1.4,
                     qPrintable(QStringLiteral("antenna %1 px, digits %2 px").arg(antennaInk).arg(digitsInk)));
        }
        if (!sheet && !reader) {
            // The help card's switch stands right after its label, at its own size.
            QQuickItem *showAll = findItem(content, QStringLiteral("showAllSwitch"));
            QVERIFY(showAll);
            auto *label = showAll->property("contentItem").value<QQuickItem *>();
            auto *track = showAll->property("indicator").value<QQuickItem *>();
            QVERIFY(label && track);
            QCOMPARE(showAll->width(), showAll->implicitWidth());
            const qreal labelEnd = label->mapToScene(QPointF(label->property("contentWidth").toReal(), 0)).x();
            const qreal gap = track->mapToScene(QPointF(0, 0)).x() - labelEnd;
            QVERIFY2(gap >= 4 && gap <= 10, qPrintable(QStringLiteral("%1 px between label and switch").arg(gap)));
        }
        if (sheet) {
            // The theme picker shows its segments alone.
            QCOMPARE(visibleTexts(content, QStringLiteral("Theme")), 0);
            // The sheet is as tall as its content: the last row ends just above its bottom edge (a
            // phone's sheet rises from the window's bottom edge, a tablet's is a card).
            QObject *settingsSheet = root->findChild<QObject *>(QStringLiteral("displaySettingsSheet"));
            QVERIFY(settingsSheet);
            QTRY_VERIFY(settingsSheet->property("opened").toBool());
            QQuickItem *panel = settingsSheet->property("background").value<QQuickItem *>();
            QQuickItem *lastRow = findItem(content, QStringLiteral("sheetShowAllSwitch"));
            QVERIFY(panel && lastRow);
            const QRectF shownPanel = sceneRect(panel).intersected(QRectF(0, 0, window->width(), window->height()));
            if (phone) {
                QCOMPARE(shownPanel.bottom(), qreal(window->height()));
                QCOMPARE(shownPanel.width(), qreal(window->width()));
            }
            const qreal below = shownPanel.bottom() - sceneRect(lastRow).bottom();
            QVERIFY2(below >= 16 && below <= 40, qPrintable(QStringLiteral("%1 px below the last row").arg(below)));
        }

        auto *noticeItem = findItem(window->contentItem(), QStringLiteral("bluetoothNotice"));
        QVERIFY(noticeItem);
        QCOMPARE(noticeItem->isVisible(), notice);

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
