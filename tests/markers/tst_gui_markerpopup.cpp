/*
 * Renders the marker pop-up layer from inline QML in a window sized for phone or tablet and in the
 * light or dark theme, drives its MarkerPopUpModel into each state under test, then grabs the
 * window and checks pixels and item geometry. Each test builds a ServiceRig, sets the service's
 * transport and connection, opens a MarkerStore file in the rig's directory, and creates the
 * window through popUpWindow. From there it reaches the layer, the pop-up and the model through
 * QML properties, and named child items through object names. markerRow finds a list row by its
 * marker's name. init arms failOnQmlWarnings before every data row of every slot.
 */
#include "FocusRingCheck.h"
#include "MarkerPopUpModel.h"
#include "MarkerStore.h"
#include "QmlWarnings.h"
#include "ScreenGrab.h"
#include "ServiceRig.h"
#include "Theme.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

// Registers the statically linked plugin so the `import` of the module in the inline QML sources
// resolves; without it the component has errors and creation returns null.
Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

// Draws the marker pop-up over a screen in both layouts and both appearances: empty, with its
// list, in edit mode, with the editor sheet and with the symbol picker; checks what the pixels say
// about the appearance. With QORVIEW_SCREENSHOT_DIR set it also saves each picture there
// (scripts/screenshots.sh).
namespace {

// The list row that shows `name`.
QQuickItem *markerRow(QQuickItem *popUp, const QString &name)
{
    // Found by object name, so renaming "markerRows" in QML makes every lookup here return null
    // and the callers' QVERIFY fail.
    auto *rows = popUp->findChild<QQuickItem *>(QStringLiteral("markerRows"));
    if (!rows)
        return nullptr;
    // count and itemAt are reached through the meta-object system; a null item is skipped, and
    // when names repeat the first matching row wins.
    for (int i = 0; i < rows->property("count").toInt(); ++i) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(rows, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
        if (row && row->property("marker").toString() == name)
            return row;
    }
    // Null when no row carries the name, as when the list has not been laid out yet; callers grab
    // a settled window first.
    return nullptr;
}

// A window of the layout's size in the appearance asked for, the marker layer over a screen.
QByteArray popUpWindowSource()
{
    // Phone windows are 390 by 844 and tablet windows 1180 by 820. The Binding writes `dark` onto
    // the Theme singleton, which the engine shares. The required properties must be passed at
    // creation or it fails, and `layer` is exposed so C++ can fetch it with property("layer").
    return QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import QorView
ApplicationWindow {
    id: window
    property bool phone
    property bool dark
    required property BluetoothService service
    required property MarkerStore store
    required property Preferences prefs
    readonly property Item layer: layer
    width: phone ? 390 : 1180
    height: phone ? 844 : 820
    visible: true
    color: Theme.groupedBackgroundColor
    Binding { target: Theme; property: "dark"; value: window.dark }
    Text { x: 24; y: 24; text: "The screen below"; color: Theme.primaryTextColor; font.pixelSize: 28 }
    MarkerPopUpLayer {
        id: layer
        anchors.fill: parent
        service: window.service
        store: window.store
        preferenceStore: window.prefs
        phoneLayout: window.phone
    }
}
)");
}

// The marker layer's window on the rig's service and the store; null with the component's error
// when it could not be made.
std::unique_ptr<QObject> popUpWindow(QQmlComponent &component, test::ServiceRig &rig, MarkerStore &store, bool phone,
                                     bool dark)
{
    // The module is looked up under qrc:/, and the given URL is the base that relative imports in
    // the source resolve against.
    component.engine()->addImportPath(QStringLiteral("qrc:/"));
    component.setData(popUpWindowSource(), QUrl(QStringLiteral("qrc:/markers.qml")));
    // Initial properties are set before the component completes, which required properties need.
    // The caller owns the created window.
    return std::unique_ptr<QObject>(component.createWithInitialProperties(
        {{QStringLiteral("phone"), phone},
         {QStringLiteral("dark"), dark},
         {QStringLiteral("service"), QVariant::fromValue(rig.service.get())},
         {QStringLiteral("store"), QVariant::fromValue(&store)},
         {QStringLiteral("prefs"), QVariant::fromValue(&rig.preferences)}}));
}

} // namespace

// Qt Test calls init before each data row, then the slot, which reads its columns with QFETCH from
// the matching _data table.
class TestGuiMarkerPopUp : public QObject
{
    Q_OBJECT
private slots:
    void init() { qv::test::failOnQmlWarnings(); }

    // Two layouts times two appearances times eight states give 32 rows, tagged like
    // "markers-phone-dark-hint".
    void states_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("state");
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                for (const char *state : {"empty", "list", "edit", "sheet", "picker", "readonly", "refused", "hint"})
                    QTest::newRow(qPrintable(QStringLiteral("markers-%1-%2-%3")
                                                 .arg(phone ? QStringLiteral("phone") : QStringLiteral("tablet"),
                                                      dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                      QLatin1String(state))))
                        << phone << dark << QString::fromLatin1(state);
    }
    void states()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(QString, state);

        test::ServiceRig rig;
        // "refused" and "hint": an EDA Vorn, which reads some names as commands.
        const bool qor7 = state == QLatin1String("refused") || state == QLatin1String("hint");
        // Only "refused" and "hint" use the stream transport; every other state uses the legacy
        // one.
        rig.service->setDeviceTransport(qor7 ? DeviceTransport::qor7Stream : DeviceTransport::legacyQor);
        rig.service->setPeripheralStatus(ConnectionStatus::connected);
        rig.service->setMarkerViewActive(true);
        // The file lives under the rig's directory, so each row starts from its own store.
        MarkerStore store(rig.dir.filePath(QStringLiteral("data/markers.sqlite")));
        if (state != QLatin1String("empty")) {
            // Beyond the seed, one marker has a symbol and a valid colour. The other has markup
            // and a long text in its name, no symbol and a colour string that is not a colour, so
            // the picture shows how the list draws such a row.
            store.seedIfEmpty();
            store.add(makeMarker(QStringLiteral("walking"), QStringLiteral("figure.walk"), QStringLiteral("#FF9500"),
                                 true, false));
            store.add(makeMarker(QStringLiteral("<b>coffee</b> break, a rather long marker name"), QString(),
                                 QStringLiteral("not a colour"), false, true));
        }

        QQmlEngine engine;
        QQmlComponent component(&engine);
        // Declared after the engine and the component, root is destroyed first, so the window
        // never outlives the engine that made it.
        std::unique_ptr<QObject> root = popUpWindow(component, rig, store, phone, dark);
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        auto *layer = window->property("layer").value<QQuickItem *>();
        QVERIFY(layer);
        auto *popUp = layer->property("popUp").value<QQuickItem *>();
        QVERIFY(popUp);
        auto *model = popUp->property("model").value<MarkerPopUpModel *>();
        QVERIFY(model);
        // Showing the pop-up seeds an empty store: empty is what the user gets by deleting all.
        if (state == QLatin1String("empty")) {
            // Re-reads the store on each pass and deletes its first key through the model. The
            // loop ends once the store reports no markers.
            while (!store.markers().isEmpty())
                model->deleteMarker(store.markers().first().key);
        }
        if (state == QLatin1String("edit"))
            model->toggleEditing();
        // "sheet" and "picker" share this setup: a named marker in the add sheet with its phase
        // toggled. "picker" also opens the symbol picker.
        if (state == QLatin1String("sheet") || state == QLatin1String("picker")) {
            model->openAddSheet();
            model->addSheet()->setName(QStringLiteral("stretching"));
            model->addSheet()->togglePhase();
        }
        if (state == QLatin1String("picker"))
            model->addSheet()->togglePicker();
        if (state == QLatin1String("readonly")) {
            // The file turns read-only: Save keeps the sheet open and says why.
            for (const QString &name : QSqlDatabase::connectionNames()) {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                if (db.databaseName() == store.filePath())
                    QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only = 1"));
            }
            model->openAddSheet();
            model->addSheet()->setName(QStringLiteral("running"));
            // The add fails and the sheet stays shown, which is the state this row draws.
            QVERIFY(!model->addMarker());
            QVERIFY(model->showAddSheet());
        }
        if (state == QLatin1String("refused")) {
            // Both are added while recording, with the one-off field holding "A". The "s" and "A"
            // rows must show the warning triangle, and "walking" must show the paper plane.
            QVERIFY(store.add(makeMarker(QStringLiteral("s"), QStringLiteral("tag.fill"), QStringLiteral("#34C759"), false, true)));
            QVERIFY(store.add(makeMarker(QStringLiteral("A"), QString(), QStringLiteral("#FF2D55"), false, true)));
            rig.service->setRecording(true);
            // The one-off field's hint wraps inside the card.
            model->setCustomMarkerText(QStringLiteral("A"));
            // The grab lets layout settle, so rows exist before markerRow looks them up and rowTop
            // is a final position.
            test::grabSettledWindow(window);
            QQuickItem *rowS = markerRow(popUp, QStringLiteral("s"));
            QVERIFY(rowS);
            const double rowTop = rowS->mapToScene(QPointF(0, 0)).y();
            // Rows the recorder refuses show no send symbol; the others do.
            for (const char *name : {"s", "A", "walking"}) {
                QQuickItem *row = markerRow(popUp, QString::fromUtf8(name));
                QVERIFY(row);
                QQuickItem *symbol = test::findItem(row, QStringLiteral("modeSymbol"));
                QVERIFY(symbol);
                QCOMPARE(symbol->property("name").toString(),
                         QString::fromUtf8(name) == QLatin1String("walking") ? QStringLiteral("paperplane.fill")
                                                                             : QStringLiteral("exclamationmark.triangle.fill"));
            }
            // Sends the marker second from the end of the store's list. A non-empty notice must
            // follow, and rowS must keep its exact scene y after the next grab.
            model->sendSavedMarker(store.markers().at(store.markers().size() - 2).key);
            QVERIFY(!model->notice().isEmpty());
            test::grabSettledWindow(window);
            // The notice takes no place above the rows: the row just tapped stays under the pointer.
            QCOMPARE(rowS->mapToScene(QPointF(0, 0)).y(), rowTop);
        }
        if (state == QLatin1String("hint")) {
            model->openAddSheet();
            model->addSheet()->setName(QStringLiteral("1700000000T"));
            QVERIFY(!model->addSheet()->saveHint().isEmpty());
        }

        // Every state ends with this grab, which feeds both the pixel checks and the saved
        // screenshot.
        const QImage image = test::grabSettledWindow(window);
        QVERIFY(!image.isNull());

        // The card's fill, just inside its top edge, follows the appearance.
        auto *card = popUp->findChild<QQuickItem *>(QStringLiteral("markerCard"));
        QVERIFY(card);
        // The sample is 6 points below the card's top at its horizontal centre. Points are scaled
        // by the image's device pixel ratio; at ratio 2 the scene point (200, 6) reads pixel (400,
        // 12).
        const QPointF inside = card->mapToScene(QPointF(card->width() / 2, 6));
        const QColor fill = image.pixelColor(int(inside.x() * image.devicePixelRatio()), int(inside.y() * image.devicePixelRatio()));
        // With an editor open, the card's fill is not checked. These states other than "picker"
        // get the editor geometry checks below instead.
        const bool sheetOpen = state == QLatin1String("sheet") || state == QLatin1String("picker")
                               || state == QLatin1String("readonly") || state == QLatin1String("hint");
        if (!sheetOpen) {
            // Lightness runs from 0 to 255: dark needs under 60, light over 180. A failure prints
            // the colour's hex name.
            if (dark)
                QVERIFY2(fill.lightness() < 60, qPrintable(fill.name()));
            else
                QVERIFY2(fill.lightness() > 180, qPrintable(fill.name()));
        }
        // The card is capped at 420 wide in both layouts.
        QVERIFY(card->width() <= 420);
        if (state == QLatin1String("refused")) {
            auto *hint = popUp->findChild<QQuickItem *>(QStringLiteral("customMarkerHint"));
            QVERIFY(hint && hint->isVisible());
            const double cardRight = card->mapToScene(QPointF(card->width(), 0)).x();
            // contentWidth gives where the hint's text ends, not where the item ends. The text
            // must stop at least 8 inside the card's right edge.
            const double hintRight = hint->mapToScene(QPointF(hint->property("contentWidth").toDouble(), 0)).x();
            QVERIFY2(hintRight <= cardRight - 8, qPrintable(QStringLiteral("%1 > %2").arg(hintRight).arg(cardRight)));
            QVERIFY(hint->property("lineCount").toInt() >= 1);
            QVERIFY(hint->width() <= card->width());
        }

        // An open editor is 420 high on screen, and "Save" stays inside it, message or not.
        if (sheetOpen && state != QLatin1String("picker")) {
            // The editor is a layer: it sits in the window's overlay, not under the pop-up.
            QQuickItem *layers = window->contentItem();
            // The editor is searched from the window's content item, because it is not a child of
            // the pop-up.
            QQuickItem *panel = test::findItem(layers, QStringLiteral("sheetPanel"));
            QQuickItem *save = test::findItem(layers, QStringLiteral("saveButton"));
            QVERIFY(panel && save);
            // The panel's top sits 420 above the window's bottom; on a phone (844 high) that puts
            // it at scene y 424.
            const double visible = window->height() - panel->mapToScene(QPointF(0, 0)).y();
            QCOMPARE(visible, 420.0);
            const QPointF saveBottom = save->mapToScene(QPointF(0, save->height()));
            // Save's bottom edge must stay at least 8 above the window's bottom.
            QVERIFY2(saveBottom.y() <= window->height() - 8, qPrintable(QString::number(saveBottom.y())));
            // Both texts must exist, but only a visible one is checked to end at or above Save's
            // top.
            for (const char *line : {"saveHint", "saveProblem"}) {
                QQuickItem *text = test::findItem(layers, QString::fromLatin1(line));
                QVERIFY(text);
                if (text->isVisible())
                    QVERIFY2(text->mapToScene(QPointF(0, text->height())).y() <= save->mapToScene(QPointF(0, 0)).y(), line);
            }
        }

        // Wrapped in QVERIFY, so a failed save fails the row.
        QVERIFY(test::saveScreenshotOfDataRow(image));
    }

    // Two layouts times two appearances give four rows, each tagged with a "-typing" suffix.
    void typing_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("markers-%1-%2-typing")
                                             .arg(phone ? QStringLiteral("phone") : QStringLiteral("tablet"),
                                                  dark ? QStringLiteral("dark") : QStringLiteral("light"))))
                    << phone << dark;
    }
    // On an EDA Vorn the one-off field's hint comes with the first character typed: it grows the
    // card downwards, and the card, its rows and the field being typed in stay where they were.
    // The editor's empty name field is as wide as its placeholder and its padding.
    void typing()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);

        test::ServiceRig rig;
        // The stream transport while recording is the case where typing in the one-off field shows
        // the hint.
        rig.service->setDeviceTransport(DeviceTransport::qor7Stream);
        rig.service->setPeripheralStatus(ConnectionStatus::connected);
        rig.service->setRecording(true);
        rig.service->setMarkerViewActive(true);
        MarkerStore store(rig.dir.filePath(QStringLiteral("data/markers.sqlite")));
        // The seeded store supplies the first row whose position is tracked below.
        store.seedIfEmpty();

        QQmlEngine engine;
        QQmlComponent component(&engine);
        std::unique_ptr<QObject> root = popUpWindow(component, rig, store, phone, dark);
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        auto *layer = window->property("layer").value<QQuickItem *>();
        QVERIFY(layer);
        auto *popUp = layer->property("popUp").value<QQuickItem *>();
        QVERIFY(popUp);
        auto *model = popUp->property("model").value<MarkerPopUpModel *>();
        QVERIFY(model);
        auto *card = popUp->findChild<QQuickItem *>(QStringLiteral("markerCard"));
        auto *field = popUp->findChild<QQuickItem *>(QStringLiteral("customMarkerField"));
        auto *hint = popUp->findChild<QQuickItem *>(QStringLiteral("customMarkerHint"));
        QVERIFY(card && field && hint);
        // The first settled grab lays the pop-up out, so the positions read next are final.
        QVERIFY(!test::grabSettledWindow(window).isNull());
        QQuickItem *firstRow = markerRow(popUp, store.markers().constFirst().marker);
        QVERIFY(firstRow);

        const QPointF fieldCentre = field->mapToScene(QPointF(field->width() / 2, field->height() / 2));
        // The click lands on the field's centre; QTRY_VERIFY then polls until the field has active
        // focus.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, fieldCentre.toPoint());
        QTRY_VERIFY(field->hasActiveFocus());
        // Baselines taken with focus and no text; each is later compared exactly after one
        // keystroke.
        const double cardTop = card->mapToScene(QPointF(0, 0)).y();
        const double fieldTop = field->mapToScene(QPointF(0, 0)).y();
        const double rowTop = firstRow->mapToScene(QPointF(0, 0)).y();
        const double cardHeight = card->height();
        // With the field empty the hint is hidden.
        QVERIFY(!hint->isVisible());

        // The keystroke must reach the model, so the field's text feeds customMarkerText.
        QTest::keyClick(window, 'a');
        QCOMPARE(model->customMarkerText(), QStringLiteral("a"));
        const QImage typed = test::grabSettledWindow(window);
        QVERIFY(!typed.isNull());
        QVERIFY(test::saveScreenshotOfDataRow(typed));
        QVERIFY(hint->isVisible());
        // The card grows, yet its top, the field's top and the first row's top stay where they
        // were, and the field keeps focus.
        QVERIFY(card->height() > cardHeight); // the hint has its own line
        QCOMPARE(card->mapToScene(QPointF(0, 0)).y(), cardTop);
        QCOMPARE(field->mapToScene(QPointF(0, 0)).y(), fieldTop);
        QCOMPARE(firstRow->mapToScene(QPointF(0, 0)).y(), rowTop);
        QVERIFY(field->hasActiveFocus());
        // The hint ends inside the card, and the card inside the window.
        QVERIFY(hint->mapToScene(QPointF(0, hint->height())).y() <= card->mapToScene(QPointF(0, card->height())).y());
        // Growing downwards must not push the card's bottom past the window's bottom.
        QVERIFY(card->mapToScene(QPointF(0, card->height())).y() <= window->height());

        // The editor opens on its empty name, focused and ringed.
        model->openAddSheet();
        // The editor is searched from the window's content item, where the sheet's items are
        // found.
        QQuickItem *layers = window->contentItem();
        QQuickItem *name = nullptr;
        // The assignment inside QTRY_VERIFY is retried until the field exists and is visible, and
        // the next line waits for its focus.
        QTRY_VERIFY((name = test::findItem(layers, QStringLiteral("nameField"))) && name->isVisible());
        QTRY_VERIFY(name->hasActiveFocus());
        // Focus is marked as coming from the keyboard so the ring shows in the picture.
        test::focusFromKeyboard(name);
        const QImage sheet = test::grabSettledWindow(window);
        QVERIFY(!sheet.isNull());
        // The row's tag plus "-empty-name" keeps this picture apart from the row's other
        // screenshot.
        QVERIFY(test::saveScreenshot(sheet, QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral("-empty-name")));
        QQuickItem *placeholder = test::findItem(name, QStringLiteral("namePlaceholder"));
        QVERIFY(placeholder && placeholder->isVisible());
        // The needed width is the placeholder's implicit width plus both paddings; with 120, 12
        // and 12 the field must be at least 144 wide.
        const double room = placeholder->implicitWidth() + name->property("leftPadding").toDouble()
                            + name->property("rightPadding").toDouble();
        QVERIFY2(name->width() >= room, qPrintable(QStringLiteral("%1 < %2").arg(name->width()).arg(room)));
        // The placeholder's left and right scene edges must both lie within the field's.
        QVERIFY(placeholder->mapToScene(QPointF(0, 0)).x() >= name->mapToScene(QPointF(0, 0)).x());
        QVERIFY(placeholder->mapToScene(QPointF(placeholder->width(), 0)).x()
                <= name->mapToScene(QPointF(name->width(), 0)).x());
    }

    // The editor's rings reached by the keyboard: each keeps its gap from what it goes round,
    // stays inside the sheet (off its edge) and clear of the drag indicator.
    void editorRings_data()
    {
        // Two layouts, two appearances and two controls give eight rows, tagged like
        // "markers-tablet-light-ring-cancelButton".
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("control");
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                for (const char *control : {"cancelButton", "symbolButton"})
                    QTest::newRow(qPrintable(QStringLiteral("markers-%1-%2-ring-%3")
                                                 .arg(phone ? QStringLiteral("phone") : QStringLiteral("tablet"),
                                                      dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                      QLatin1String(control))))
                        << phone << dark << QString::fromLatin1(control);
    }
    void editorRings()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        QFETCH(QString, control);

        test::ServiceRig rig;
        rig.service->setDeviceTransport(DeviceTransport::legacyQor);
        rig.service->setPeripheralStatus(ConnectionStatus::connected);
        rig.service->setMarkerViewActive(true);
        MarkerStore store(rig.dir.filePath(QStringLiteral("data/markers.sqlite")));
        // A seeded store on a connected legacy recorder gives the editor a normal list behind it.
        store.seedIfEmpty();

        QQmlEngine engine;
        QQmlComponent component(&engine);
        std::unique_ptr<QObject> root = popUpWindow(component, rig, store, phone, dark);
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        auto *layer = window->property("layer").value<QQuickItem *>();
        QVERIFY(layer);
        auto *popUp = layer->property("popUp").value<QQuickItem *>();
        QVERIFY(popUp);
        auto *model = popUp->property("model").value<MarkerPopUpModel *>();
        QVERIFY(model);
        // Lays the pop-up out before the editor opens.
        QVERIFY(!test::grabSettledWindow(window).isNull());

        model->openAddSheet();
        // The editor gets a name, so it is not on its empty placeholder.
        model->addSheet()->setName(QStringLiteral("stretching"));
        QQuickItem *layers = window->contentItem();
        QQuickItem *name = nullptr;
        QTRY_VERIFY((name = test::findItem(layers, QStringLiteral("nameField"))) && name->isVisible());
        QTRY_VERIFY(name->hasActiveFocus());
        QQuickItem *panel = test::findItem(layers, QStringLiteral("sheetPanel"));
        QQuickItem *indicator = test::findItem(layers, QStringLiteral("sheetDragIndicator"));
        // The control is found by the row's object name, so each row rings a different control.
        QQuickItem *target = test::findItem(layers, control);
        QVERIFY(panel && indicator && target);
        // The sheet is up before the ring is looked at.
        QTRY_COMPARE(window->height() - panel->mapToScene(QPointF(0, 0)).y(), 420.0);
        // The ring is asked for only once the panel has risen to its full 420.
        test::focusFromKeyboard(target);
        const QImage image = test::grabSettledWindow(window);
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshotOfDataRow(image));
        // Confirms the ring belongs to the target before its frame is measured.
        QVERIFY(KeyboardFocus::rings(target));

        // Ring and sheet are compared in scene coordinates.
        const QRectF ring = test::ringFrame(window);
        const QRectF sheet = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        const auto describe = [](const QRectF &r) {
            return QStringLiteral("(%1, %2)-(%3, %4)").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
        };
        // The left, right and top edges must lie strictly inside the sheet; the bottom is not
        // checked.
        QVERIFY2(ring.left() > sheet.left() && ring.right() < sheet.right() && ring.top() > sheet.top(),
                 qPrintable(QStringLiteral("ring %1, sheet %2").arg(describe(ring), describe(sheet))));
        const double gap = KeyboardFocus::gap;
        const QRectF handle = indicator->mapRectToScene(QRectF(0, 0, indicator->width(), indicator->height()));
        // The drag indicator is grown by the gap on every side, so the ring must keep a full gap
        // from it, not just avoid overlap.
        QVERIFY2(!ring.intersects(handle.adjusted(-gap, -gap, gap, gap)),
                 qPrintable(QStringLiteral("ring %1, drag indicator %2").arg(describe(ring), describe(handle))));
        // The theme singleton comes from this engine, as registered under version 1.0, so its
        // sheet colour matches the theme the window draws with.
        auto *theme = engine.singletonInstance<Theme *>(qmlTypeId("QorView", 1, 0, "Theme"));
        QVERIFY(theme);
        // The clearance is measured against the sheet's background in the grabbed picture; half a
        // pixel below the gap is tolerated for rounding.
        const double clear = test::ringClearance(image, window, theme->sheetBackgroundColor());
        QVERIFY2(clear >= gap - 0.5, qPrintable(QString::number(clear)));
    }
};

// QTEST_MAIN builds the application and runs each slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestGuiMarkerPopUp)
#include "tst_gui_markerpopup.moc"
