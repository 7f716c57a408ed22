// The record-info panel drawn on screen over the device service and simulated recorders, all on
// the manual clock: a user's path through it (connect, fill in, start, stop, the idle power-off),
// the three alerts, and an EDA Vorn. With QORVIEW_SCREENSHOT_DIR set, each state is also saved as
// a picture (scripts/screenshots.sh).
#include "QmlWarnings.h"
#include "ScreenGrab.h"
#include "SimulatedServiceRig.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

// Links the statically built QML module in, so `import QorView` in the inline window resolves.
Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;
using namespace qv::test;

namespace {

// Fixed recorder identifiers; Screen picks one by model and both adds and connects to the recorder
// under it.
const QString kKaloId = QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417");
const QString kVornId = QStringLiteral("C41F0B7E-92A5-4E6D-B3F8-1A9D6E2C1205");

// The panel at sidebar width (the whole window on a phone) on a simulated recorder that is
// already connected.
struct Screen
{
    // Owns the simulated central, scheduler and service that rec and s point into; as the first
    // member it is destroyed last, after everything that uses it.
    SimulatedServiceRig rig;
    // Points at the recorder that addRecorder placed in the rig; tests use it to change battery
    // and memory and to count the commands it received.
    ble::sim::SimulatedRecorder *rec = nullptr;
    BluetoothService *s = nullptr;
    // Declared before root, so the QML objects are destroyed before the engine that created them.
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    // A non-owning cast of root; it stays null if creation failed, which every test checks first.
    QQuickWindow *window = nullptr;

    // `panelWidth` 0: the sidebar's own width on a tablet, the window's on a phone.
    Screen(ble::sim::RecorderModel model, bool phone, bool dark, double panelWidth = 0)
    {
        const QString id = model == ble::sim::RecorderModel::Kalo ? kKaloId : kVornId;
        const QString name = model == ble::sim::RecorderModel::Kalo ? QStringLiteral("V2-0417") : QStringLiteral("V7-1205");
        // The recorder is added before start; the half second on the manual clock runs before
        // connectToDevice, and the two seconds after it let the connection complete, so each test
        // begins on a connected recorder.
        rec = &rig.central.addRecorder(SimulatedServiceRig::recorder(id, name, model));
        s = &rig.start();
        rig.scheduler.advance(0.5);
        s->connectToDevice(id);
        rig.scheduler.advance(2.0);
        s->idleDisconnectWorkItem.cancel(); // the service's own, longer idle shutdown

        // The QorView module is served from qrc:/, so this path must be added before the component
        // loads.
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // On a phone the window is panelWidth wide (390 when it is 0) and the panel fills it; on a
        // tablet the window is 1180 and the panel is panelWidth or 340. For example, phone with
        // panelWidth 0 gives a 390 × 844 window.
        component.setData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import QorView
ApplicationWindow {
    id: window
    property bool phone
    property bool dark
    property real panelWidth
    required property BluetoothService service
    width: phone ? (panelWidth > 0 ? panelWidth : 390) : 1180
    height: phone ? 844 : 820
    visible: true
    color: Theme.groupedBackgroundColor
    Binding { target: Theme; property: "dark"; value: window.dark }
    RecordInfoView {
        width: window.phone ? parent.width : (window.panelWidth > 0 ? window.panelWidth : 340)
        height: parent.height
        service: window.service
        phoneLayout: window.phone
    }
}
)"),
                          QUrl(QStringLiteral("qrc:/recordinfo.qml")));
        // service is a required property of the inline window, so it must be given at creation;
        // createWithInitialProperties sets all four values before the object completes.
        root.reset(component.createWithInitialProperties({{QStringLiteral("phone"), phone},
                                                          {QStringLiteral("dark"), dark},
                                                          {QStringLiteral("panelWidth"), panelWidth},
                                                          {QStringLiteral("service"), QVariant::fromValue(s)}}));
        // On failure the QML errors are printed and window stays null.
        if (!root)
            qWarning() << component.errorString();
        window = qobject_cast<QQuickWindow *>(root.get());
    }
    ~Screen()
    {
        // The QML tree goes first, and the flush then runs objects queued for deferred deletion,
        // so none of them outlives the engine and rig destroyed after this body.
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Moves the manual clock on, then delivers the events its timers posted, so the QML reflects
    // the service's changes before the next check.
    void advance(double seconds)
    {
        rig.scheduler.advance(seconds);
        QCoreApplication::processEvents();
    }
    // Searches by objectName anywhere under the root and returns null when nothing matches; text()
    // dereferences the result, so its item must exist.
    QQuickItem *item(const char *name) const { return root->findChild<QQuickItem *>(QString::fromLatin1(name)); }
    QObject *object(const char *name) const { return root->findChild<QObject *>(QString::fromLatin1(name)); }
    QString text(const char *name) const { return item(name)->property("text").toString(); }
    // Clicks the centre of the named item in scene coordinates; the item must exist and be
    // visible, or the click could land on something else.
    void click(const char *name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, name);
        QVERIFY2(target->isVisible(), name);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }
    // Clicking focuses the field, and Ctrl+A selects its content so the typed keys replace it;
    // each character is sent through toLatin1, so the text must be Latin-1.
    void type(const char *field, const QString &text)
    {
        click(field);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier); // replace what the field holds
        for (const QChar c : text) // keyClicks takes a widget; a window gets one key at a time
            QTest::keyClick(window, c.toLatin1());
        QCoreApplication::processEvents();
    }
    void settle() { QVERIFY(test::settleWindow(window)); }
    // Settles the window first, then grabs it and saves the picture under a name prefixed with
    // recordinfo-.
    void shoot(const QString &name)
    {
        settle();
        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshot(image, QStringLiteral("recordinfo-") + name));
    }
    // Existence is checked before visibility is read, so an alert that was never created counts as
    // closed.
    bool alertOpen(const char *name) const { return object(name) && object(name)->property("visible").toBool(); }
};

// Builds the row tags and picture prefixes; phone true with dark false gives "phone-light".
QString look(bool phone, bool dark)
{
    return QString::fromLatin1(phone ? "phone-" : "tablet-") + QString::fromLatin1(dark ? "dark" : "light");
}

} // namespace

class TestGuiRecordInfo : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function, so any QML warning during a test fails that test.
    void init() { qv::test::failOnQmlWarnings(); }

    // Long IDs show their beginning once the focus leaves their field.
    void longIds_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                QTest::newRow(qPrintable(look(phone, dark))) << phone << dark;
    }
    void longIds()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        Screen sc(ble::sim::RecorderModel::Kalo, phone, dark);
        QVERIFY(sc.window);
        QVERIFY(QTest::qWaitForWindowExposed(sc.window));
        // 5.1 s is the point at which kaloSession sees the connection line hidden.
        sc.advance(5.1);
        const QString participant = QStringLiteral("BEGIN-participant-0123456789-0123456789-END");
        const QString study = QStringLiteral("BEGIN-study-0123456789-0123456789-0123456789-END");
        sc.type("participantField", participant);
        sc.type("studyField", study);
        // Clicking the distance field takes focus from the study field, so both long IDs are
        // checked with focus gone.
        sc.type("distanceField", QStringLiteral("80"));
        QCOMPARE(sc.s->PP_ID(), std::optional<QString>(participant));
        QCOMPARE(sc.s->Study_ID(), std::optional<QString>(study));
        for (const char *name : {"participantField", "studyField"}) {
            QQuickItem *field = sc.item(name);
            QVERIFY(field && !field->hasActiveFocus());
            // With focus gone the cursor is back at 0, and character 0's rectangle starting at x ≥
            // 0 shows the text is scrolled to its beginning, not its end.
            QCOMPARE(field->property("cursorPosition").toInt(), 0);
            QRectF first;
            QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, first), Q_ARG(int, 0));
            QVERIFY2(first.x() >= 0, name);
        }
        sc.shoot(look(phone, dark) + QStringLiteral("-long-ids"));
    }

    void kaloSession_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                QTest::newRow(qPrintable(look(phone, dark))) << phone << dark;
    }
    void kaloSession()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        Screen sc(ble::sim::RecorderModel::Kalo, phone, dark);
        QVERIFY(sc.window);
        QVERIFY(QTest::qWaitForWindowExposed(sc.window));

        QCOMPARE(sc.text("deviceName"), QStringLiteral("V2-0417"));
        QCOMPARE(sc.item("deviceName")->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(sc.text("profileBadgeText"), QStringLiteral("Kalo"));
        QCOMPARE(sc.text("connectionLine"), QStringLiteral("Connected to a Kalo device..."));
        QVERIFY(sc.item("connectionLine")->isVisible());
        sc.shoot(look(phone, dark) + QStringLiteral("-connected"));
        sc.advance(5.1);
        QTRY_VERIFY(!sc.item("connectionLine")->isVisible()); // after its 0.3 s fade

        sc.type("participantField", QStringLiteral("P-17"));
        sc.type("sessionField", QStringLiteral("4x2"));
        sc.type("distanceField", QStringLiteral("80"));
        sc.type("studyField", QStringLiteral("S-2")); // a Kalo takes a study ID
        QCOMPARE(sc.s->SessionNr(), std::optional<QString>(QStringLiteral("1"))); // a new study starts again
        // The session is typed again because the new study reset it; the field keeps only the
        // digits, so "4x2" becomes 42.
        sc.type("sessionField", QStringLiteral("4x2"));
        QCOMPARE(sc.s->PP_ID(), std::optional<QString>(QStringLiteral("P-17")));
        QCOMPARE(sc.s->SessionNr(), std::optional<QString>(QStringLiteral("42")));
        QCOMPARE(sc.text("sessionField"), QStringLiteral("42"));
        sc.shoot(look(phone, dark) + QStringLiteral("-idle"));

        QCOMPARE(sc.text("startStopLabel"), QStringLiteral("Start recording"));
        // All four fields are filled, so the click goes straight to starting with no
        // missing-fields alert.
        sc.click("startStopButton");
        QVERIFY(!sc.alertOpen("missingFieldsAlert"));
        QCOMPARE(sc.text("startStopLabel"), QStringLiteral("Starting the recording..."));
        // 3.5 s on the manual clock is enough for the simulated start to finish.
        sc.advance(3.5);
        QVERIFY(sc.s->recording());
        QCOMPARE(sc.text("startStopLabel"), QStringLiteral("Stop recording"));
        QVERIFY(sc.item("recordingActiveIcon"));
        // While recording, the fields' container is dimmed to 0.55 and disabled and the power-off
        // button is hidden; the live-data button shows only on a tablet.
        QCOMPARE(sc.item("recordingInfoFields")->parentItem()->opacity(), 0.55);
        QVERIFY(!sc.item("recordingInfoFields")->parentItem()->isEnabled());
        QVERIFY(!sc.item("switchOffButton")->isVisible());
        QCOMPARE(sc.item("showLiveDataButton")->isVisible(), !phone);
        sc.shoot(look(phone, dark) + QStringLiteral("-recording"));

        sc.click("startStopButton");
        sc.advance(1.0);
        QVERIFY(!sc.s->recording());
        // Stopping moves the session number on by one, from 42 to 43, ready for the next
        // recording.
        QCOMPARE(sc.s->SessionNr(), std::optional<QString>(QStringLiteral("43")));
        QCOMPARE(sc.text("sessionField"), QStringLiteral("43"));
        QVERIFY(sc.item("recordingInfoFields")->parentItem()->isEnabled());

        // Counts the Q commands so far. After the stop and one second, none may come in the next
        // 299 s, and exactly one must come in the 1.5 s after that; this is the idle power-off
        // window.
        const int before = int(sc.rec->commands().count(QStringLiteral("Q")));
        sc.advance(299);
        QCOMPARE(int(sc.rec->commands().count(QStringLiteral("Q"))), before);
        sc.advance(1.5);
        QCOMPARE(int(sc.rec->commands().count(QStringLiteral("Q"))), before + 1);
    }

    void alerts_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                QTest::newRow(qPrintable(look(phone, dark))) << phone << dark;
    }
    void alerts()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        Screen sc(ble::sim::RecorderModel::Kalo, phone, dark);
        QVERIFY(sc.window);
        QVERIFY(QTest::qWaitForWindowExposed(sc.window));

        // Nothing filled in, no previous recording.
        sc.click("startStopButton");
        // With nothing filled in, only the missing-fields alert opens; rejecting it must leave the
        // service not starting.
        QVERIFY(sc.alertOpen("missingFieldsAlert"));
        QVERIFY(!sc.alertOpen("lowBatteryAlert"));
        QCOMPARE(sc.object("missingFieldsAlert")->property("title").toString(), QStringLiteral("Missing Required Fields"));
        QVERIFY(sc.object("missingFieldsAlert")->property("message").toString().startsWith(QStringLiteral("Please fill in")));
        sc.shoot(look(phone, dark) + QStringLiteral("-missing-fields"));
        QMetaObject::invokeMethod(sc.object("missingFieldsAlert"), "reject");
        QCoreApplication::processEvents();
        QVERIFY(!sc.alertOpen("missingFieldsAlert"));
        QVERIFY(!sc.s->isStartingRecording());

        // 10% battery and 105 of 1000 memory units; the storage label shows 11%, so 10.5 is
        // rounded up.
        sc.rec->setBatteryPercent(10);
        sc.rec->setMemory(105, 1000);
        sc.advance(1); // also lets the recording metadata read at appearance settle
        // Setting the fields on the service fills the form without typing, so the next click
        // passes the missing-fields check.
        sc.s->setPP_ID(QStringLiteral("P1"));
        sc.s->setSessionNr(QStringLiteral("1"));
        sc.s->setElectrodeDistance(QStringLiteral("80"));
        sc.s->setStudy_ID(QStringLiteral("S1"));
        QCOMPARE(sc.text("batteryLabel"), QStringLiteral("10%"));
        QCOMPARE(sc.text("storageLabel"), QStringLiteral("11%"));
        // Battery and storage are both low here, yet only the battery alert opens, so battery is
        // checked first.
        sc.click("startStopButton");
        QVERIFY(sc.alertOpen("lowBatteryAlert"));
        QVERIFY(!sc.alertOpen("lowStorageAlert"));
        sc.shoot(look(phone, dark) + QStringLiteral("-low-battery"));
        QMetaObject::invokeMethod(sc.object("lowBatteryAlert"), "reject");
        QCoreApplication::processEvents();

        // With the battery back at 80%, storage is the only low value left.
        sc.rec->setBatteryPercent(80);
        sc.advance(1);
        sc.click("startStopButton");
        QVERIFY(sc.alertOpen("lowStorageAlert"));
        sc.shoot(look(phone, dark) + QStringLiteral("-low-storage"));
        // Accepting the storage alert goes ahead with the start despite low storage.
        QMetaObject::invokeMethod(sc.object("lowStorageAlert"), "accept");
        QCoreApplication::processEvents();
        QVERIFY(!sc.alertOpen("lowStorageAlert"));
        QVERIFY(sc.s->isStartingRecording());
    }

    void edaVorn_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::newRow("tablet-dark") << false << true;
        QTest::newRow("phone-light") << true << false;
    }
    void edaVorn()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        Screen sc(ble::sim::RecorderModel::EdaVorn, phone, dark);
        QVERIFY(sc.window);
        QVERIFY(QTest::qWaitForWindowExposed(sc.window));
        QCOMPARE(sc.text("profileBadgeText"), QStringLiteral("EDA Vorn"));
        // This recorder reports no storage level, so the label shows N/A.
        QCOMPARE(sc.text("storageLabel"), QStringLiteral("N/A (EDA)"));
        QVERIFY(sc.item("metadataStatusField")->isVisible());
        sc.advance(3.5);
        sc.shoot(look(phone, dark) + QStringLiteral("-eda"));

        // No missing-fields alert opens for this recorder, though nothing was typed in this test.
        sc.click("startStopButton");
        QVERIFY(!sc.alertOpen("missingFieldsAlert"));
        sc.advance(3.5);
        QVERIFY(sc.s->recording());
        sc.click("startStopButton");
        sc.advance(1.0);
        QVERIFY(!sc.s->recording());
        // Counts s commands; exactly one more must arrive within 300.5 s after the stop.
        const int before = int(sc.rec->commands().count(QStringLiteral("s")));
        sc.advance(300.5);
        QCOMPARE(int(sc.rec->commands().count(QStringLiteral("s"))), before + 1);
    }

    // The start/stop button keeps one height through its four labels, each on one line and whole,
    // at every width the sidebar takes: its own (340), the widest single column (the whole window
    // just short of two columns) and a phone from the smallest window up.
    void startStopLabel_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("dark");
        // 340 + 320 − 1 = 659 px.
        const double widestColumn = 340 + 320 - 1;
        QTest::newRow("tablet-sidebar-light") << false << 340.0 << false;
        QTest::newRow("tablet-sidebar-dark") << false << 340.0 << true;
        QTest::newRow("tablet-single-column-light") << false << widestColumn << false;
        QTest::newRow("phone-smallest-dark") << true << 360.0 << true;
        QTest::newRow("phone-light") << true << 390.0 << false;
        QTest::newRow("phone-default-dark") << true << 430.0 << true;
    }
    void startStopLabel()
    {
        QFETCH(bool, phone);
        QFETCH(double, width);
        QFETCH(bool, dark);
        // The width becomes the window's width on a phone and the panel's width on a tablet.
        Screen sc(ble::sim::RecorderModel::EdaVorn, phone, dark, width);
        QVERIFY(sc.window);
        QVERIFY(QTest::qWaitForWindowExposed(sc.window));
        sc.advance(3.5);
        QQuickItem *button = sc.item("startStopButton");
        QVERIFY(button);
        // The data tag goes into each picture's name, so pictures from different rows never
        // overwrite one another.
        const QString tag = QStringLiteral("start-stop-") + QString::fromLatin1(QTest::currentDataTag());
        // The first checked state's height becomes the reference that every later state must
        // match.
        double height = -1;
        auto check = [&](const QString &label, const char *state) {
            sc.settle();
            QCOMPARE(sc.text("startStopLabel"), label);
            QQuickItem *text = test::findItem(button, QStringLiteral("buttonLabelText"));
            QVERIFY(text);
            QCOMPARE(text->property("text").toString(), label);
            QCOMPARE(text->property("lineCount").toInt(), 1);
            QVERIFY2(!text->property("truncated").toBool(), state);
            // The whole line inside the button, clear of its padding.
            const QRectF box = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            // contentWidth is the width the text actually takes, so this box is the drawn line,
            // not the whole label item.
            const QRectF line = text->mapRectToScene(QRectF(0, 0, text->property("contentWidth").toDouble(), text->height()));
            // 12 px of padding on each side, with half a pixel of slack for rounding; a 340 px
            // button at x 0 must keep the line between 11.5 and 328.5.
            QVERIFY2(line.left() >= box.left() + 12 - 0.5 && line.right() <= box.right() - 12 + 0.5, state);
            if (height < 0)
                height = button->height();
            // qFuzzyCompare lets tiny floating-point differences pass while any real change of
            // height fails, and the message gives both heights.
            QVERIFY2(qFuzzyCompare(button->height(), height),
                     qPrintable(QStringLiteral("%1: %2, not %3").arg(QLatin1String(state)).arg(button->height()).arg(height)));
            sc.shoot(tag + QLatin1Char('-') + QLatin1String(state));
        };
        check(QStringLiteral("Start recording"), "idle");
        // The starting label is checked right after the click, before the clock moves, while the
        // start is still under way.
        sc.click("startStopButton");
        check(QStringLiteral("Starting the recording..."), "starting");
        sc.advance(3.5);
        QVERIFY(sc.s->recording());
        check(QStringLiteral("Stop recording"), "recording");
        sc.click("startStopButton");
        // Stopping is confirmed before the clock advances, so the stopping label is still showing
        // for the check.
        QVERIFY(sc.s->isStoppingRecording());
        check(QStringLiteral("Stopping the recording..."), "stopping");
        sc.advance(1.0);
        QVERIFY(!sc.s->recording());
        check(QStringLiteral("Start recording"), "idle-again");
    }
};

// QTEST_MAIN creates a GUI application, which the windows, mouse and key events and grabs need.
QTEST_MAIN(TestGuiRecordInfo)
#include "tst_gui_recordinfo.moc"
