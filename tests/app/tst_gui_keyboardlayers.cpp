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
#include <QSignalSpy>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

namespace {

using test::WholeApp;
using test::describeItem;
using test::findVisible;
using test::isInsideItem;
using test::layerItem;
using test::settleAnimations;
using test::showAndDrive;

// The layer (or pop-up) of that name while it is open, else null.
QQuickItem *openLayer(QQuickWindow *window, const QString &name)
{
    if (QQuickItem *item = layerItem(window->contentItem(), name))
        return item;
    return findVisible(window->contentItem(), name);
}

// Works the keyboard, and what happens meanwhile, for a row: `tab` (one press), `tab <objectName>`
// (Tab until that control has the focus), `return`, `space`, `escape`, `advance <s>`; `firmware`
// (the update check finds newer firmware), `alarms` (every recorder has a loose electrode, among
// others). Each settles before the next.
void work(WholeApp &app, const QString &step)
{
    QQuickWindow *window = app.window;
    if (test::isKeyStep(step)) {
        test::pressKeyStep(window, step);
        if (QTest::currentTestFailed())
            return;
    } else if (step.startsWith(QLatin1String("advance "))) {
        app.advance(step.section(QLatin1Char(' '), 1).toDouble());
    } else if (step == QLatin1String("firmware")) {
        app.entry->firmwareChecker().setUpdateAvailable(true);
    } else if (step == QLatin1String("alarms")) {
        auto &central = static_cast<ble::sim::SimulatedCentral &>(app.entry->central());
        for (ble::sim::SimulatedRecorder *recorder : central.recorders())
            ble::sim::startWithAlarms(*recorder);
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
    app.advance(0.5);
    QVERIFY(settleAnimations(window));
}

} // namespace

// The keyboard in the layers of a freshly started app: each opens on a control with the ring, the
// first time as every time after, and Tab and Shift+Tab reach every row of its lists.
class TestGuiKeyboardLayers : public QObject
{
    Q_OBJECT
private slots:
    // The pictures are drawn by Mesa, whose shader cache would follow each app's cache folder.
    void initTestCase() { qputenv("MESA_SHADER_CACHE_DISABLE", "true"); }
    void init() { qv::test::failOnQmlWarnings(); }

    // Opened from the keyboard (Return or Space on its opener, or raised meanwhile), each layer
    // holds the focus on its default control (or its first stop) with the ring, seen in the
    // picture, and Return works that control.
    void opensOnItsControl_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("layer");
        QTest::addColumn<QString>("focused");

        const QString connect = QStringLiteral("connect V2-0417");
        const QString connectEda = QStringLiteral("connect V7-1205");
        const QString record = QStringLiteral("record");
        const QString processed = QStringLiteral("processed");
        const QString raw = QStringLiteral("raw");
        const QString enter = QStringLiteral("return");
        const QString space = QStringLiteral("space");
        auto tabTo = [](const char *name) { return QStringLiteral("tab ") + QLatin1String(name); };
        auto click = [](const char *name) { return QStringLiteral("click ") + QLatin1String(name); };
        auto row = [](const char *name, bool phone, const char *appearance, const QStringList &steps,
                      const QStringList &keys, const char *layer, const char *focused) {
            QTest::newRow(name) << phone << QString::fromLatin1(appearance) << steps << keys
                                << QString::fromLatin1(layer) << QString::fromLatin1(focused);
        };
        const QString tab = QStringLiteral("tab");
        const QString escape = QStringLiteral("escape");
        const QStringList eda{connectEda, record, processed};
        const QStringList edaPanel = eda + QStringList{click("phoneLiveDataButton")};
        const QStringList markerSheet{connect, click("editMarkersButton"), click("addButton")};

        row("tablet-light EDA metrics popover", false, "light", eda, {tabTo("edaMetricsSummary"), enter},
            "edaMetricsPopover", "edaMetricsClose");
        row("tablet-dark EDA metrics popover", false, "dark", eda, {tabTo("edaMetricsSummary"), space},
            "edaMetricsPopover", "edaMetricsClose");
        row("phone EDA metrics popover", true, "light", edaPanel, {tabTo("edaMetricsSummary"), enter},
            "edaMetricsPopover", "edaMetricsClose");
        row("tablet-light EDA analysis sheet", false, "light", eda, {tabTo("eda-expand-scl"), enter},
            "eda-analysis-sheet", "analysisClose");
        row("tablet-dark EDA analysis sheet", false, "dark", eda, {tabTo("eda-expand-scl"), enter},
            "eda-analysis-sheet", "analysisClose");
        row("phone EDA analysis sheet", true, "light", edaPanel, {tabTo("eda-expand-scl"), space},
            "eda-analysis-sheet", "analysisClose");
        row("camera", false, "light", {connect, record, processed}, {tabTo("takePictureButton"), enter},
            "cameraCover", "cameraCancelLandscape");
        // The check for newer firmware answers once the recorder a Return on its row connected
        // has told its revision.
        row("firmware banner on the first connect", false, "light", {},
            {tabTo("deviceRow"), enter, QStringLiteral("advance 3"), QStringLiteral("firmware")},
            "firmwareUpdateOverlay", "bannerSecondaryButton");
        row("tablet timer", false, "light", {connect}, {tabTo("timerButton"), enter}, "screenTimerCover",
            "timerCloseButton");
        row("phone timer", true, "light", {connect}, {tabTo("timerButton"), space}, "screenTimerCover",
            "timerCloseButton");
        row("raw signal selector", false, "light", {connect, record, raw}, {tabTo("signalsToggleButton"), enter},
            "signalSelectorCard", "refreshButton");
        row("processed signal selector", false, "light", {connect, record, processed},
            {tabTo("signalsToggleButton"), space}, "signalSelectorCard", "refreshButton");
        // A list of choices opens on its ticked entry, as a menu does: the thickness in use (1.0).
        row("line thickness", false, "light", {connect, record}, {tabTo("lineThicknessToggleButton"), enter},
            "lineThicknessPopUp", "thicknessRow_Thin");
        // "+", not "Reset Defaults", which acts at once.
        row("tablet marker pop-up", false, "light", {connect}, {tabTo("editMarkersButton"), enter}, "markerLayer",
            "addButton");
        row("phone marker pop-up", true, "dark", {connect}, {tabTo("editMarkersButton"), enter}, "markerLayer",
            "addButton");
        row("live pane marker pop-up", false, "light", {connect, record}, {tabTo("markerToggleButton"), enter},
            "markerLayer", "addButton");
        row("display sheet", false, "light", {}, {tabTo("displaySettingsButton"), enter}, "displaySettingsSheet",
            "doneButton");
        row("settings page", false, "light", {connect}, {tabTo("settingsButton"), enter}, "settingsLayer",
            "segment-system");
        row("phone settings page", true, "light", {connect}, {tabTo("settingsButton"), enter}, "settingsLayer",
            "segment-system");
        // A layer that holds typed work opens on its field; Return does the field's action.
        row("marker editor", false, "light", {connect, click("editMarkersButton")}, {tabTo("addButton"), enter},
            "addSheet", "nameField");
        row("symbol picker", false, "light", markerSheet, {tabTo("symbolButton"), enter}, "symbolPicker",
            "searchField");
        // Every opening as the first: after a walk inside and Escape, it opens again on the same.
        row("tablet marker pop-up, again", false, "light", {connect},
            {tabTo("editMarkersButton"), enter, tab, tab, escape, enter}, "markerLayer", "addButton");
        row("tablet timer, again", false, "light", {connect}, {tabTo("timerButton"), enter, tab, escape, space},
            "screenTimerCover", "timerCloseButton");
        // Raised by the recorder, over the screen a Return on the device row brought.
        row("loose electrode alert on connect", false, "light", {},
            {QStringLiteral("alarms"), tabTo("deviceRow"), enter, QStringLiteral("advance 3")},
            "screenLooseElectrodeAlert", "looseElectrodeOk");
    }
    void opensOnItsControl()
    {
        QFETCH(bool, phone);
        QFETCH(QString, appearance);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, keys);
        QFETCH(QString, layer);
        QFETCH(QString, focused);

        WholeApp app(phone, true, appearance.toLatin1().constData());
        showAndDrive(app, steps);
        if (QTest::currentTestFailed())
            return;
        QQuickWindow *window = app.window;
        KeyboardFocus::instance().setKeyboardDriven(true);
        for (const QString &key : keys) {
            work(app, key);
            if (QTest::currentTestFailed())
                return;
        }
        QQuickItem *layerShown = openLayer(window, layer);
        QVERIFY2(layerShown, qPrintable(layer + QStringLiteral(" is not open")));
        QQuickItem *item = window->activeFocusItem();
        QVERIFY2(KeyboardFocus::takesRing(item) && isInsideItem(item, layerShown),
                 qPrintable(QStringLiteral("the focus is on ") + describeItem(item)));
        if (!focused.isEmpty())
            QCOMPARE(item->objectName(), focused);
        QVERIFY2(KeyboardFocus::rings(item), qPrintable(describeItem(item)));
        auto *theme = app.engine->singletonInstance<Theme *>(qmlTypeId("QorView", 1, 0, "Theme"));
        QVERIFY(theme);
        const QImage image = test::grabSettledWindow(window, 2);
        QVERIFY(test::saveScreenshotOfDataRow(image));
        const double share =
            test::ringShare(image, test::shownPart(item), window->effectiveDevicePixelRatio(), theme->focusRingColor());
        QVERIFY2(share > 0.5, qPrintable(describeItem(item)));
        // And Return works it.
        const bool field = item->inherits("QQuickTextInput");
        QSignalSpy worked(item, field ? SIGNAL(accepted()) : SIGNAL(clicked()));
        QVERIFY(worked.isValid());
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(worked.count(), 1);
    }

    // Backwards as forwards: in a freshly opened layer Shift+Tab from its first control reaches
    // the last row of its list first (a list makes its rows as they come into view), then every
    // row, and the chain it walks is Tab's, reversed.
    void shiftTabReachesEveryRow_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("keys");
        // The rows: the start of their object names ("" for every stop of a page); the list
        // holding them (its `count`), where there is one; the row Shift+Tab reaches first, where
        // named (Tab's last row, as the chains are compared).
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("lastRow");

        const QString connect = QStringLiteral("connect V2-0417");
        const QString record = QStringLiteral("record");
        const QString enter = QStringLiteral("return");
        auto tabTo = [](const char *name) { return QStringLiteral("tab ") + QLatin1String(name); };
        auto click = [](const char *name) { return QStringLiteral("click ") + QLatin1String(name); };
        auto row = [](const char *name, bool phone, const QStringList &steps, const QStringList &keys,
                      const char *rows, const char *list, const char *lastRow) {
            QTest::newRow(name) << phone << steps << keys << QString::fromLatin1(rows) << QString::fromLatin1(list)
                                << QString::fromLatin1(lastRow);
        };
        // Nine XADVANCED rows after MOTILITY2's, out of view when the selector opens.
        row("raw signal selector", false, {connect, record, QStringLiteral("raw")},
            {tabTo("signalsToggleButton"), enter, tabTo("refreshButton")}, "signalRow_", "signalList",
            "signalRow_V_source");
        row("processed signal selector", false, {connect, record, QStringLiteral("processed")},
            {tabTo("signalsToggleButton"), enter, tabTo("refreshButton")}, "signalRow_", "signalList", "");
        // The rows take the focus while a recording runs.
        const QStringList markers{connect, record};
        row("marker list", false, markers, {tabTo("markerToggleButton"), enter, tabTo("resetButton")}, "rowButton",
            "markerRows", "");
        row("phone marker list", true, markers, {tabTo("editMarkersButton"), enter, tabTo("resetButton")},
            "rowButton", "markerRows", "");
        row("symbol grid", false, {connect, click("editMarkersButton"), click("addButton")},
            {tabTo("symbolButton"), enter, tabTo("searchField")}, "symbol:", "symbolGrid", "");
        const QStringList settings{tabTo("settingsButton"), enter, tabTo("segment-system")};
        row("settings page", false, {connect}, settings, "", "", "");
        row("settings page 360 x 560", false, {QStringLiteral("size 360 560"), connect}, settings, "", "", "");
    }
    void shiftTabReachesEveryRow()
    {
        QFETCH(bool, phone);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, keys);
        QFETCH(QString, rows);
        QFETCH(QString, list);
        QFETCH(QString, lastRow);

        WholeApp app(phone, true);
        showAndDrive(app, steps);
        if (QTest::currentTestFailed())
            return;
        QQuickWindow *window = app.window;
        KeyboardFocus::instance().setKeyboardDriven(true);
        for (const QString &key : keys) {
            work(app, key);
            if (QTest::currentTestFailed())
                return;
        }
        QQuickItem *first = window->activeFocusItem();
        QVERIFY2(KeyboardFocus::takesRing(first), qPrintable(describeItem(first)));

        // The names of the stops from the first control round to it again.
        auto walk = [&](bool forward) {
            QStringList names;
            for (int i = 0; i < 400; ++i) {
                QTest::keyClick(window, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
                QQuickItem *item = window->activeFocusItem();
                if (!item || item == first)
                    break;
                names << item->objectName();
            }
            return names;
        };
        const QStringList back = walk(false);
        QVERIFY2(window->activeFocusItem() == first, qPrintable(back.join(u',')));
        const QStringList forth = walk(true);
        QVERIFY2(window->activeFocusItem() == first, qPrintable(forth.join(u',')));

        const QStringList rowsBack =
            back.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(rows)));
        QVERIFY2(!rowsBack.isEmpty(), qPrintable(back.join(u',')));
        if (!lastRow.isEmpty())
            QCOMPARE(rowsBack.constFirst(), lastRow);
        if (!list.isEmpty()) {
            QQuickItem *listItem = findVisible(window->contentItem(), list);
            QVERIFY2(listItem, qPrintable(list));
            QCOMPARE(rowsBack.size(), listItem->property("count").toInt());
        }
        QStringList reversed(forth.crbegin(), forth.crend());
        QCOMPARE(back, reversed);
    }
};

QTEST_MAIN(TestGuiKeyboardLayers)
#include "tst_gui_keyboardlayers.moc"
