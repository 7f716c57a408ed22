#include "EdaFeed.h"
#include "QmlServiceRig.h"
#include "ScreenGrab.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;
using qv::test::findItem;
using qv::test::settleWindow;

// Draws the EDA charts screen and the live metrics card on the phone and tablet layouts, light
// and dark, in each state a user meets: data under Advanced and All, layout editing, tuning, the
// analysis sheet, the empty cards with each of their texts, and the metrics card closed and open.
// Checks the texts and what the pixels say about the appearance; with QORVIEW_SCREENSHOT_DIR set
// it also saves each picture there (scripts/screenshots.sh).
class TestGuiEdaViews : public QObject
{
    Q_OBJECT
private slots:
    void screens_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("state");
        const QStringList states{"advanced", "all", "scrolled", "edit", "tuning", "analysis", "empty-kalo", "empty-disconnected",
                                 "empty-stale", "empty-malformed", "empty-first", "metrics-closed", "metrics-open"};
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                for (const QString &state : states)
                    QTest::newRow(qPrintable(QStringLiteral("%1-%2-%3").arg(phone ? "phone" : "tablet",
                                                                            dark ? "dark" : "light", state)))
                        << phone << dark << state;
    }

    void screens()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(QString, state);

        test::QmlServiceRig rig;
        BluetoothService &service = *rig.service();
        namespace feed = test::edafeed;
        const bool empty = state.startsWith(QLatin1String("empty"));
        QString expectedText;
        if (state == QLatin1String("empty-kalo")) {
            feed::setDevice(service, "kalo", "legacyQor", "connected");
            expectedText = "No EDA SCL metrics available";
        } else if (state == QLatin1String("empty-disconnected")) {
            feed::setDevice(service, "edaVorn", "unknown", "disconnected");
            expectedText = "Waiting for stream connection";
        } else {
            feed::setDevice(service, "edaVorn", "qor7Stream", "connected");
        }
        if (state == QLatin1String("empty-stale")) {
            feed::setLastValidMetrics(service, *rig.scheduler(), 14);
            expectedText = "Waiting for new metrics (14s since last frame)";
        } else if (state == QLatin1String("empty-malformed")) {
            service.setMalformedQor7MetricsCount(3);
            expectedText = "Waiting for first metrics (3 malformed frames)";
        } else if (state == QLatin1String("empty-first")) {
            expectedText = "Waiting for first metrics frame";
        }
        if (!empty)
            feed::publish(service, *rig.scheduler(), 150);
        if (state == QLatin1String("all") || state == QLatin1String("scrolled"))
            rig.preferences()->setValue(QStringLiteral("eda.chartPreset.profile.edaVorn"), QStringLiteral("All"));
        if (state == QLatin1String("metrics-closed") || state == QLatin1String("metrics-open"))
            rig.advance(1.0);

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
    property bool metrics
    required property BluetoothService service
    required property Preferences preferences
    required property Scheduler scheduler
    readonly property EdaChartsView charts: chartsView
    readonly property EdaTopMetricsCard metricsCard: card
    width: phone ? 390 : 1180
    height: phone ? 844 : 820
    visible: true
    color: Theme.groupedBackgroundColor
    Binding { target: Theme; property: "dark"; value: window.dark }
    EdaChartsView {
        id: chartsView
        anchors.fill: parent
        visible: !window.metrics
        service: window.service
        preferenceStore: window.preferences
        scheduler: window.scheduler
        compactWidth: window.phone
    }
    EdaTopMetricsCard {
        id: card
        x: 16
        y: 16
        visible: window.metrics
        service: window.service
        scheduler: window.scheduler
    }
}
)"),
                          QUrl(QStringLiteral("qrc:/edascreens.qml")));
        const bool metrics = state.startsWith(QLatin1String("metrics"));
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("phone"), phone},
             {QStringLiteral("dark"), dark},
             {QStringLiteral("metrics"), metrics},
             {QStringLiteral("service"), QVariant::fromValue(rig.service())},
             {QStringLiteral("preferences"), QVariant::fromValue(rig.preferences())},
             {QStringLiteral("scheduler"), QVariant::fromValue(rig.scheduler())}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        auto *charts = root->property("charts").value<QObject *>();
        auto *viewModel = charts->property("viewModel").value<QObject *>();
        if (state == QLatin1String("edit"))
            viewModel->setProperty("layoutEditMode", true);
        if (state == QLatin1String("tuning"))
            viewModel->setProperty("showReadabilityTuning", true);
        if (state == QLatin1String("analysis"))
            QMetaObject::invokeMethod(viewModel, "expandChart", Q_ARG(QString, QStringLiteral("conductance")));
        if (state == QLatin1String("metrics-open")) {
            auto *card = root->property("metricsCard").value<QObject *>();
            card->property("cardModel").value<QObject *>()->setProperty("showCard", true);
        }
        // A few frames, so the list, the sheet and the charts' first passes have settled.
        QVERIFY(settleWindow(window, 4));
        QQuickItem *header = findItem(window->contentItem(), QStringLiteral("eda-preset-header"));
        QVERIFY(header);
        if (state == QLatin1String("scrolled")) {
            // The cards scroll under the pinned header.
            QQuickItem *list = findItem(window->contentItem(), QStringLiteral("eda-card-list"));
            QVERIFY(list);
            const qreal top = -list->property("topMargin").toReal();
            list->setProperty("contentY", top + header->height() * 0.6 + 40);
            QVERIFY(settleWindow(window, 3));
        }

        if (!expectedText.isEmpty()) {
            // List delegates hang in the item tree, not under the view's objects.
            QQuickItem *card = findItem(window->contentItem(), QStringLiteral("eda-card-scl"));
            QVERIFY(card);
            auto *message = card->findChild<QObject *>(QStringLiteral("emptyMessage"));
            QVERIFY(message);
            QCOMPARE(message->property("text").toString(), expectedText);
            QVERIFY(message->property("visible").toBool());
        }

        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        // The screen's background follows the appearance.
        const QColor corner = image.pixelColor(image.width() - 2, image.height() - 2);
        QVERIFY2(dark ? corner.lightness() < 60 : corner.lightness() > 200, qPrintable(corner.name()));

        // Nothing of the cards reads through the pinned header: its margin beside the controls is
        // its material's fill, pixel for pixel (the analysis sheet covers it).
        if (!metrics && state != QLatin1String("analysis")) {
            const QColor fill = header->property("color").value<QColor>();
            QCOMPARE(fill.alphaF(), 1.0);
            const QRectF rect = header->mapRectToScene(QRectF(0, 0, header->width(), header->height()));
            const qreal ratio = image.devicePixelRatio();
            for (qreal y = rect.top() + 14; y < rect.bottom() - 14; y += 1) {
                const QColor seen = image.pixelColor(int((rect.left() + 5) * ratio), int(y * ratio));
                QVERIFY2(qAbs(seen.red() - fill.red()) <= 2 && qAbs(seen.green() - fill.green()) <= 2
                             && qAbs(seen.blue() - fill.blue()) <= 2,
                         qPrintable(QStringLiteral("%1 at y %2, fill %3").arg(seen.name()).arg(y).arg(fill.name())));
            }
        }

        qv::test::saveScreenshot(image, QStringLiteral("eda-%1-%2-%3")
                                            .arg(phone ? "phone" : "tablet", dark ? "dark" : "light", state));
    }
};

QTEST_MAIN(TestGuiEdaViews)
#include "tst_gui_edaviews.moc"
