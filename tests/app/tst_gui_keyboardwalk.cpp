#include "FocusRingCheck.h"
#include "KeyboardFocus.h"
#include "KeyboardSteps.h"
#include "QmlWarnings.h"
#include "ScreenGrab.h"
#include "Theme.h"
#include "WholeApp.h"

#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <cmath>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

namespace {

using test::WholeApp;
using test::describeItem;
using test::isInsideItem;
using test::ringShare;
using test::shownPart;
using test::findVisible;
using test::layerItem;
using test::settleAnimations;
using test::showAndDrive;

// Works the keyboard for a row (the steps of `pressKeyStep`); each settles before the next.
void pressKeys(WholeApp &app, const QString &key)
{
    QVERIFY2(test::isKeyStep(key), qPrintable(QStringLiteral("unknown key ") + key));
    test::pressKeyStep(app.window, key);
    if (QTest::currentTestFailed())
        return;
    app.advance(0.5);
    QVERIFY(settleAnimations(app.window));
}

} // namespace

// Walks every screen and layer of the app with the keyboard alone, in both layouts: the whole Tab
// chain forward and back, and at every stop the ring drawn round the control, the control inside
// the visible part of its page and in the layer drawn on top; then Escape closes that layer only.
class TestGuiKeyboardWalk : public QObject
{
    Q_OBJECT
private slots:
    // The pictures are drawn by Mesa, whose shader cache would follow each app's cache folder.
    void initTestCase() { qputenv("MESA_SHADER_CACHE_DISABLE", "true"); }
    void init() { qv::test::failOnQmlWarnings(); }

    // Pictures of the ring in both appearances: Tab until the control has the focus, then the
    // ring is drawn round it in the theme's colour and the control is in view.
    void focusPictures_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("appearance");
        for (const char *appearance : {"light", "dark"}) {
            auto row = [&](const char *name, const QStringList &steps, const char *control) {
                QTest::newRow(qPrintable(QStringLiteral("focus-%1-%2").arg(QLatin1String(name), QLatin1String(appearance))))
                    << steps << QString::fromLatin1(control) << QString::fromLatin1(appearance);
            };
            row("device-row", {}, "deviceRow");
            row("section-header", {QStringLiteral("connect V2-0417")}, "deviceStatusHeader");
            row("time-window-chip", {QStringLiteral("connect V2-0417"), QStringLiteral("record")}, "choiceChip10");
            row("settings-log-out", {QStringLiteral("connect V2-0417"), QStringLiteral("click settingsButton")},
                "logOutButton");
        }
    }
    void focusPictures()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, control);
        QFETCH(QString, appearance);
        WholeApp app(false, true, appearance.toLatin1().constData());
        showAndDrive(app, steps);
        if (QTest::currentTestFailed())
            return;
        QQuickWindow *window = app.window;
        KeyboardFocus::instance().setKeyboardDriven(true);
        QQuickItem *item = nullptr;
        for (int i = 0; i < 120 && !(item && item->objectName() == control); ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            item = window->activeFocusItem();
        }
        QVERIFY2(item && item->objectName() == control, qPrintable(control));
        QVERIFY(settleAnimations(window));
        const QImage image = window->grabWindow();
        QVERIFY(test::saveScreenshotOfDataRow(image));
        auto *theme = app.engine->singletonInstance<Theme *>(qmlTypeId("QorView", 1, 0, "Theme"));
        QVERIFY(theme);
        QCOMPARE(theme->dark(), appearance == QLatin1String("dark"));
        const QRectF whole = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        QCOMPARE(shownPart(item), whole);
        const double share = ringShare(image, whole, window->effectiveDevicePixelRatio(), theme->focusRingColor());
        QVERIFY2(share > 0.8, qPrintable(QString::number(share)));
    }

    void walk_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QStringList>("steps");
        // Where every Tab stop must lie: the layer on top, or a page that covers the screen ("" for
        // the screen itself).
        QTest::addColumn<QString>("scope");
        // What Escape closes (a layer, or a page that goes), and what stays open under it.
        QTest::addColumn<QString>("closes");
        QTest::addColumn<QString>("stays");
        // A chain of many stops is checked in parts, a row each, so that no row runs long on a slow
        // machine. Every part walks the whole chain forward: each stop a control of the layer on
        // top, the chain coming round, Escape. Each looks closely (in view, ringed, the ring in the
        // picture) at its share of the stops, every `parts`-th one, and walks its share of the
        // chain back with Shift+Tab, from where that share begins.
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("parts");

        const QString connect = QStringLiteral("connect V2-0417");
        const QString record = QStringLiteral("record");
        auto click = [](const char *name) { return QStringLiteral("click ") + QLatin1String(name); };
        for (bool phone : {false, true}) {
            const QString idiom = phone ? QStringLiteral("phone") : QStringLiteral("tablet");
            auto row = [&](const char *name, const QStringList &steps, const QString &scope = QString(),
                           const QString &closes = QString(), const QString &stays = QString(), int parts = 1) {
                for (int part = 0; part < parts; ++part) {
                    QString rowName = idiom + QLatin1Char('-') + QLatin1String(name);
                    if (parts > 1)
                        rowName += QStringLiteral(", part %1 of %2").arg(part + 1).arg(parts);
                    QTest::newRow(qPrintable(rowName)) << phone << steps << scope << closes << stays << part << parts;
                }
            };
            // A layer on top that Escape closes.
            auto layer = [&](const char *name, const QStringList &steps, const char *top, const char *under = "",
                             int parts = 1) {
                row(name, steps, QLatin1String(top), QLatin1String(top), QLatin1String(under), parts);
            };
            row("sign-in role", {QStringLiteral("signed-out")});
            row("sign-in password", {QStringLiteral("signed-out"), click("leaderCard")});
            row("sign-in study", {QStringLiteral("signed-out"), click("participantCard")});
            row("device list", {});
            // Too narrow for both columns: the list over the whole window, or the reader with the
            // button that brings the list back.
            row("device list 360 x 560", {QStringLiteral("size 360 560")});
            if (!phone)
                row("device reader 360 x 560", {QStringLiteral("size 360 560"), click("hideSidebarButton")});
            layer("display sheet", {click("displaySettingsButton")}, "displaySettingsSheet");
            layer("banners stacked", {QStringLiteral("banners")}, "appUpdateOverlay", "firmwareUpdateOverlay");
            row("record info", {connect});
            layer("settings page", {connect, click("settingsButton")}, "settingsLayer");
            layer("settings page 360 x 560", {QStringLiteral("size 360 560"), connect, click("settingsButton")},
                  "settingsLayer");
            layer("marker pop-up", {connect, click("editMarkersButton")}, "markerLayer");
            layer("marker editor", {connect, click("editMarkersButton"), click("addButton")}, "addSheet", "markerLayer");
            // Every symbol of the catalogue is a stop.
            layer("symbol picker", {connect, click("editMarkersButton"), click("addButton"), click("symbolButton")},
                  "symbolPicker", "addSheet", 5);
            layer("timer", {connect, click("timerButton")}, "screenTimerCover");
            const QStringList started{connect, click("timerButton"), click("timerActionButton")};
            layer("timer countdown", started, "screenTimerCover");
            layer("timer counting", started + QStringList{QStringLiteral("advance 5")}, "screenTimerCover");
            layer("timer ready", started + QStringList{QStringLiteral("advance 5"), QStringLiteral("advance 125")},
                  "screenTimerCover");
            layer("questionnaire", {connect, click("timerButton"), click("skipButton")}, "screenTimerCover");
            if (!phone) {
                row("live pane", {connect, record});
                layer("live pane, thickness", {connect, record, click("lineThicknessToggleButton")}, "bottomBarLayer");
                layer("live pane, signals", {connect, record, click("signalsToggleButton")}, "bottomBarLayer");
                // Escape closes the one opened last; the other stays.
                row("live pane, both pop-ups",
                    {connect, record, click("lineThicknessToggleButton"), click("signalsToggleButton")},
                    QStringLiteral("bottomBarLayer"), QStringLiteral("signalSelectorCard"), QStringLiteral("bottomBarLayer"));
                layer("live pane, marker pop-up", {connect, record, click("markerToggleButton")}, "markerLayer");
                layer("camera", {connect, record, QStringLiteral("processed"), click("takePictureButton")}, "cameraCover");
                row("EDA screen", {QStringLiteral("connect V7-1205"), record, QStringLiteral("processed")});
                const QStringList eda{QStringLiteral("connect V7-1205"), record, QStringLiteral("processed")};
                layer("EDA window menu", eda + QStringList{click("timeWindowCompact")}, "timeWindowMenu");
                layer("EDA analysis sheet", eda + QStringList{click("eda-expand-scl")}, "eda-analysis-sheet");
                layer("EDA analysis menu", eda + QStringList{click("eda-expand-scl"), click("analysisPrimaryMenu")},
                      "analysisPrimaryMenuList", "eda-analysis-sheet");
                row("reader wiki", {click("detail-tab-wiki")});
                row("reader version log", {click("detail-tab-version log")});
            } else {
                row("live panel", {connect, record, click("phoneLiveDataButton")}, QStringLiteral("phoneLiveDataPanel"),
                    QStringLiteral("phoneLiveDataPanel"));
                row("reader", {connect, click("bookButton")}, QStringLiteral("phoneLayout"), QStringLiteral("detailView"));
                row("EDA panel", {QStringLiteral("connect V7-1205"), record, QStringLiteral("processed"),
                                  click("phoneLiveDataButton")},
                    QStringLiteral("phoneLiveDataPanel"), QStringLiteral("phoneLiveDataPanel"));
            }
        }
    }

    void walk()
    {
        QFETCH(bool, phone);
        QFETCH(QStringList, steps);
        QFETCH(QString, scope);
        QFETCH(QString, closes);
        QFETCH(QString, stays);
        QFETCH(int, part);
        QFETCH(int, parts);

        WholeApp app(phone, !steps.contains(QStringLiteral("signed-out")));
        showAndDrive(app, steps);
        if (QTest::currentTestFailed())
            return;
        QQuickWindow *window = app.window;

        // The item every stop must lie in.
        QQuickItem *scopeItem = nullptr;
        if (!scope.isEmpty())
            QTRY_VERIFY2((scopeItem = layerItem(window->contentItem(), scope))
                             || (scopeItem = findVisible(window->contentItem(), scope)),
                         qPrintable(scope));
        QVERIFY(settleAnimations(window));

        // Start as a keyboard user does: the first Tab enters the top layer.
        KeyboardFocus::instance().setKeyboardDriven(true);
        auto *theme = app.engine->singletonInstance<Theme *>(qmlTypeId("QorView", 1, 0, "Theme"));
        QVERIFY(theme);
        const QColor ring = theme->focusRingColor();
        const double dpr = window->effectiveDevicePixelRatio();

        // Held weakly: a stop may go with its view's row while the walk goes on.
        QList<QPointer<QQuickItem>> order;
        QStringList problems;
        for (int i = 0; i < 120; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *item = window->activeFocusItem();
            if (!item) {
                problems << QStringLiteral("Tab %1: no focus").arg(i);
                break;
            }
            if (!order.isEmpty() && item == order.first())
                break;
            if (order.contains(item)) {
                problems << QStringLiteral("Tab %1: back to %2 before the first stop").arg(i).arg(describeItem(item));
                break;
            }
            order << item;
            if (!KeyboardFocus::takesRing(item)) {
                problems << QStringLiteral("stop %1 is no control: %2").arg(i).arg(describeItem(item));
                continue;
            }
            if (scopeItem && !isInsideItem(item, scopeItem))
                problems << QStringLiteral("stop %1 outside the top layer: %2").arg(i).arg(describeItem(item));
            if (i % parts != part)
                continue;
            // Frames settle the scroll and the ring's place.
            const QImage image = test::grabSettledWindow(window, 2);
            const QRectF whole = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            const QRectF shown = shownPart(item);
            if (shown.width() < whole.width() - 1 || shown.height() < whole.height() - 1)
                problems << QStringLiteral("stop %1 not wholly in view (%2 of %3 px high): %4")
                                .arg(i).arg(shown.height()).arg(whole.height()).arg(describeItem(item));
            if (!KeyboardFocus::rings(item))
                problems << QStringLiteral("stop %1 has no ring: %2").arg(i).arg(describeItem(item));
            else if (ringShare(image, shown, dpr, ring) < 0.5 && (image.save(QStringLiteral("/tmp/walk%1.png").arg(i)), true))
                problems << QStringLiteral("stop %1: ring not seen in the picture: %2").arg(i).arg(describeItem(item));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QVERIFY2(!order.isEmpty(), "no Tab stop");
        QVERIFY2(order.size() < 120, "the Tab chain does not come round");

        // Shift+Tab walks the same chain backwards: from the first stop, where the Tabs came round,
        // to the last, and on down to the first again. This part's share of those steps begins
        // at its place in the chain.
        const qsizetype stops = order.size();
        const qsizetype from = stops * part / parts;
        const qsizetype to = stops * (part + 1) / parts;
        if (from > 0) {
            QQuickItem *start = order.at(stops - from);
            QVERIFY2(start, qPrintable(QStringLiteral("stop %1 is gone").arg(stops - from)));
            start->forceActiveFocus(Qt::TabFocusReason);
        }
        for (qsizetype step = from; step < to; ++step) {
            const qsizetype i = stops - 1 - step;
            QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
            QVERIFY2(window->activeFocusItem() == order.at(i),
                     qPrintable(QStringLiteral("Shift+Tab %1: %2, expected %3")
                                    .arg(i).arg(describeItem(window->activeFocusItem()), describeItem(order.at(i)))));
        }

        // Escape closes the top layer (or leaves the page) only.
        if (!closes.isEmpty()) {
            QPointer<QQuickItem> closing = layerItem(window->contentItem(), closes);
            if (!closing)
                closing = findVisible(window->contentItem(), closes);
            QVERIFY2(closing, qPrintable(closes));
            QTest::keyClick(window, Qt::Key_Escape);
            app.advance(0.5);
            auto stillOpen = [&] {
                if (!closing)
                    return false;
                QObject *popup = closing->parent();
                if (popup && popup->inherits("QQuickPopup"))
                    return popup->property("visible").toBool();
                return closing->isVisible();
            };
            QTRY_VERIFY2(!stillOpen(), qPrintable(closes + QStringLiteral(" stays after Escape")));
            if (!stays.isEmpty())
                QVERIFY2(layerItem(window->contentItem(), stays) || findVisible(window->contentItem(), stays),
                         qPrintable(stays + QStringLiteral(" closed too")));
        }
    }

    // The focus never drops to nowhere: a row opens its screen (steps as in the walk), then works
    // the keyboard (`keys`) until the focused control goes away (closed, hidden, disabled or made
    // afresh). The focus must be on a visible control of the layer now on top (`scope`, "" for the
    // window), `focused` where the row names it, with the ring drawn round it; the next Tab goes
    // on to `next`.
    void goesAway_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("next");

        const QString connect = QStringLiteral("connect V2-0417");
        const QString connectEda = QStringLiteral("connect V7-1205");
        const QString record = QStringLiteral("record");
        const QString processed = QStringLiteral("processed");
        auto click = [](const char *name) { return QStringLiteral("click ") + QLatin1String(name); };
        auto tabTo = [](const char *name) { return QStringLiteral("tab ") + QLatin1String(name); };
        const QString enter = QStringLiteral("return");
        const QString escape = QStringLiteral("escape");
        auto row = [](const char *name, bool phone, const QStringList &steps, const QStringList &keys, const char *scope,
                      const char *focused, const char *next) {
            QTest::newRow(name) << phone << steps << keys << QString::fromLatin1(scope) << QString::fromLatin1(focused)
                                << QString::fromLatin1(next);
        };

        // A page or layer that closes: the control that opened it.
        row("phone panel, Escape", true, {connect, record},
            {tabTo("phoneLiveDataButton"), enter, QStringLiteral("tab"), escape}, "", "phoneLiveDataButton", "bookButton");
        row("phone reader, Back", true, {connect}, {tabTo("bookButton"), enter, tabTo("backButton"), enter}, "",
            "bookButton", "timerButton");
        // A step that replaces itself: the first control of the new one.
        row("sign-in, Back", false, {QStringLiteral("signed-out")},
            {tabTo("leaderCard"), enter, tabTo("backButton"), enter}, "", "leaderCard", "participantCard");
        // A control that hides itself: the one that now stands in its place.
        row("sidebar toggle", false, {connect}, {tabTo("hideSidebarButton"), enter}, "", "reopenFace", "detail-tab-manual");
        row("reopen button", false, {connect, click("hideSidebarButton")}, {tabTo("reopenFace"), enter}, "",
            "hideSidebarButton", "timerButton");
        // Content made afresh: the same control in it.
        row("questionnaire, Next", false, {connect, click("timerButton"), click("skipButton")},
            {tabTo("answerSlider"), QStringLiteral("right"), tabTo("timerActionButton"), enter}, "screenTimerCover",
            "answerSlider", "timerCloseButton");
        row("analysis sheet, compare chip", false,
            {connectEda, record, processed, click("eda-expand-scl")},
            {tabTo("compare-qualityFreq"), QStringLiteral("space")}, "eda-analysis-sheet", "compare-qualityFreq",
            "compare-lockinStability");
        // A pop-up that closes under the focus of the other: the other keeps it.
        row("bottom bar, both pop-ups, Escape", false,
            {connect, record, click("lineThicknessToggleButton"), click("signalsToggleButton")},
            {tabTo("thicknessRow_Thin"), escape}, "bottomBarLayer", "thicknessRow_Thin",
            "thicknessRow_Regular");
        row("EDA metrics card", false, {connectEda, record, processed},
            {tabTo("edaMetricsSummary"), enter, QStringLiteral("tab"), QStringLiteral("tab"), QStringLiteral("tab"),
             QStringLiteral("tab")},
            "edaMetricsPopover", "edaMetricsClose", "edaMetricsClose");
        // The banner uncovered takes the keys, as if it had opened alone.
        row("app banner over firmware banner, Escape", false, {QStringLiteral("banners")}, {escape},
            "firmwareUpdateOverlay", "bannerSecondaryButton", "bannerPrimaryButton");
    }

    void goesAway()
    {
        QFETCH(bool, phone);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, keys);
        QFETCH(QString, scope);
        QFETCH(QString, focused);
        QFETCH(QString, next);

        WholeApp app(phone, !steps.contains(QStringLiteral("signed-out")));
        showAndDrive(app, steps);
        if (QTest::currentTestFailed())
            return;
        QQuickWindow *window = app.window;
        KeyboardFocus::instance().setKeyboardDriven(true);
        for (const QString &key : keys) {
            pressKeys(app, key);
            if (QTest::currentTestFailed())
                return;
        }

        QQuickItem *item = window->activeFocusItem();
        QVERIFY2(KeyboardFocus::takesRing(item) && item->isVisible() && item->isEnabled(),
                 qPrintable(QStringLiteral("the focus is on ") + describeItem(item)));
        if (!scope.isEmpty()) {
            QQuickItem *scopeItem = layerItem(window->contentItem(), scope);
            if (!scopeItem)
                scopeItem = findVisible(window->contentItem(), scope);
            QVERIFY2(scopeItem, qPrintable(scope + QStringLiteral(" is not open")));
            QVERIFY2(isInsideItem(item, scopeItem), qPrintable(describeItem(item) + QStringLiteral(" is outside ") + scope));
        }
        if (!focused.isEmpty())
            QCOMPARE(item->objectName(), focused);
        QVERIFY2(KeyboardFocus::rings(item), qPrintable(describeItem(item)));
        auto *theme = app.engine->singletonInstance<Theme *>(qmlTypeId("QorView", 1, 0, "Theme"));
        QVERIFY(theme);
        const QImage image = test::grabSettledWindow(window, 2);
        QVERIFY2(ringShare(image, shownPart(item), window->effectiveDevicePixelRatio(), theme->focusRingColor()) > 0.5,
                 qPrintable(describeItem(item)));

        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *after = window->activeFocusItem();
        QVERIFY2(KeyboardFocus::takesRing(after), qPrintable(describeItem(after)));
        QCOMPARE(after->objectName(), next);
    }

    // A control the focus reaches shows whole with its ring: a scrolling view leaves room for the
    // ring around it, and the ring is drawn inside the window, also round a control at its edge.
    void ringShowsWhole_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("control");
        const QString connect = QStringLiteral("connect V2-0417");
        const QStringList analysis{QStringLiteral("connect V7-1205"), QStringLiteral("record"), QStringLiteral("processed"),
                                   QStringLiteral("click eda-expand-scl")};
        QTest::newRow("raw selector, last row")
            << QStringList{connect, QStringLiteral("record"), QStringLiteral("raw"), QStringLiteral("click signalsToggleButton")}
            << QStringLiteral("signalRow_V_source");
        QTest::newRow("analysis sheet, Close") << analysis << QStringLiteral("analysisClose");
        QTest::newRow("analysis sheet, Primary") << analysis << QStringLiteral("analysisPrimaryMenu");
    }
    void ringShowsWhole()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, control);
        WholeApp app(false, true);
        showAndDrive(app, steps);
        if (QTest::currentTestFailed())
            return;
        QQuickWindow *window = app.window;
        KeyboardFocus::instance().setKeyboardDriven(true);
        pressKeys(app, QStringLiteral("tab ") + control);
        if (QTest::currentTestFailed())
            return;
        QQuickItem *item = window->activeFocusItem();
        QVERIFY(settleAnimations(window));

        const QRectF whole = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        QCOMPARE(shownPart(item), whole);
        QVERIFY(KeyboardFocus::rings(item));
        QQuickItem *ring = KeyboardFocus::ringOf(window);
        QVERIFY(ring);
        const QRectF ringRect = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
        const QRectF windowRect(0, 0, window->contentItem()->width(), window->contentItem()->height());
        QVERIFY2(windowRect.contains(ringRect),
                 qPrintable(QStringLiteral("ring at %1,%2 %3 x %4").arg(ringRect.x()).arg(ringRect.y())
                                .arg(ringRect.width()).arg(ringRect.height())));
        // And it is drawn there all round, nothing covering it.
        auto *theme = app.engine->singletonInstance<Theme *>(qmlTypeId("QorView", 1, 0, "Theme"));
        QVERIFY(theme);
        const QImage image = test::grabSettledWindow(window, 2);
        const double offset = KeyboardFocus::ringOffset;
        const double share = ringShare(image, ringRect.adjusted(offset, offset, -offset, -offset), window->effectiveDevicePixelRatio(),
                                       theme->focusRingColor());
        QVERIFY2(share > 0.8, qPrintable(QString::number(share)));
    }

    // Escape does what the page's visible "Back" does: the page goes and the one under it shows.
    void escapeGoesBack_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("leaves");
        QTest::addColumn<QString>("shows");
        const QString signedOut = QStringLiteral("signed-out");
        const QString connect = QStringLiteral("connect V2-0417");
        for (bool phone : {false, true}) {
            const QString idiom = phone ? QStringLiteral("phone") : QStringLiteral("tablet");
            auto row = [&](const char *name, const QStringList &steps, const char *leaves, const char *shows) {
                QTest::newRow(qPrintable(idiom + QLatin1Char('-') + QLatin1String(name)))
                    << phone << steps << QString::fromLatin1(leaves) << QString::fromLatin1(shows);
            };
            row("sign-in password", {signedOut, QStringLiteral("click leaderCard")}, "leaderPasswordView",
                "roleSelectionView");
            row("sign-in study", {signedOut, QStringLiteral("click participantCard")}, "participantStudyView",
                "roleSelectionView");
            if (phone) {
                row("device list reader", {QStringLiteral("click bookButton")}, "detailView", "deviceColumn");
                row("recording reader", {connect, QStringLiteral("click bookButton")}, "detailView", "recordInfoView");
                row("live panel", {connect, QStringLiteral("record"), QStringLiteral("click phoneLiveDataButton")},
                    "phoneLiveDataPanel", "recordInfoView");
            }
        }
    }
    void escapeGoesBack()
    {
        QFETCH(bool, phone);
        QFETCH(QStringList, steps);
        QFETCH(QString, leaves);
        QFETCH(QString, shows);
        WholeApp app(phone, !steps.contains(QStringLiteral("signed-out")));
        showAndDrive(app, steps);
        if (QTest::currentTestFailed())
            return;
        QQuickWindow *window = app.window;
        KeyboardFocus::instance().setKeyboardDriven(true);
        QPointer<QQuickItem> leaving;
        QTRY_VERIFY2((leaving = findVisible(window->contentItem(), leaves)), qPrintable(leaves));
        QTest::keyClick(window, Qt::Key_Escape);
        app.advance(0.5);
        QTRY_VERIFY2(!leaving || !leaving->isVisible(), qPrintable(leaves + QStringLiteral(" stays after Escape")));
        QTRY_VERIFY2(findVisible(window->contentItem(), shows), qPrintable(shows));
    }

    // Tab walks the controls in the order they are drawn: from the top of the page (or of the
    // panel that takes the keys), the named controls come in this order, the first one first.
    void tabOrderFollowsTheDrawing_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("order");
        const QString connect = QStringLiteral("connect V2-0417");
        const QString record = QStringLiteral("record");
        QTest::newRow("phone-record info") << true << QStringList{connect, record}
                                           << QStringList{"phoneLiveDataButton", "bookButton", "timerButton",
                                                          "settingsButton", "startStopButton", "editMarkersButton"};
        QTest::newRow("phone-live panel") << true << QStringList{connect, record, QStringLiteral("click phoneLiveDataButton")}
                                          << QStringList{"liveBackButton", "viewSwitchButton", "liveTimerButton"};
        QTest::newRow("tablet-live pane") << false << QStringList{connect, record}
                                          << QStringList{"liveCloseButton", "liveTimerButton", "viewSwitchButton",
                                                         "markerToggleButton", "signalsToggleButton"};
    }
    void tabOrderFollowsTheDrawing()
    {
        QFETCH(bool, phone);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, order);
        WholeApp app(phone, true);
        showAndDrive(app, steps);
        if (QTest::currentTestFailed())
            return;
        QQuickWindow *window = app.window;
        KeyboardFocus::instance().setKeyboardDriven(true);
        // From the top: the window's root, unless a panel holds the keys.
        QQuickItem *panel = findVisible(window->contentItem(), QStringLiteral("phoneLiveDataPanel"));
        if (!panel || !window->activeFocusItem() || !isInsideItem(window->activeFocusItem(), panel))
            window->contentItem()->forceActiveFocus();
        QStringList walked;
        QList<QQuickItem *> seen;
        for (int i = 0; i < 120; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *item = window->activeFocusItem();
            if (!item || seen.contains(item))
                break;
            seen << item;
            walked << item->objectName();
        }
        QVERIFY2(!walked.isEmpty() && walked.first() == order.first(),
                 qPrintable(QStringLiteral("first stop: ") + walked.value(0) + QStringLiteral(" of ") + walked.join(u',')));
        qsizetype last = -1;
        for (const QString &name : order) {
            const qsizetype at = walked.indexOf(name);
            QVERIFY2(at > last, qPrintable(name + QStringLiteral(" out of order in ") + walked.join(u',')));
            last = at;
        }
    }
};

QTEST_MAIN(TestGuiKeyboardWalk)
#include "tst_gui_keyboardwalk.moc"
