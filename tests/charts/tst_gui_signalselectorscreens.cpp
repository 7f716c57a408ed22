/*
 * Opens the signal selector in the bottom bar's pop-up overlay over the raw charts, grabs the
 * window, and checks the card's geometry and colours. A SimulatedServiceRig is loaded with the
 * default recorder set, streams from one recorder, and selects it; each row then switches the
 * processed view on or off. The card is shown by setting showSignalSelector on the
 * RecordingScreenModel after the window is created. Scene coordinates are multiplied by the
 * image's devicePixelRatio before pixels are read.
 */
#include "LineWidthSettings.h"
#include "PlotScaleSettings.h"
#include "QmlWarnings.h"
#include "ScreenGrab.h"
#include "SimulatedServiceRig.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

// Links the statically built plugin so that "import QorView" resolves in the inline QML.
Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;
using qv::test::findItem;

// Draws both signal selectors open in the bottom bar's pop-up overlay over the raw charts, phone
// and tablet widths, light and dark, on a simulated recorder with skin conductance. With QORVIEW_SCREENSHOT_DIR set it also saves each
// picture there (scripts/screenshots.sh).
class TestGuiSignalSelectorScreens : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every data row, so the warning check applies to each screen separately.
    void init() { qv::test::failOnQmlWarnings(); }

    void screens_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("processed");
        // Three nested loops give eight rows; for example, processed, phone and dark give
        // "selector-processed-phone-dark".
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                for (bool processed : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("selector-%1-%2-%3")
                                                 .arg(processed ? QStringLiteral("processed") : QStringLiteral("raw"),
                                                      phone ? QStringLiteral("phone") : QStringLiteral("tablet"),
                                                      dark ? QStringLiteral("dark") : QStringLiteral("light"))))
                        << phone << dark << processed;
    }
    void screens()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(bool, processed);

        test::SimulatedServiceRig rig;
        for (const auto &config : ble::sim::defaultRecorderSet())
            rig.central.addRecorder(config);
        // Inline mode is selected for the rig's SerialQueue before any recorder is connected.
        rig.start(SerialQueue::Mode::Inline);
        QVERIFY(rig.connectAndStream(QStringLiteral("V2-0417")));
        rig.service->setSelectedDeviceName(QStringLiteral("V2-0417"));
        rig.service->setViewProcessedActive(processed);

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The overlay's 44 bottom margin leaves the pane's bar uncovered; the card offsets
        // asserted below depend on that margin.
        component.setData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import QorView
ApplicationWindow {
    id: window
    property bool phone
    property bool dark
    required property BluetoothService service
    required property PlotScaleSettings plotScale
    required property LineWidthSettings lineWidth
    width: phone ? 390 : 1180
    height: phone ? 844 : 820
    visible: true
    Binding { target: Theme; property: "dark"; value: window.dark }
    RecordingScreenModel {
        id: screen
        objectName: "screenModel"
        service: window.service
        lineWidth: window.lineWidth
    }
    RawDataView {
        anchors.fill: parent
        service: window.service
        plotScale: window.plotScale
        lineWidth: window.lineWidth
    }
    // Over the charts, above the pane's 44-point bar.
    BottomBarPopupOverlay {
        anchors.fill: parent
        anchors.bottomMargin: 44
        service: window.service
        screen: screen
        lineWidth: window.lineWidth
    }
}
)"),
                          QUrl(QStringLiteral("qrc:/selectorscreens.qml")));
        // The plot scale and line width come from the shared setting objects rather than from the
        // rig.
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("phone"), phone},
             {QStringLiteral("dark"), dark},
             {QStringLiteral("service"), QVariant::fromValue(rig.service.get())},
             {QStringLiteral("plotScale"), QVariant::fromValue(&fastPlotScale())},
             {QStringLiteral("lineWidth"), QVariant::fromValue(&sharedLineWidthSettings())}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        auto *screen = window->findChild<QObject *>(QStringLiteral("screenModel"));
        QVERIFY(screen);
        screen->setProperty("showSignalSelector", true);

        const QImage image = test::grabSettledWindow(window);
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshotOfDataRow(image));

        // The card sits at the bottom trailing corner, 290 wide inside its padding; its "Close"
        // button is filled with the accent colour.
        auto *card = window->findChild<QQuickItem *>(QStringLiteral("signalSelectorCard"));
        QVERIFY(card && card->isVisible());
        const QRectF cardRect = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        // 310 is the card's 290 content width plus 10 of padding on each side.
        QCOMPARE(cardRect.width(), 310.0);
        QCOMPARE(window->width() - cardRect.right(), 20.0);
        // 56 is the overlay's 44 bottom margin plus 12 between the card and the overlay's edge.
        QCOMPARE(window->height() - cardRect.bottom(), 56.0);
        QQuickItem *close = findItem(window->contentItem(), QStringLiteral("closeButton"));
        QVERIFY(close);
        const QPointF inClose = close->mapToScene(QPointF(6, close->height() / 2));
        // Scene points are scaled to image pixels; at a ratio of 2, the scene point (100, 50)
        // reads pixel (200, 100).
        const QColor fill = image.pixelColor(int(inClose.x() * image.devicePixelRatio()),
                                             int(inClose.y() * image.devicePixelRatio()));
        // Accepts the accent fill when blue is above 150 and red is below 80.
        QVERIFY2(fill.blue() > 150 && fill.red() < 80, qPrintable(fill.name()));

        // Nothing of the charts reads through the card: its padding beside the rows is its
        // material's fill, pixel for pixel, down the whole card.
        const QColor material = card->property("color").value<QColor>();
        // The colour must be fully opaque, otherwise the chart would show through and the
        // per-pixel match below could not hold.
        QCOMPARE(material.alphaF(), 1.0);
        // Scans every scene row from 16 below the card's top to 16 above its bottom, at 5 in from
        // the left edge, allowing 2 of difference per channel.
        for (qreal y = cardRect.top() + 16; y < cardRect.bottom() - 16; y += 1) {
            const QColor seen = image.pixelColor(int((cardRect.left() + 5) * image.devicePixelRatio()),
                                                 int(y * image.devicePixelRatio()));
            QVERIFY2(qAbs(seen.red() - material.red()) <= 2 && qAbs(seen.green() - material.green()) <= 2
                         && qAbs(seen.blue() - material.blue()) <= 2,
                     qPrintable(QStringLiteral("%1 at y %2").arg(seen.name()).arg(y)));
        }

    }
};

QTEST_MAIN(TestGuiSignalSelectorScreens)
#include "tst_gui_signalselectorscreens.moc"
