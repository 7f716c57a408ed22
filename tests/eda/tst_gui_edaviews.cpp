#include "EdaFeed.h"
#include "FocusRingCheck.h"
#include "PreferenceKeys.h"
#include "Preferences.h"
#include "QmlServiceRig.h"
#include "QmlWarnings.h"
#include "ScreenGrab.h"
#include "SimulatedServiceRig.h"
#include "Theme.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <utility>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;
using qv::test::findItem;
using qv::test::settleWindow;

// One row per idiom, theme and state, named "<prefix><idiom>-<theme>-<state>" (the picture's file name).
static void addIdiomThemeRows(const QString &prefix, const QStringList &states)
{
    QTest::addColumn<bool>("phone");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("state");
    for (bool phone : {false, true})
        for (bool dark : {false, true})
            for (const QString &state : states)
                QTest::newRow(qPrintable(QStringLiteral("%1%2-%3-%4").arg(prefix, phone ? "phone" : "tablet",
                                                                          dark ? "dark" : "light", state)))
                    << phone << dark << state;
}

// A window of the idiom's size (or `size`) holding the EDA charts view on the rig's service, in
// the theme asked; null with the component's error when it could not be made.
static std::unique_ptr<QObject> chartsWindow(QQmlComponent &component, test::QmlServiceRig &rig, bool phone, bool dark,
                                             QSize size = {})
{
    component.engine()->addImportPath(QStringLiteral("qrc:/"));
    component.setData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import QorView
ApplicationWindow {
    id: window
    property bool phone
    property bool dark
    property size fixedSize
    required property BluetoothService service
    required property Preferences preferences
    required property Scheduler scheduler
    readonly property EdaChartsView charts: chartsView
    width: fixedSize.width > 0 ? fixedSize.width : phone ? 390 : 1180
    height: fixedSize.height > 0 ? fixedSize.height : phone ? 844 : 820
    visible: true
    color: Theme.groupedBackgroundColor
    Binding { target: Theme; property: "dark"; value: window.dark }
    EdaChartsView {
        id: chartsView
        anchors.fill: parent
        service: window.service
        preferenceStore: window.preferences
        scheduler: window.scheduler
        compactWidth: window.phone
    }
}
)"),
                      QUrl(QStringLiteral("qrc:/edachartswindow.qml")));
    return std::unique_ptr<QObject>(component.createWithInitialProperties(
        {{QStringLiteral("phone"), phone},
         {QStringLiteral("dark"), dark},
         {QStringLiteral("fixedSize"), QSizeF(size)},
         {QStringLiteral("service"), QVariant::fromValue(rig.service())},
         {QStringLiteral("preferences"), QVariant::fromValue(rig.preferences())},
         {QStringLiteral("scheduler"), QVariant::fromValue(rig.scheduler())}}));
}

// Draws the EDA charts screen and the live metrics card on the phone and tablet layouts, light
// and dark, in each state a user meets: data under Advanced and All, layout editing, tuning, the
// analysis sheet, the empty cards with each of their texts, and the metrics card closed and open.
// Checks the texts and what the pixels say about the appearance; with QORVIEW_SCREENSHOT_DIR set
// it also saves each picture there (scripts/screenshots.sh).
class TestGuiEdaViews : public QObject
{
    Q_OBJECT
private slots:
    void init() { qv::test::failOnQmlWarnings(); }

    void screens_data()
    {
        addIdiomThemeRows(QString(), {"advanced", "all", "scrolled", "edit", "tuning", "analysis", "empty-kalo",
                                      "empty-disconnected", "empty-stale", "empty-malformed", "empty-first",
                                      "metrics-closed", "metrics-open"});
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

    // The screen's menus open, light and dark: the phone's preset and readability pickers, a card's
    // "Window" capsule (both layouts) and the analysis sheet's "Primary" menu. A menu of choices
    // marks the chosen entry with a check mark and draws nothing else beside the texts; "Primary"
    // marks none.
    void menus_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("menu");
        for (bool dark : {false, true}) {
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            for (const char *menu : {"preset", "readability", "window", "primary"}) {
                for (bool phone : {false, true}) {
                    // A tablet's pickers are segmented controls.
                    if (!phone && (qstrcmp(menu, "preset") == 0 || qstrcmp(menu, "readability") == 0))
                        continue;
                    QTest::newRow(qPrintable(QStringLiteral("eda-menu-%1-%2-%3")
                                                 .arg(phone ? "phone" : "tablet", theme, QLatin1String(menu))))
                        << phone << dark << QString::fromLatin1(menu);
                }
            }
        }
    }

    void menus()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(QString, menu);

        test::QmlServiceRig rig;
        BluetoothService &service = *rig.service();
        test::edafeed::setDevice(service, "edaVorn", "qor7Stream", "connected");
        test::edafeed::publish(service, *rig.scheduler(), 150);

        QQmlEngine engine;
        QQmlComponent component(&engine);
        std::unique_ptr<QObject> root = chartsWindow(component, rig, phone, dark);
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QVERIFY(settleWindow(window, 4));
        auto *viewModel = root->property("charts").value<QObject *>()->property("viewModel").value<QObject *>();
        QVERIFY(viewModel);

        // The button that opens the menu, the menu and the entry it should mark.
        QQuickItem *opener = nullptr;
        QObject *menuObject = nullptr;
        QString chosen;
        if (menu == QLatin1String("preset") || menu == QLatin1String("readability")) {
            QQuickItem *picker = findItem(window->contentItem(), QStringLiteral("eda-%1-picker").arg(menu));
            QVERIFY(picker);
            opener = findItem(picker, QStringLiteral("menuButton"));
            menuObject = picker->findChild<QObject *>(QStringLiteral("menu"));
            QVERIFY(opener && menuObject);
            chosen = opener->property("text").toString();
        } else if (menu == QLatin1String("window")) {
            QQuickItem *control = findItem(window->contentItem(), QStringLiteral("eda-window-conductance"));
            QVERIFY(control);
            opener = findItem(control, QStringLiteral("timeWindowCompact"));
            menuObject = control->findChild<QObject *>(QStringLiteral("timeWindowMenu"));
            QVERIFY(opener && menuObject);
            chosen = findItem(control, QStringLiteral("compactLabel"))->property("text").toString();
        } else {
            // The sheet lies in the window's overlay.
            QMetaObject::invokeMethod(viewModel, "expandChart", Q_ARG(QString, QStringLiteral("conductance")));
            QTRY_VERIFY((opener = findItem(window->contentItem(), QStringLiteral("analysisPrimaryMenu"))));
            QVERIFY(settleWindow(window, 3));
            // The toolbar holds the button and its menu.
            menuObject = opener->parentItem()->findChild<QObject *>(QStringLiteral("analysisPrimaryMenuList"));
            QVERIFY(menuObject);
        }
        QVERIFY(!chosen.isEmpty() || menu == QLatin1String("primary"));
        test::focusFromKeyboard(opener);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(menuObject->property("opened").toBool());
        // Opened from the keyboard, it shows where the keys are: the ticked entry (the first where
        // none is) has the focus, the highlight and the ring.
        QQuickItem *current = nullptr;
        for (int i = menuObject->property("count").toInt() - 1; i >= 0; --i) {
            QQuickItem *entry = nullptr;
            QMetaObject::invokeMethod(menuObject, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
            if (entry && (i == 0 || entry->property("text").toString() == chosen)) {
                current = entry;
                break;
            }
        }
        QVERIFY(current);
        QTRY_VERIFY2(current->hasActiveFocus(), qPrintable(test::describeItem(window->activeFocusItem())));
        QVERIFY(current->property("highlighted").toBool());
        const QImage image = test::grabSettledWindow(window, 3);
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshotOfDataRow(image));
        const QString problems = test::menuMarkProblems(image, menuObject, chosen);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        auto *theme = engine.singletonInstance<Theme *>(qmlTypeId("QorView", 1, 0, "Theme"));
        QVERIFY(theme);
        const double share = test::ringShare(image, test::shownPart(current), window->effectiveDevicePixelRatio(),
                                             theme->focusRingColor());
        QVERIFY2(share > 0.8, qPrintable(QString::number(share)));

        // Escape closes it and gives the focus back to the button that opened it.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!menuObject->property("visible").toBool());
        QTRY_VERIFY(opener->hasActiveFocus());
    }

    // A card's title reads whole wherever its header row has the room: in the card and in the
    // analysis sheet's primary panel, on a wide tablet and down to the smallest phone. It takes the
    // room free beside it (the unit follows its last letter) before it would shorten.
    void cardTitlesWhole_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("kind");
        for (const auto &[phone, width] : {std::pair{false, 1180}, std::pair{true, 390}, std::pair{true, 360}})
            for (const char *kind : {"scl", "conductance", "qualityFreq", "lockinStability", "electrical"})
                QTest::newRow(qPrintable(QStringLiteral("eda-titles-%1-%2-%3").arg(phone ? "phone" : "tablet").arg(width).arg(
                                  QLatin1String(kind))))
                    << phone << width << QString::fromLatin1(kind);
    }

    void cardTitlesWhole()
    {
        QFETCH(bool, phone);
        QFETCH(int, width);
        QFETCH(QString, kind);

        test::QmlServiceRig rig;
        BluetoothService &service = *rig.service();
        test::edafeed::setDevice(service, "edaVorn", "qor7Stream", "connected");
        test::edafeed::publish(service, *rig.scheduler(), 150);
        rig.preferences()->setValue(QStringLiteral("eda.chartPreset.profile.edaVorn"), QStringLiteral("All"));

        QQmlEngine engine;
        QQmlComponent component(&engine);
        std::unique_ptr<QObject> root = chartsWindow(component, rig, phone, false, QSize(width, 1000));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        auto *viewModel = root->property("charts").value<QObject *>()->property("viewModel").value<QObject *>();
        QVERIFY(viewModel);
        QVERIFY(settleWindow(window, 3));

        // Whole, and the unit right after it.
        auto checkTitle = [&](QQuickItem *card, const QString &where) {
            QQuickItem *title = findItem(card, QStringLiteral("cardTitle"));
            QQuickItem *unit = findItem(card, QStringLiteral("cardUnit"));
            QVERIFY2(title && unit, qPrintable(where));
            const QString what = QStringLiteral("%1: \"%2\" %3 of %4 px").arg(where, title->property("text").toString())
                                     .arg(title->width()).arg(title->implicitWidth());
            QVERIFY2(!title->property("truncated").toBool(), qPrintable(what));
            // One line where the row has the room, else a word or two on the next.
            const int lines = title->property("lineCount").toInt();
            QVERIFY2(lines == 1 || (width < 600 && lines == 2), qPrintable(QStringLiteral("%1 in %2 lines").arg(what).arg(lines)));
            const qreal end = title->mapToScene(QPointF(title->property("contentWidth").toReal(), 0)).x();
            const qreal gap = unit->mapToScene(QPointF(0, 0)).x() - end;
            QVERIFY2(gap <= 8, qPrintable(QStringLiteral("%1, %2 px before the unit").arg(what).arg(gap)));
        };

        // The card in the list, made as the list opens or scrolled into view.
        QQuickItem *list = findItem(window->contentItem(), QStringLiteral("eda-card-list"));
        QVERIFY(list);
        QQuickItem *card = findItem(window->contentItem(), QStringLiteral("eda-card-") + kind);
        if (card && card->isVisible()) {
            checkTitle(card, QStringLiteral("card as made"));
            if (QTest::currentTestFailed())
                return;
        }
        card = nullptr;
        for (int i = 0; i < list->property("count").toInt() && !card; ++i) {
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 1 /* ListView.Beginning */));
            QVERIFY(settleWindow(window, 2));
            card = findItem(window->contentItem(), QStringLiteral("eda-card-") + kind);
            if (card && !card->isVisible())
                card = nullptr;
        }
        QVERIFY2(card, qPrintable(kind));
        checkTitle(card, QStringLiteral("card"));
        if (QTest::currentTestFailed())
            return;

        // The analysis sheet's primary panel.
        QMetaObject::invokeMethod(viewModel, "expandChart", Q_ARG(QString, kind));
        QQuickItem *panel = nullptr;
        QTRY_VERIFY((panel = findItem(window->contentItem(), QStringLiteral("primaryPanel"))));
        const QImage image = test::grabSettledWindow(window, 3);
        QVERIFY(test::saveScreenshotOfDataRow(image));
        checkTitle(panel, QStringLiteral("analysis"));
    }

    // The metrics popover lies inside the window on every width, down to the smallest phone: at most
    // 390 wide, narrower where the window is, its header whole (the time, the close button) and the
    // ring round its close button drawn when the keyboard opened it.
    void metricsPopoverFits_data()
    {
        // The popover is the same on both idioms: the window's width is what counts.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        for (int width : {360, 390, 1180})
            for (bool dark : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("eda-metrics-%1-%2-%3")
                                             .arg(width < 600 ? "phone" : "tablet", dark ? "dark" : "light")
                                             .arg(width)))
                    << dark << width;
    }

    void metricsPopoverFits()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);

        test::QmlServiceRig rig;
        BluetoothService &service = *rig.service();
        test::edafeed::setDevice(service, "edaVorn", "qor7Stream", "connected");
        test::edafeed::publish(service, *rig.scheduler(), 150);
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
    property bool dark
    required property BluetoothService service
    required property Scheduler scheduler
    readonly property EdaTopMetricsCard metricsCard: card
    height: 844
    visible: true
    color: Theme.groupedBackgroundColor
    Binding { target: Theme; property: "dark"; value: window.dark }
    EdaTopMetricsCard {
        id: card
        x: 16
        y: 16
        width: window.width - 32
        service: window.service
        scheduler: window.scheduler
    }
}
)"),
                          QUrl(QStringLiteral("qrc:/edametricsfit.qml")));
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("dark"), dark},
             {QStringLiteral("width"), width},
             {QStringLiteral("service"), QVariant::fromValue(rig.service())},
             {QStringLiteral("scheduler"), QVariant::fromValue(rig.scheduler())}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QCOMPARE(window->width(), width);
        QVERIFY(settleWindow(window, 2));

        // Opened from the keyboard: the focus goes to its close button.
        QQuickItem *summary = findItem(window->contentItem(), QStringLiteral("edaMetricsSummary"));
        QVERIFY(summary);
        test::focusFromKeyboard(summary);
        QTest::keyClick(window, Qt::Key_Return);
        QQuickItem *close = nullptr;
        QTRY_VERIFY((close = findItem(window->contentItem(), QStringLiteral("edaMetricsClose"))) && close->hasActiveFocus());
        const QImage image = test::grabSettledWindow(window, 3);
        QVERIFY(test::saveScreenshotOfDataRow(image));

        const QRectF windowRect(0, 0, width, window->height());
        QQuickItem *content = findItem(window->contentItem(), QStringLiteral("edaMetricsPopoverContent"));
        QVERIFY(content);
        QVERIFY2(content->width() <= 390, qPrintable(QString::number(content->width())));
        QQuickItem *layer = content->parentItem();
        while (layer && !layer->inherits("QQuickPopupItem"))
            layer = layer->parentItem();
        QVERIFY(layer);
        for (QQuickItem *item : {layer, content, close, findItem(content, QStringLiteral("metricsTime"))}) {
            QVERIFY(item);
            const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            QVERIFY2(windowRect.contains(r), qPrintable(QStringLiteral("%1 at %2..%3 of %4").arg(test::describeItem(item))
                                                              .arg(r.left()).arg(r.right()).arg(width)));
        }
        // Each part of the header within the popover's content.
        const QRectF inside = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()));
        for (const char *name : {"metricsTitle", "metricsSubtitle", "statusBadge", "metricsTime", "edaMetricsClose"}) {
            QQuickItem *item = findItem(content, QString::fromLatin1(name));
            QVERIFY2(item, name);
            const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            QVERIFY2(inside.contains(r) && !item->property("truncated").toBool(),
                     qPrintable(QStringLiteral("%1 at %2..%3, the popover ends at %4").arg(QLatin1String(name))
                                    .arg(r.left()).arg(r.right()).arg(inside.right())));
        }
        // The ring round the close button shows in the picture.
        QVERIFY(KeyboardFocus::rings(close));
        auto *theme = engine.singletonInstance<Theme *>(qmlTypeId("QorView", 1, 0, "Theme"));
        QVERIFY(theme);
        const double share = test::ringShare(image, test::shownPart(close), window->effectiveDevicePixelRatio(),
                                             theme->focusRingColor());
        QVERIFY2(share > 0.8, qPrintable(QString::number(share)));
    }

    // The pinned header in a narrow window, down to the app's smallest (360 px wide): both rows fit,
    // the pickers give way and the buttons that end the rows keep their whole text inside the
    // window; also with the longer "Hide Tune" and the tuning panel open.
    void narrowHeader_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("open");
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                for (int width : {420, 360})
                    for (bool open : {false, true})
                        QTest::newRow(qPrintable(QStringLiteral("eda-header-%1-%2-%3%4")
                                                     .arg(phone ? "phone" : "tablet", dark ? "dark" : "light")
                                                     .arg(width)
                                                     .arg(open ? "-open" : "")))
                            << phone << dark << width << open;
    }

    void narrowHeader()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(int, width);
        QFETCH(bool, open);

        test::QmlServiceRig rig;
        BluetoothService &service = *rig.service();
        test::edafeed::setDevice(service, "edaVorn", "qor7Stream", "connected");
        test::edafeed::publish(service, *rig.scheduler(), 150);

        QQmlEngine engine;
        QQmlComponent component(&engine);
        std::unique_ptr<QObject> root = chartsWindow(component, rig, phone, dark, QSize(width, 1000));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QCOMPARE(window->width(), width);
        auto *viewModel = root->property("charts").value<QObject *>()->property("viewModel").value<QObject *>();
        if (open) {
            viewModel->setProperty("layoutEditMode", true);
            viewModel->setProperty("showReadabilityTuning", true);
        }
        const QImage image = test::grabSettledWindow(window, 4);
        QVERIFY(test::saveScreenshotOfDataRow(image));

        QQuickItem *header = findItem(window->contentItem(), QStringLiteral("eda-preset-header"));
        QVERIFY(header);
        const QRectF card = header->mapRectToScene(QRectF(0, 0, header->width(), header->height()));
        QVERIFY(QRectF(0, 0, width, window->height()).contains(card));
        auto inside = [&](const QString &name) {
            QQuickItem *item = findItem(header, name);
            QVERIFY2(item && item->isVisible(), qPrintable(name));
            const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            QVERIFY2(card.contains(r), qPrintable(QStringLiteral("%1 at %2..%3, the card ends at %4")
                                                      .arg(name).arg(r.left()).arg(r.right()).arg(card.right())));
        };
        for (const QString &name : {QStringLiteral("eda-preset-picker"), QStringLiteral("eda-readability-picker")})
            inside(name);
        // The two pickers take one form, menus where the segments' labels have no room.
        const bool presetMenu = findItem(header, QStringLiteral("eda-preset-picker"))->property("menuForm").toBool();
        QCOMPARE(findItem(header, QStringLiteral("eda-readability-picker"))->property("menuForm").toBool(), presetMenu);
        QVERIFY(presetMenu || !phone);
        // At these widths a menu's label still reads whole.
        for (const QString &name : {QStringLiteral("eda-preset-picker"), QStringLiteral("eda-readability-picker")}) {
            QQuickItem *label = findItem(findItem(header, name), QStringLiteral("menuLabel"));
            QVERIFY(label);
            QVERIFY2(!presetMenu || !label->property("truncated").toBool(), qPrintable(name));
        }
        const QStringList texts = open ? QStringList{QStringLiteral("Done"), QStringLiteral("Hide Tune")}
                                       : QStringList{QStringLiteral("Edit Layout"), QStringLiteral("Tune")};
        const QStringList buttons{QStringLiteral("eda-layout-edit-toggle"), QStringLiteral("eda-tune-toggle")};
        for (int i = 0; i < buttons.size(); ++i) {
            inside(buttons[i]);
            if (QTest::currentTestFailed())
                return;
            QQuickItem *button = findItem(header, buttons[i]);
            QCOMPARE(button->property("text").toString(), texts[i]);
            // The whole text is drawn: the button keeps the width its text asks for.
            QVERIFY2(button->width() >= button->implicitWidth(),
                     qPrintable(QStringLiteral("%1: %2 of %3").arg(buttons[i]).arg(button->width()).arg(button->implicitWidth())));
        }
        // The cards' own controls stay on the window too, beside a long title.
        for (const char *kind : {"scl", "conductance", "qualityFreq", "lockinStability", "electrical"}) {
            QQuickItem *expand = findItem(window->contentItem(), QStringLiteral("eda-expand-") + QLatin1String(kind));
            if (!expand || !expand->isVisible())
                continue;
            const QRectF r = expand->mapRectToScene(QRectF(0, 0, expand->width(), expand->height()));
            QVERIFY2(r.right() <= width - 8, qPrintable(QStringLiteral("%1 ends at %2").arg(QLatin1String(kind)).arg(r.right())));
        }
    }

    // The window changes width after a preset change, or with All stored at start: the header's
    // pickers switch between segments and menus while the card list is rebuilt. The screen lives
    // on, keeps drawing the chosen preset's cards laid out for the new width, and answers.
    void widthChangesAfterAPresetChange_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("stored");
        // Steps: a number is a window width, a word the preset chosen in the picker.
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("All at 1180, widened to 1400") << false << false << "Advanced" << QStringList{"1180", "All", "1400"};
        QTest::newRow("All at 400, widened to 1180") << false << false << "Advanced" << QStringList{"400", "All", "1180"};
        QTest::newRow("Essential at 400, widened to 1180") << false << true << "Advanced" << QStringList{"400", "Essential", "1180"};
        QTest::newRow("Essential at 1180, to 400 and back") << false << false << "Advanced" << QStringList{"1180", "Essential", "400", "1180"};
        QTest::newRow("phone: All at 420, widened to 900") << true << true << "Advanced" << QStringList{"420", "All", "900"};
        QTest::newRow("All stored, 1180 to 1000") << false << false << "All" << QStringList{"1180", "1000"};
        QTest::newRow("All stored, 1180 to 1400") << false << false << "All" << QStringList{"1180", "1400"};
        QTest::newRow("All stored, to 400, Advanced, back") << false << true << "All" << QStringList{"1180", "400", "Advanced", "1180", "All", "360", "1600"};
    }
    void widthChangesAfterAPresetChange()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(QString, stored);
        QFETCH(QStringList, steps);

        test::QmlServiceRig rig;
        rig.preferences()->set(prefkeys::edaChartPreset, stored);
        BluetoothService &service = *rig.service();
        test::edafeed::setDevice(service, "edaVorn", "qor7Stream", "connected");
        test::edafeed::publish(service, *rig.scheduler(), 150);

        QQmlEngine engine;
        QQmlComponent component(&engine);
        std::unique_ptr<QObject> root = chartsWindow(component, rig, phone, dark, QSize(steps.first().toInt(), 820));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        auto *viewModel = root->property("charts").value<QObject *>()->property("viewModel").value<QObject *>();
        QCOMPARE(viewModel->property("preset").toString(), stored);
        settleWindow(window);
        QString preset = stored;
        const QStringList rest = steps.mid(1);
        for (const QString &step : rest) {
            bool isWidth = false;
            const int width = step.toInt(&isWidth);
            if (isWidth) {
                window->resize(width, window->height());
                QTRY_COMPARE(window->width(), width);
            } else {
                QVERIFY(viewModel->setProperty("preset", step));
                preset = step;
            }
            // Frames pass as they would: the header and the list lay out for the new state.
            settleWindow(window);
            QCOMPARE(viewModel->property("preset").toString(), preset);
            QQuickItem *header = findItem(window->contentItem(), QStringLiteral("eda-preset-header"));
            QVERIFY(header);
            QVERIFY2(header->width() <= window->width(), qPrintable(step));
            // Laid out for this width: the card list as wide as the window.
            QQuickItem *list = findItem(window->contentItem(), QStringLiteral("eda-card-list"));
            QVERIFY(list);
            QCOMPARE(list->width(), double(window->width()));
        }
    }

    // Over a backdrop of one known colour the cards draw their material as one opaque colour (or
    // not at all where it equals the backdrop) and the charts leave out a background equal to the
    // card: the picture is the translucent card's, but for the antialiased rim.
    void opaqueMaterialMatchesTranslucent_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("grouped"); // the window's grouped colour, else the live pane's
        QTest::newRow("light pane") << false << false;
        QTest::newRow("light grouped") << false << true;
        QTest::newRow("dark pane") << true << false;
        QTest::newRow("dark grouped") << true << true;
    }

    void opaqueMaterialMatchesTranslucent()
    {
        QFETCH(bool, dark);
        QFETCH(bool, grouped);

        test::QmlServiceRig rig;
        BluetoothService &service = *rig.service();
        test::edafeed::setDevice(service, "edaVorn", "qor7Stream", "connected");
        test::edafeed::publish(service, *rig.scheduler(), 150);

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import QorView
ApplicationWindow {
    id: window
    property bool dark
    property bool grouped
    property bool opaque: false
    required property BluetoothService service
    required property Preferences preferences
    required property Scheduler scheduler
    width: 1180
    height: 820
    visible: true
    color: grouped ? Theme.groupedBackgroundColor : Theme.backgroundColor
    Binding { target: Theme; property: "dark"; value: window.dark }
    EdaChartsView {
        anchors.fill: parent
        service: window.service
        preferenceStore: window.preferences
        scheduler: window.scheduler
        backdropColor: window.opaque ? window.color : "transparent"
    }
}
)"),
                          QUrl(QStringLiteral("qrc:/edaopaque.qml")));
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("dark"), dark},
             {QStringLiteral("grouped"), grouped},
             {QStringLiteral("service"), QVariant::fromValue(rig.service())},
             {QStringLiteral("preferences"), QVariant::fromValue(rig.preferences())},
             {QStringLiteral("scheduler"), QVariant::fromValue(rig.scheduler())}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        const QImage translucent = qv::test::grabSettledWindow(window, 4);
        QVERIFY(!translucent.isNull());
        root->setProperty("opaque", true);
        const QImage opaque = qv::test::grabSettledWindow(window, 3);
        QCOMPARE(opaque.size(), translucent.size());

        const test::PictureDifference d = test::comparePictures(translucent, opaque, 2);
        // The blend rounds to within two levels; only along the cards' rims (a few hundred pixels)
        // does the coverage of the rim differ, by a few levels more. A wrong material or a missing
        // chart background would differ over whole cards.
        QVERIFY2(d.worst <= 8, qPrintable(QStringLiteral("%1 levels at %2,%3").arg(d.worst).arg(d.where.x()).arg(d.where.y())));
        QVERIFY2(d.over < 1000, qPrintable(QStringLiteral("%1 pixels differ by more than 2 levels").arg(d.over)));
    }

    // The waiting, stale and no-data states as a user meets them: the simulated EDA Vorn starts
    // its metrics late, sends malformed frames first, pauses its metrics, stalls its streams, or
    // drops the link. Each picture shows the metrics card over the charts screen.
    void simulatedStates_data()
    {
        addIdiomThemeRows(QStringLiteral("eda-sim-"), {"first", "nodata", "malformed", "paused", "stale", "disconnected"});
    }

    void simulatedStates()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(QString, state);

        test::SimulatedServiceRig rig;
        const QString name = QStringLiteral("V7-1205");
        auto config = test::SimulatedServiceRig::recorder(QStringLiteral("C41F0B7E-92A5-4E6D-B3F8-1A9D6E2C1205"), name,
                                                          ble::sim::RecorderModel::EdaVorn);
        const bool late = state == QLatin1String("first") || state == QLatin1String("nodata")
            || state == QLatin1String("malformed");
        if (late)
            config.metricsStartDelay = 3600; // the lock-in has not settled in this picture
        rig.central.addRecorder(config);
        rig.start(SerialQueue::Mode::Inline);
        QVERIFY(rig.connectAndStream(name));
        BluetoothService &service = *rig.service;
        ble::sim::SimulatedRecorder &recorder = *rig.recorderNamed(name);
        rig.scheduler.advance(6.0);

        QString expectedText;
        QString expectedStatus = QStringLiteral("Live");
        if (state == QLatin1String("first") || state == QLatin1String("nodata")) {
            expectedText = QStringLiteral("Waiting for first metrics frame");
        } else if (state == QLatin1String("malformed")) {
            for (int i = 0; i < 3; ++i)
                recorder.injectQor7Fault(ble::sim::Qor7Fault::ShortHeader);
            recorder.releaseHolds();
            // Frames come every 0.2 s: stop once the third malformed one is in, before a good one.
            for (int step = 0; step < 100 && service.malformedQor7MetricsCount() < 3; ++step)
                rig.scheduler.advance(0.02);
            recorder.holdMetrics(); // and nothing good after them
            QCOMPARE(service.malformedQor7MetricsCount(), quint64(3));
            QVERIFY(!service.lastValidQor7MetricsDate().has_value());
            expectedText = QStringLiteral("Waiting for first metrics (3 malformed frames)");
        } else if (state == QLatin1String("paused")) {
            recorder.holdMetrics();
            rig.scheduler.advance(20.0);
            // 21 s at the picture: the card's freshness second below comes on top.
            expectedText = QStringLiteral("Waiting for new metrics (21s since last frame)");
            // Nothing new to draw either: no snapshot is published, so the summary ages too.
            expectedStatus = QStringLiteral("Stale");
        } else if (state == QLatin1String("stale")) {
            recorder.holdStreams();
            rig.scheduler.advance(5.0);
            expectedStatus = QStringLiteral("Stale");
        } else if (state == QLatin1String("disconnected")) {
            recorder.setInRange(false);
            rig.scheduler.advance(2.0);
            // The lost link forgets the recorder's profile, so the cards say it streams no EDA.
            expectedText = QStringLiteral("No EDA SCL metrics available");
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
    required property BluetoothService service
    required property Preferences preferences
    required property Scheduler scheduler
    readonly property EdaTopMetricsCard metricsCard: card
    width: phone ? 390 : 1180
    height: phone ? 844 : 820
    visible: true
    color: Theme.groupedBackgroundColor
    Binding { target: Theme; property: "dark"; value: window.dark }
    EdaTopMetricsCard {
        id: card
        x: 12
        y: 8
        width: window.width - 24
        service: window.service
        scheduler: window.scheduler
    }
    EdaChartsView {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; top: card.bottom; topMargin: 8 }
        service: window.service
        preferenceStore: window.preferences
        scheduler: window.scheduler
        compactWidth: window.phone
    }
}
)"),
                          QUrl(QStringLiteral("qrc:/edasimulated.qml")));
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("phone"), phone},
             {QStringLiteral("dark"), dark},
             {QStringLiteral("service"), QVariant::fromValue(&service)},
             {QStringLiteral("preferences"), QVariant::fromValue(&rig.preferences)},
             {QStringLiteral("scheduler"), QVariant::fromValue(static_cast<Scheduler *>(&rig.scheduler))}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        auto *cardModel = root->property("metricsCard").value<QObject *>()->property("cardModel").value<QObject *>();
        // The card re-reads its freshness once a second.
        rig.scheduler.advance(1.0);
        if (state == QLatin1String("nodata") || state == QLatin1String("stale"))
            cardModel->setProperty("showCard", true);
        QVERIFY(settleWindow(window, 4));

        QCOMPARE(cardModel->property("statusText").toString(), expectedStatus);
        const QColor dot = cardModel->property("statusColor").value<QColor>();
        // Orange when stale, green when live.
        QVERIFY2(expectedStatus == QLatin1String("Stale") ? dot.red() > dot.green() : dot.green() > dot.red(),
                 qPrintable(dot.name()));
        if (!expectedText.isEmpty()) {
            QQuickItem *card = findItem(window->contentItem(), QStringLiteral("eda-card-scl"));
            QVERIFY(card);
            auto *message = card->findChild<QObject *>(QStringLiteral("emptyMessage"));
            QVERIFY(message);
            QCOMPARE(message->property("text").toString(), expectedText);
            // A pause alone publishes no new snapshot: the card keeps its last points (and its
            // chart) until one comes without them.
            QCOMPARE(message->property("visible").toBool(), state != QLatin1String("paused"));
        }
        if (state == QLatin1String("nodata")) {
            // No metrics yet: every value reads "-" and every sparkline "No data".
            QCOMPARE(cardModel->property("compactText").toString(), QString::fromUtf8("SCL - | Q - | γ2 -"));
            QQuickItem *spark = findItem(window->contentItem(), QStringLiteral("spark-SCL"));
            QVERIFY(spark);
            QQuickItem *noData = findItem(spark, QStringLiteral("noData"));
            QVERIFY(noData && noData->isVisible());
        }

        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        qv::test::saveScreenshotOfDataRow(image);
    }
};

QTEST_MAIN(TestGuiEdaViews)
#include "tst_gui_edaviews.moc"
