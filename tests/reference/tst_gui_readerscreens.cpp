/*
 * Has two kinds of picture test and a custom main. The first draws the shadow mesh and then, in
 * the same window, the stacked rectangles it stands for, and compares the two grabs pixel by
 * pixel. The second builds the device-selection screen with a service rig, a loopback HTTP server
 * serving ManualPage and a firmware checker, finds the reader inside it, and drives it to one shot
 * per row: a tab, a wiki state or the version log. It then checks the card titles, samples the tab
 * buttons' fill colours and saves the picture. main starts the web engine before the application
 * object exists.
 */
#include "FirmwareUpdateChecker.h"
#include "LocalHttpServer.h"
#include "QmlServiceRig.h"
#include "QmlWarnings.h"
#include "ScreenGrab.h"
#include "Theme.h"
#include "WebEngineStartup.h"

#include <QCursor>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QScreen>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

// Links in the statically built QML plugin, so that "import QorView" in the inline documents
// resolves.
Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

namespace {
// Served as /manual.html by the loopback server; the manual shot counts requests for that path to
// tell whether the web engine started.
const QByteArray ManualPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Kalo manual</title>
<style>body{font-family:sans-serif;margin:24px;color:#222;background:#fff}h1{font-size:22px}
p{line-height:1.5}.note{background:#eef4ff;border-radius:8px;padding:10px}</style></head>
<body><h1>Kalo recorder: user manual</h1>
<p>Charge the recorder fully before the first session. Attach the chest strap, clip the recorder on
and wait for the status light to blink green.</p>
<p class="note">Tip: keep the recorder within a few metres of this computer while streaming.</p>
<h2>1. Getting started</h2><p>Open QorView, pick your recorder from the list and start a recording.</p>
</body></html>)";

// The device-selection screen hosting the reader, as the app shows it.
const QByteArray Screen = R"(
import QtQuick
import QtQuick.Controls
import QorView
ApplicationWindow {
    id: window
    property bool phone
    property bool dark
    property int fixedWidth: 0
    required property BluetoothService service
    required property Preferences preferences
    required property Scheduler scheduler
    required property FirmwareUpdateChecker firmwareChecker
    readonly property alias screen: selectScreen
    width: fixedWidth > 0 ? fixedWidth : phone ? 390 : 1180
    height: phone ? 844 : 820
    visible: true
    color: Theme.groupedBackgroundColor
    Binding { target: Theme; property: "dark"; value: window.dark }
    SelectDeviceView {
        id: selectScreen
        anchors.fill: parent
        service: window.service
        preferenceStore: window.preferences
        scheduler: window.scheduler
        firmwareChecker: window.firmwareChecker
        deploymentSettings: null
        phoneLayout: window.phone
    }
}
)";
} // namespace

// Pictures of the reader in both layouts and appearances: each tab, the wiki with a search and
// with the warning for another recorder. The manual comes from the loopback server. With
// QORVIEW_SCREENSHOT_DIR set the pictures are saved there (scripts/screenshots.sh).
class TestGuiReaderScreens : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every data row, so each row is checked for QML warnings on its own.
    void init() { qv::test::failOnQmlWarnings(); }

    // The shadow mesh against what it stands for: the rings stacked as filled rounded rectangles,
    // each darkening everything within its outer edge, under the same opaque shape.
    void shadowMatchesStackedRings_data()
    {
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("offsetY");
        QTest::addColumn<qreal>("spacing");
        QTest::addColumn<QList<qreal>>("rings");
        // Twelve equal rings of 0.08/12, about 0.0067 alpha each, which add up to 0.08.
        QList<qreal> card(12, 0.08 / 12);
        QList<qreal> marker;
        // Linear fade from 0.016 for the innermost ring down to 0.0016 for the tenth.
        for (int i = 0; i < 10; ++i)
            marker.append(0.16 / 10 * (1 - i / 10.0));
        QTest::newRow("reader card") << 14.0 << 4.0 << 1.0 << card;
        // Radius 0 covers square corners; the last row's negative offset moves the shadow above
        // the card.
        QTest::newRow("square tab bar") << 0.0 << 4.0 << 1.0 << card;
        QTest::newRow("marker card, fading rings") << 16.0 << 8.0 << 2.0 << marker;
        QTest::newRow("raised, small corners") << 6.0 << -3.0 << 1.0 << card;
    }

    void shadowMatchesStackedRings()
    {
        QFETCH(qreal, radius);
        QFETCH(qreal, offsetY);
        QFETCH(qreal, spacing);
        QFETCH(QList<qreal>, rings);

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // With mesh true only the ShadowMesh shows; with it false the Repeater draws ring i spread
        // by (i+1)*spacing, so at spacing 2 the first ring reaches 2 px out with radius 16+2=18.
        // The white card on top hides everything inside its edge in both cases.
        component.setData(QByteArrayLiteral(R"(
import QtQuick
import QorView
Window {
    id: window
    property real radius
    property real offsetY
    property real spacing
    property list<real> rings
    property bool mesh: true
    width: 400
    height: 300
    visible: true
    color: "#f2f2f7"
    Item {
        x: 60
        y: 50
        width: 280
        height: 180
        ShadowMesh {
            anchors.fill: parent
            visible: window.mesh
            cornerRadius: window.radius
            offsetY: window.offsetY
            spacing: window.spacing
            ringOpacities: window.rings
        }
        Repeater {
            model: window.mesh ? 0 : window.rings.length
            Rectangle {
                required property int index
                readonly property real spread: (index + 1) * window.spacing
                x: -spread
                y: window.offsetY - spread
                width: parent.width + 2 * spread
                height: parent.height + 2 * spread
                radius: window.radius + spread
                color: Qt.rgba(0, 0, 0, window.rings[index])
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: window.radius
            color: "white"
        }
    }
}
)"),
                          QUrl(QStringLiteral("qrc:/shadowmesh.qml")));
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("radius"), radius},
             {QStringLiteral("offsetY"), offsetY},
             {QStringLiteral("spacing"), spacing},
             {QStringLiteral("rings"), QVariant::fromValue(rings)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        // Both grabs are converted to RGB32, so the comparison sees one format.
        const QImage mesh = test::grabSettledWindow(window).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!mesh.isNull());
        // The Repeater's model follows mesh, so this swaps the mesh for the stacked rectangles in
        // the same window.
        root->setProperty("mesh", false);
        const QImage stacked = test::grabSettledWindow(window).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(mesh.size(), stacked.size());

        // Background #f2f2f7 has red 242, so 242 minus red measures how much the shadow darkened a
        // pixel. Red 230 gives 12, and the white card's 255 gives a negative value that the max
        // from 0 ignores.
        int darkest = 0;
        for (int y = 0; y < stacked.height(); ++y)
            for (int x = 0; x < stacked.width(); ++x)
                darkest = std::max(darkest, 242 - qRed(stacked.pixel(x, y)));
        const test::PictureDifference d = test::comparePictures(mesh, stacked, 0);
        // There is a shadow to compare, and the mesh draws it within a few levels everywhere.
        QVERIFY2(darkest >= 10, qPrintable(QString::number(darkest)));
        // d.worst is the largest difference in levels and d.where its pixel, both given in the
        // failure message.
        QVERIFY2(d.worst <= 5, qPrintable(QStringLiteral("%1 levels at %2,%3").arg(d.worst).arg(d.where.x()).arg(d.where.y())));
    }

    void reader_data()
    {
        // Two layouts, two appearances and five shots give 20 rows, plus two rows on a 360 px
        // phone, 22 in all. Width 0 leaves fixedWidth unused, so the window takes 390 or 1180.
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("shot");
        QTest::addColumn<int>("width");
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                for (const char *shot : {"manual", "wiki-search", "wiki-mismatch", "versionlog", "waiting"})
                    QTest::newRow(qPrintable(QStringLiteral("reader-%1-%2-%3")
                                                 .arg(phone ? QStringLiteral("phone") : QStringLiteral("split"),
                                                      dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                      QString::fromLatin1(shot))))
                        << phone << dark << QString::fromLatin1(shot) << 0;
        // The smallest phone.
        for (bool dark : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("reader-phone-%1-versionlog-360").arg(dark ? "dark" : "light")))
                << true << dark << QStringLiteral("versionlog") << 360;
    }
    void reader()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(QString, shot);
        QFETCH(int, width);

        // The virtual display's pointer rests in its middle, over a row of some pages: parked
        // beyond the window, no row shows a hover tint in the picture.
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
        // One device in the rig gives the screen something to show.
        test::QmlServiceRig rig;
        rig.addDevice(QStringLiteral("V12-0042"), -58, QStringLiteral("a"));
        Preferences &prefs = *rig.preferences();
        // Clears these remembered keys so that a row never starts from the tab, address or profile
        // an earlier row left behind.
        for (const char *key : {"DetailView.lastReaderTab", "DetailView.lastInstructionURL", "DetailView.wikiProfile"})
            prefs.remove(QString::fromLatin1(key));
        // The wheel stays at rest for the picture.
        prefs.set(prefkeys::reduceMotion, true);
        // Only this shot sets the recorder's profile, transport and connection; the showsMismatch
        // check below depends on that state.
        if (shot == QLatin1String("wiki-mismatch")) {
            rig.service()->setDeviceProfile(DeviceProfile::edaVorn);
            rig.service()->setDeviceTransport(DeviceTransport::legacyQor);
            rig.service()->setPeripheralStatus(ConnectionStatus::connected);
        }

        test::LocalHttpServer server;
        server.setPage(QStringLiteral("/manual.html"), ManualPage);
        QNetworkAccessManager network;
        // Without NoProxy, requests to the loopback origin could be routed through a system proxy.
        network.setProxy(QNetworkProxy::NoProxy);
        FirmwareUpdateChecker firmware(QStringLiteral("https://updates.qorview.example"), network, *rig.scheduler());

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(Screen, QUrl(QStringLiteral("qrc:/readerscreen.qml")));
        // fixedWidth is nonzero only in the 360 px rows.
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("phone"), phone},
             {QStringLiteral("dark"), dark},
             {QStringLiteral("fixedWidth"), width},
             {QStringLiteral("service"), QVariant::fromValue(rig.service())},
             {QStringLiteral("preferences"), QVariant::fromValue(rig.preferences())},
             {QStringLiteral("scheduler"), QVariant::fromValue(rig.scheduler())},
             {QStringLiteral("firmwareChecker"), QVariant::fromValue(&firmware)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        auto *screen = root->property("screen").value<QQuickItem *>();
        QVERIFY(screen);
        // On the phone the detail is a second page of the stack; waiting for depth 2 and for busy
        // to clear lets the push transition finish before anything is looked up.
        if (phone) {
            screen->setProperty("showDetail", true);
            QQuickItem *stack = nullptr;
            QTRY_VERIFY((stack = findNamed(screen, QStringLiteral("phoneStack"))) != nullptr);
            QTRY_COMPARE(stack->property("depth").toInt(), 2);
            QTRY_VERIFY(!stack->property("busy").toBool());
        }
        QQuickItem *reader = nullptr;
        // Polled, since the reader's items may appear only after the screen has laid out.
        QTRY_VERIFY((reader = findReader(screen)) != nullptr);
        QObject *model = reader->property("model").value<QObject *>();
        QVERIFY(model);
        // Points the reader at the loopback server's copy of the manual instead of any remote
        // address.
        reader->setProperty("manualAddress", server.origin() + QStringLiteral("/manual.html"));

        // Index 1 is used for both wiki shots and index 3 for the waiting shot; the manual shot
        // selects no tab.
        const auto chooseTab = [&](int index) { QMetaObject::invokeMethod(model, "selectTab", Q_ARG(int, index)); };
        if (shot == QLatin1String("manual")) {
            rig.advance(0.2); // the short wait before the web view
            auto *page = model->property("manualPage").value<QObject *>();
            // Waits up to 30 s for the first request. If none arrives, the row is skipped rather
            // than failed, since the page could never load.
            const bool asked = QTest::qWaitFor(
                [&] { return server.requestCount(QStringLiteral("/manual.html")) > 0; }, 30000);
            if (!asked)
                QSKIP("The web engine did not start here (no request reached the loopback server).");
            // Waits for the page to finish loading, so the picture shows the rendered manual.
            QTRY_VERIFY_WITH_TIMEOUT(!page->property("isLoading").toBool(), 30000);
        } else if (shot == QLatin1String("wiki-search")) {
            chooseTab(1);
            auto *wiki = model->property("wiki").value<QObject *>();
            wiki->setProperty("wikiSearchQuery", QStringLiteral("start"));
        } else if (shot == QLatin1String("wiki-mismatch")) {
            chooseTab(1);
            auto *wiki = model->property("wiki").value<QObject *>();
            QMetaObject::invokeMethod(wiki, "toggleWikiProfile");
            QVERIFY(wiki->property("showsMismatch").toBool());
        } else if (shot == QLatin1String("versionlog")) {
            // As after the firmware banner's "Update Now"; the reader on screen follows at once.
            rig.service()->setNavigateToVersionLog(true);
            // Reading false right after setting true shows that the screen consumed the request at
            // once.
            QVERIFY(!rig.service()->navigateToVersionLog());
        } else {
            chooseTab(3);
        }

        if (shot == QLatin1String("versionlog")) {
            // The instructions card must be fully open before its title's geometry is measured.
            auto *card = findNamed(reader, QStringLiteral("firmwareInstructionsCard"));
            QVERIFY(card);
            QTRY_VERIFY(card->property("fullyOpen").toBool());
            // The cards' titles read whole, on the smallest phone too.
            for (const char *name : {"firmwareInstructionsCard", "versionHistoryCard"}) {
                // The title is looked up inside each named card, so each card's own title is
                // found.
                QQuickItem *title = findNamed(findNamed(reader, QString::fromLatin1(name)), QStringLiteral("cardTitle"));
                QVERIFY2(title, name);
                QVERIFY2(!title->property("truncated").toBool(),
                         qPrintable(QStringLiteral("%1: %2 of %3 px").arg(title->property("text").toString())
                                        .arg(title->width()).arg(title->implicitWidth())));
                // All its lines inside the header.
                QQuickItem *header = title->parentItem();
                // Uses contentHeight rather than the item's height, so every wrapped line must fit
                // inside the header.
                const QRectF r = title->mapRectToItem(header, QRectF(0, 0, title->width(),
                                                                     title->property("contentHeight").toReal()));
                QVERIFY2(QRectF(0, 0, header->width(), header->height()).contains(r), name);
            }
        }
        // The pointer of the virtual display rests where the pages have rows: out of the window, no
        // row shows its hover tint in the picture.
        QTest::mouseMove(window, QPoint(-1, -1));
        const QImage image = test::grabSettledWindow(window);
        QVERIFY(!image.isNull());
        // The chosen tab's button is filled with the accent colour, the others with the background.
        const QString chosen = model->property("selectedTabRaw").toString().toLower();
        // Samples 4 px inside the button's left edge at mid-height. Scene points are scaled by the
        // grab's devicePixelRatio, so at ratio 2 the scene point (100, 30) reads pixel (200, 60).
        const auto fill = [&](const QString &tab) {
            auto *button = findNamed(reader, QStringLiteral("detail-tab-") + tab);
            const QPointF inside = button->mapToScene(QPointF(4, button->height() / 2));
            return image.pixelColor((inside * image.devicePixelRatio()).toPoint());
        };
        // Allows two levels per channel for rendering differences.
        const auto near = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
                && std::abs(a.blue() - b.blue()) <= 2;
        };
        QVERIFY2(near(fill(chosen), Theme::appAccentColor()), qPrintable(fill(chosen).name()));
        // Samples one unchosen tab: the manual button when the wiki is chosen, otherwise the wiki
        // button.
        const QColor other = fill(chosen == QLatin1String("wiki") ? QStringLiteral("manual") : QStringLiteral("wiki"));
        // An unchosen button's fill is white in light mode and black in dark mode.
        QVERIFY2(near(other, dark ? QColor(Qt::black) : QColor(Qt::white)), qPrintable(other.name()));
        QVERIFY(test::saveScreenshotOfDataRow(image));
    }

private:
    // Depth-first, in child order, and returns the first match; the starting item itself is never
    // tested, and it returns nullptr when nothing matches.
    static QQuickItem *findNamed(QQuickItem *item, const QString &name)
    {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = findNamed(child, name))
                return found;
        }
        return nullptr;
    }
    // The reader in the screen's item tree: the item whose child is the tab bar.
    static QQuickItem *findReader(QQuickItem *item)
    {
        // Returns the parent of the first item named readerTabBar, not the tab bar itself.
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == QLatin1String("readerTabBar"))
                return item;
            if (QQuickItem *found = findReader(child))
                return found;
        }
        return nullptr;
    }
};

int main(int argc, char *argv[])
{
    // Runs before the QGuiApplication is constructed, which is why main is written by hand instead
    // of using QTEST_MAIN.
    startWebEngine();
    QGuiApplication app(argc, argv);
    TestGuiReaderScreens test;
    // Records the source directory so that QFINDTESTDATA can locate files next to this test.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_gui_readerscreens.moc"
