// Where the keyboard's focus lands when its control comes back, when the layer or page it opened
// closes, and when content around it moves: in the whole app, with the ring checked in the
// picture. The hidden sidebar of a participant's recording stays in reach of the keyboard.
#include "FocusRingCheck.h"
#include "FocusSuccessor.h"
#include "KeyboardFocus.h"
#include "KeyboardSteps.h"
#include "Marker.h"
#include "MarkerStore.h"
#include "PreferenceKeys.h"
#include "QmlWarnings.h"
#include "ScreenGrab.h"
#include "Theme.h"
#include "WholeApp.h"

#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

namespace {

using test::WholeApp;
using test::describeItem;
using test::settleAnimations;
using test::showAndDrive;
using test::shownPart;

// A reply long enough to push whatever lies below it out of the settings card.
QString longReply()
{
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral("line %1 of the recorder's reply").arg(i);
    return lines.join(QLatin1Char('\n'));
}

// Time passes as the app's own clock runs: in small steps, the window's events handled between
// them (a check of the focus that is queued sees each change on its own, as the recorders' answers
// come one by one).
void run(WholeApp &app, double seconds)
{
    const int steps = qRound(seconds / 0.01);
    for (int i = 0; i < steps; ++i) {
        app.advance(0.01);
        QCoreApplication::processEvents();
    }
}

// Works the keyboard for a row, each key settling before the next: `tab` (one press), `tab
// <objectName>` (Tab until that control has the focus), `backtab <objectName>` (Shift+Tab
// until it has), `return`, `escape`, `type <text>`; and
// what happens meanwhile: `advance <seconds>` (in one step), `run <seconds>` (in 10 ms steps),
// `reply` (a long answer to the manual command).
void pressKeys(WholeApp &app, const QString &key)
{
    QQuickWindow *window = app.window;
    if (key.startsWith(QLatin1String("backtab "))) {
        const QString name = key.section(QLatin1Char(' '), 1);
        QQuickItem *item = window->activeFocusItem();
        for (int i = 0; i < 150 && !(item && item->objectName() == name); ++i) {
            QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
            item = window->activeFocusItem();
        }
        QVERIFY2(item && item->objectName() == name, qPrintable(key));
    } else if (test::isKeyStep(key)) {
        test::pressKeyStep(window, key);
        if (QTest::currentTestFailed())
            return;
        // What the key queued runs before any time passes, as in the app's own event loop (the
        // recorder's answer to it comes later).
        QCoreApplication::processEvents();
    } else if (key.startsWith(QLatin1String("advance "))) {
        app.advance(key.section(QLatin1Char(' '), 1).toDouble());
    } else if (key.startsWith(QLatin1String("run "))) {
        run(app, key.section(QLatin1Char(' '), 1).toDouble());
    } else if (key == QLatin1String("reply")) {
        app.entry->deviceService().setCommandResult(longReply());
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown key ") + key));
    }
    run(app, 0.5);
    QVERIFY(settleAnimations(window));
}

} // namespace

class TestGuiKeyboardReturn : public QObject
{
    Q_OBJECT
private slots:
    // The pictures are drawn by Mesa, whose shader cache would follow each app's cache folder.
    void initTestCase() { qputenv("MESA_SHADER_CACHE_DISABLE", "true"); }
    void init() { qv::test::failOnQmlWarnings(); }

    // A row opens its screen (steps as in the keyboard walk; `participant` signs in as one), then
    // works the keyboard (`keys`). The focus must then be on `focused`, whole in view, with the
    // ring drawn round it, and the next Tab goes on to `next`.
    void focusLands_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("participant");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("next");

        const QString connect = QStringLiteral("connect V2-0417");
        const QString record = QStringLiteral("record");
        auto click = [](const char *name) { return QStringLiteral("click ") + QLatin1String(name); };
        auto tabTo = [](const char *name) { return QStringLiteral("tab ") + QLatin1String(name); };
        const QString enter = QStringLiteral("return");
        const QString escape = QStringLiteral("escape");
        // The recorder confirms a start or a stop.
        const QString confirmed = QStringLiteral("advance 4");
        auto row = [](const char *name, bool phone, bool participant, const QStringList &steps, const QStringList &keys,
                      const char *focused, const char *next) {
            QTest::newRow(name) << phone << participant << steps << keys << QString::fromLatin1(focused)
                                << QString::fromLatin1(next);
        };

        // A participant's sidebar hidden during a recording: no button shows for the pointer (the
        // edge swipe brings it back), the keyboard reaches the same button as a Tab stop.
        row("participant recording, Hide sidebar", false, true, {connect, record}, {tabTo("hideSidebarButton"), enter},
            "reopenFace", "detail-tab-manual");
        row("participant recording, Tab to Show sidebar", false, true, {connect, record, click("hideSidebarButton")},
            {tabTo("reopenFace"), enter}, "hideSidebarButton", "timerButton");

        // The start/stop button keeps the focus while the recorder answers, and goes on as the
        // other action. (The EDA recorder asks for no participant fields before it starts.)
        row("participant, Start recording comes back as Stop recording", false, true,
            {QStringLiteral("connect V7-1205")}, {tabTo("startStopButton"), enter, confirmed}, "startStopButton",
            "disconnectButton");
        row("participant, Stop recording comes back as Start recording", false, true, {connect, record},
            {tabTo("startStopButton"), enter, confirmed}, "startStopButton", "switchOffButton");
        row("leader, Stop recording comes back as Start recording", false, false,
            {connect, record, click("liveCloseButton")}, {tabTo("startStopButton"), enter, confirmed}, "startStopButton",
            "switchOffButton");

        // A layer or page that closes: the control that opened it, also when it was made afresh.
        row("marker edit sheet, Save", false, false, {connect, click("editMarkersButton"), click("editButton")},
            {tabTo("rowButton"), enter, tabTo("nameField"), QStringLiteral("type x"), tabTo("saveButton"), enter},
            "rowButton", "deleteButton");
        row("marker edit sheet, Escape", false, false, {connect, click("editMarkersButton"), click("editButton")},
            {tabTo("rowButton"), enter, escape}, "rowButton", "deleteButton");
        row("sign-in participant step, Back", false, false, {QStringLiteral("signed-out")},
            {tabTo("participantCard"), enter, tabTo("backButton"), enter}, "participantCard", "leaderCard");
        row("sign-in participant step, Escape", false, false, {QStringLiteral("signed-out")},
            {tabTo("participantCard"), enter, escape}, "participantCard", "leaderCard");
        row("phone device list reader 360 x 560, Back", true, false, {QStringLiteral("size 360 560")},
            {tabTo("bookButton"), enter, tabTo("backButton"), enter}, "bookButton", "deviceRow");
        row("phone device list reader 360 x 560, Escape", true, false, {QStringLiteral("size 360 560")},
            {tabTo("bookButton"), enter, escape}, "bookButton", "deviceRow");
        row("phone device list reader 430 x 900, Escape", true, false, {QStringLiteral("size 430 900")},
            {tabTo("bookButton"), enter, escape}, "bookButton", "deviceRow");
        // The live pane closed: the button that brings it back.
        row("live pane, close", false, false, {connect, record}, {tabTo("liveCloseButton"), enter},
            "showLiveDataButton", "disconnectButton");

        // A screen that replaces the one the focus was on: its first control.
        // (Edit Markers had the focus before: the recording screen has one too.)
        row("device row, Return connects", false, false, {},
            {tabTo("editMarkersButton"), QStringLiteral("backtab deviceRow"), enter, QStringLiteral("advance 4")},
            "hideSidebarButton", "timerButton");
        // (The phone's live-data button works only once data comes.)
        row("phone device row, Return connects", true, false, {},
            {tabTo("editMarkersButton"), QStringLiteral("backtab deviceRow"), enter, QStringLiteral("advance 4")},
            "bookButton", "timerButton");
        row("Disconnect", false, false, {connect}, {tabTo("disconnectButton"), enter, QStringLiteral("advance 2")},
            "deviceRow", "deviceRow");
        row("phone Disconnect", true, false, {connect}, {tabTo("disconnectButton"), enter, QStringLiteral("advance 2")},
            "deviceRow", "deviceRow");
        // Connected longer than the list keeps a recorder it no longer hears: the list comes
        // back empty and shows the recorder once the scan finds it again, with the clock running
        // in small steps (the list's held strength refresh once looped there for ever).
        row("Disconnect after a while", false, false, {QStringLiteral("alone V2-0417"), connect, QStringLiteral("advance 15")},
            {tabTo("disconnectButton"), enter, QStringLiteral("run 3")}, "deviceRow", "showAllSwitch");
        // Longer still, every recorder in range: the list is empty as it shows, and the first
        // recorder the scan finds takes the focus (not the sidebar button made with the screen).
        row("Disconnect after 25 s", false, false, {connect},
            {QStringLiteral("run 25"), tabTo("disconnectButton"), enter, QStringLiteral("run 3")}, "deviceRow", "showAllSwitch");
        row("phone Disconnect after 25 s", true, false, {connect},
            {QStringLiteral("run 25"), tabTo("disconnectButton"), enter, QStringLiteral("run 3")}, "deviceRow", "showAllSwitch");

        // The timed measurement's step that comes: its default control, never the close button
        // that would throw the run away (the cover opened on it, and nothing else was left while
        // the run went on).
        const QStringList timerRun{tabTo("timerButton"), enter, tabTo("timerActionButton"), enter,
                                   QStringLiteral("advance 124")};
        row("timer, ready after Start", false, false, {connect}, timerRun, "timerActionButton", "timerCloseButton");
        row("timer, questions after Start on the ready screen", false, false, {connect}, timerRun + QStringList{enter},
            "answerSlider", "");

        // Content above the focused control grows: it stays in view.
        row("settings, long reply above Send command", false, false, {connect, click("settingsButton")},
            {tabTo("sendCommandButton"), QStringLiteral("reply")}, "sendCommandButton", "");
    }

    void focusLands()
    {
        QFETCH(bool, phone);
        QFETCH(bool, participant);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, keys);
        QFETCH(QString, focused);
        QFETCH(QString, next);

        WholeApp app(phone, !steps.contains(QStringLiteral("signed-out")));
        if (participant)
            app.entry->preferences().set(prefkeys::userRole, QStringLiteral("participant"));
        showAndDrive(app, steps);
        if (QTest::currentTestFailed())
            return;
        QQuickWindow *window = app.window;
        KeyboardFocus::instance().setKeyboardDriven(true);
        // A device row taking the focus from a screen that went is the list's first when it takes
        // it (recorders found after it may sort above it).
        QQuickItem *rowLandedOn = nullptr;
        bool landedOnFirst = false;
        // Goes before the two above, and so does the connection: the app's teardown moves the
        // focus too.
        QObject watch;
        QObject::connect(window, &QQuickWindow::activeFocusItemChanged, &watch, [&] {
            QQuickItem *item = window->activeFocusItem();
            if (!item || item->objectName() != QLatin1String("deviceRow") || rowLandedOn)
                return;
            rowLandedOn = item;
            QQuickItem *first = nullptr;
            if (QQuickItem *rows = test::findVisible(window->contentItem(), QStringLiteral("deviceRows")))
                QMetaObject::invokeMethod(rows, "itemAt", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0));
            landedOnFirst = item == first;
        });
        for (const QString &key : keys) {
            pressKeys(app, key);
            if (QTest::currentTestFailed())
                return;
        }

        // The focus leaves a control that slides away once it has gone (the sidebar's button at
        // the end of the sidebar's slide): a fast machine may settle the frames before that.
        const auto focusedName = [window] {
            QQuickItem *item = window->activeFocusItem();
            return item ? item->objectName() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(focusedName(), focused, 10000);
        QQuickItem *item = window->activeFocusItem();
        QVERIFY2(KeyboardFocus::takesRing(item) && item->isVisible() && item->isEnabled(),
                 qPrintable(QStringLiteral("the focus is on ") + describeItem(item)));
        if (focused == QLatin1String("deviceRow")) {
            QCOMPARE(item, rowLandedOn);
            QVERIFY2(landedOnFirst, "the focus came to a device row that was not the list's first");
        }
        QVERIFY2(KeyboardFocus::rings(item), qPrintable(describeItem(item)));
        const QRectF whole = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        QCOMPARE(shownPart(item), whole);
        auto *theme = app.engine->singletonInstance<Theme *>(qmlTypeId("QorView", 1, 0, "Theme"));
        QVERIFY(theme);
        const QImage image = test::grabSettledWindow(window, 2);
        QVERIFY2(test::ringShare(image, whole, window->effectiveDevicePixelRatio(), theme->focusRingColor()) > 0.5,
                 qPrintable(describeItem(item)));

        if (next.isEmpty())
            return;
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *after = window->activeFocusItem();
        QVERIFY2(KeyboardFocus::takesRing(after), qPrintable(describeItem(after)));
        QCOMPARE(after->objectName(), next);
    }

    // The start/stop button keeps the focus while the recorder confirms its start or stop, and
    // a second key on it half a second later does nothing, as a press does: it reaches no
    // neighbour (the switch off, the gear), and the start or stop goes on.
    void busyStartStopKeepsKeys_data()
    {
        QTest::addColumn<bool>("participant");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("startsRecording");
        // The EDA recorder asks for no participant fields before it starts.
        const QStringList idle{QStringLiteral("connect V7-1205")};
        const QStringList recording{QStringLiteral("connect V7-1205"), QStringLiteral("record")};
        const QStringList leaderRecording{QStringLiteral("connect V7-1205"), QStringLiteral("record"),
                                          QStringLiteral("click liveCloseButton")};
        QTest::newRow("participant starting, Return again") << true << idle << QStringLiteral("return") << true;
        QTest::newRow("participant starting, Space again") << true << idle << QStringLiteral("space") << true;
        QTest::newRow("leader starting, Return again") << false << idle << QStringLiteral("return") << true;
        QTest::newRow("participant stopping, Return again") << true << recording << QStringLiteral("return") << false;
        QTest::newRow("leader stopping, Return again") << false << leaderRecording << QStringLiteral("return") << false;
        QTest::newRow("leader stopping, Space again") << false << leaderRecording << QStringLiteral("space") << false;
    }
    void busyStartStopKeepsKeys()
    {
        QFETCH(bool, participant);
        QFETCH(QStringList, steps);
        QFETCH(QString, key);
        QFETCH(bool, startsRecording);

        WholeApp app(false, true);
        if (participant)
            app.entry->preferences().set(prefkeys::userRole, QStringLiteral("participant"));
        showAndDrive(app, steps);
        if (QTest::currentTestFailed())
            return;
        QQuickWindow *window = app.window;
        BluetoothService &service = app.entry->deviceService();
        // A recorder that takes its time to confirm.
        ble::sim::SimulatedRecorder *recorder = app.recorder(QStringLiteral("V7-1205"));
        QVERIFY(recorder);
        recorder->setStartDelay(2.0);
        recorder->setStopDelay(2.0);
        KeyboardFocus::instance().setKeyboardDriven(true);
        auto focusStays = [&](const char *when) {
            QQuickItem *item = window->activeFocusItem();
            QVERIFY2(item && item->objectName() == QLatin1String("startStopButton"),
                     qPrintable(QLatin1String(when) + QStringLiteral(": the focus is on ") + describeItem(item)));
            QVERIFY2(KeyboardFocus::rings(item), when);
            QVERIFY2(!focussuccessor::topLayer(window), when);
        };
        auto busy = [&] { return startsRecording ? service.isStartingRecording() : service.isStoppingRecording(); };

        for (const QString &step : {QStringLiteral("tab startStopButton"), key}) {
            pressKeys(app, step);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(busy());
        focusStays("busy");
        if (QTest::currentTestFailed())
            return;
        pressKeys(app, key);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(busy());
        focusStays("a second key while busy");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(service.peripheralStatus(), ConnectionStatus::connected);

        pressKeys(app, QStringLiteral("advance 6"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!busy());
        QCOMPARE(service.recording(), startsRecording);
        QCOMPARE(service.peripheralStatus(), ConnectionStatus::connected);
        // A leader's live pane opens with the recording and takes the keys; else the button keeps them.
        if (participant || !startsRecording)
            focusStays("confirmed");
    }

    // The questionnaire by keyboard: "Next", reached by Tab or by Shift+Tab and pressed with
    // Return, opens the next question with the focus on its slider, and the arrows move the
    // slider (three Rights: three steps) until the user moves the focus.
    void questionnaireArrows_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QString>("key");
        QTest::newRow("Next by Tab, Return") << false << QStringLiteral("return");
        QTest::newRow("Next by Shift+Tab, Return") << true << QStringLiteral("return");
        QTest::newRow("Next by Shift+Tab, Space") << true << QStringLiteral("space");
    }
    void questionnaireArrows()
    {
        QFETCH(bool, backwards);
        QFETCH(QString, key);

        WholeApp app(false, true);
        showAndDrive(app, {QStringLiteral("connect V2-0417"), QStringLiteral("click timerButton"),
                           QStringLiteral("click skipButton")});
        if (QTest::currentTestFailed())
            return;
        QQuickWindow *window = app.window;
        QQuickItem *timer = test::findVisible(window->contentItem(), QStringLiteral("timerView"));
        QVERIFY(timer);
        QObject *measurement = timer->property("measurement").value<QObject *>();
        QVERIFY(measurement);
        QObject *questionnaire = measurement->property("questionnaire").value<QObject *>();
        QVERIFY(questionnaire);
        KeyboardFocus::instance().setKeyboardDriven(true);

        pressKeys(app, QStringLiteral("tab answerSlider"));
        if (QTest::currentTestFailed())
            return;
        for (int question = 1; question <= 4; ++question) {
            const QString at = QStringLiteral("question %1").arg(question);
            // Three steps up; the focus stays on the slider.
            const double before = questionnaire->property("answerValue").toDouble();
            for (int i = 0; i < 3; ++i) {
                pressKeys(app, QStringLiteral("right"));
                if (QTest::currentTestFailed())
                    return;
                QQuickItem *item = window->activeFocusItem();
                QVERIFY2(item && item->objectName() == QLatin1String("answerSlider"),
                         qPrintable(at + QStringLiteral(", Right %1: the focus is on ").arg(i + 1) + describeItem(item)));
            }
            QCOMPARE(questionnaire->property("answerValue").toDouble(), before + 3);
            QVERIFY(KeyboardFocus::rings(window->activeFocusItem()));

            // On to "Next", the way the row says, and Return (Space) on it.
            QQuickItem *item = window->activeFocusItem();
            for (int i = 0; i < 20 && !(item && item->objectName() == QLatin1String("timerActionButton")); ++i) {
                QTest::keyClick(window, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
                item = window->activeFocusItem();
            }
            QVERIFY2(item && item->objectName() == QLatin1String("timerActionButton"), qPrintable(at));
            QCOMPARE(item->property("text").toString(), QStringLiteral("Next"));
            const int index = questionnaire->property("currentIndex").toInt();
            pressKeys(app, key);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(questionnaire->property("currentIndex").toInt(), index + 1);
            item = window->activeFocusItem();
            QVERIFY2(item && item->objectName() == QLatin1String("answerSlider"),
                     qPrintable(at + QStringLiteral(", after Next: the focus is on ") + describeItem(item)));
            QVERIFY2(KeyboardFocus::rings(item), qPrintable(at));
        }
    }

    // In the EDA layout edit, Alt+Up and Alt+Down on a card's handle move that card, one row a
    // press, and the focus stays on its handle, whether the keys come while the cards still slide
    // (0.15 s apart) or after (1.2 s); every move is stored. The order starts with Conductance,
    // the card moved up, at the bottom.
    void edaCardMovesByKey_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("up");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<QString>("order");
        const QString topmost = QStringLiteral("conductance,scl,qualityFreq,lockinStability");
        const QString lowest = QStringLiteral("qualityFreq,lockinStability,conductance,scl");
        QTest::newRow("Conductance, Alt+Up 1.2 s apart") << "conductance" << true << 1.2 << topmost;
        QTest::newRow("Conductance, Alt+Up 0.15 s apart") << "conductance" << true << 0.15 << topmost;
        QTest::newRow("SCL, Alt+Down 1.2 s apart") << "scl" << false << 1.2 << lowest;
        QTest::newRow("SCL, Alt+Down 0.15 s apart") << "scl" << false << 0.15 << lowest;
    }
    void edaCardMovesByKey()
    {
        QFETCH(QString, card);
        QFETCH(bool, up);
        QFETCH(double, spacing);
        QFETCH(QString, order);

        WholeApp app(false, true);
        // Conductance moved to the bottom before.
        app.entry->preferences().set(prefkeys::edaLayoutOrder, u"advanced",
                                     QStringLiteral("scl,qualityFreq,lockinStability,conductance"));
        showAndDrive(app, {QStringLiteral("connect V7-1205"), QStringLiteral("record"), QStringLiteral("processed"),
                           QStringLiteral("size 1180 820"), QStringLiteral("click eda-layout-edit-toggle")});
        if (QTest::currentTestFailed())
            return;
        QQuickWindow *window = app.window;
        KeyboardFocus::instance().setKeyboardDriven(true);
        const QString cardName = QStringLiteral("eda-card-") + card;
        // The card (and its row) that holds an item, for the failure messages.
        auto cardOf = [](QQuickItem *item) {
            for (; item; item = item->parentItem()) {
                if (item->objectName().startsWith(QLatin1String("eda-card-")))
                    return item->objectName() + QStringLiteral(" row ") + item->property("row").toString()
                           + (item->isVisible() ? QString() : QStringLiteral(" (hidden)"));
            }
            return QStringLiteral("no card");
        };
        auto onHandle = [&] {
            QQuickItem *item = window->activeFocusItem();
            QQuickItem *cardItem = test::findVisible(window->contentItem(), cardName);
            return item && cardItem && item->objectName() == QLatin1String("dragHandle")
                   && focussuccessor::isInside(item, cardItem);
        };
        for (int i = 0; i < 150 && !onHandle(); ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY2(onHandle(), qPrintable(describeItem(window->activeFocusItem())));
        pressKeys(app, QStringLiteral("advance 0"));

        for (int press = 1; press <= 3; ++press) {
            QTest::keyClick(window, up ? Qt::Key_Up : Qt::Key_Down, Qt::AltModifier);
            app.advance(spacing);
            if (spacing < 0.5)
                QVERIFY(test::settleWindow(window, 1));
            else
                QVERIFY(settleAnimations(window));
            QVERIFY2(onHandle(), qPrintable(QStringLiteral("press %1: the focus is on ").arg(press)
                                            + describeItem(window->activeFocusItem()) + QStringLiteral(" in ")
                                            + cardOf(window->activeFocusItem())));
        }
        QVERIFY(settleAnimations(window));
        QCOMPARE(app.entry->preferences().get(prefkeys::edaLayoutOrder, u"advanced"), order);
        QVERIFY(onHandle());
        QVERIFY(KeyboardFocus::rings(window->activeFocusItem()));
    }

    // A marker row deleted by Return on its red minus: the minus of the row that takes its place
    // takes the focus (the row before, when it was the last), not the header's "+".
    void deletedMarkerRowHandsOn_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("first row") << 0;
        QTest::newRow("second row") << 1;
        QTest::newRow("last row") << -1;
    }
    void deletedMarkerRowHandsOn()
    {
        QFETCH(int, row);

        WholeApp app(false, true);
        showAndDrive(app, {QStringLiteral("connect V2-0417"), QStringLiteral("click editMarkersButton"),
                           QStringLiteral("click editButton")});
        if (QTest::currentTestFailed())
            return;
        QQuickWindow *window = app.window;
        // Beside the built-in ones, so that a row lies between the first and the last.
        QVERIFY(app.entry->markerStore().add(makeMarker(QStringLiteral("Tea"), QStringLiteral("T"),
                                                        QStringLiteral("#2a7ab0"), false, true)));
        QVERIFY(settleAnimations(window));
        KeyboardFocus::instance().setKeyboardDriven(true);
        QQuickItem *rows = test::findVisible(window->contentItem(), QStringLiteral("markerRows"));
        QVERIFY(rows);
        auto minusOf = [&](int index) {
            QQuickItem *rowItem = nullptr;
            QMetaObject::invokeMethod(rows, "itemAt", Q_RETURN_ARG(QQuickItem *, rowItem), Q_ARG(int, index));
            return rowItem ? test::findItem(rowItem, QStringLiteral("deleteButton")) : nullptr;
        };
        const int count = rows->property("count").toInt();
        QVERIFY2(count >= 3, qPrintable(QString::number(count)));
        const int index = row < 0 ? count - 1 : row;
        QQuickItem *minus = minusOf(index);
        QVERIFY(minus);
        for (int i = 0; i < 150 && window->activeFocusItem() != minus; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(window->activeFocusItem(), minus);

        pressKeys(app, QStringLiteral("return"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(rows->property("count").toInt(), count - 1);
        QQuickItem *expected = minusOf(index < count - 1 ? index : index - 1);
        QVERIFY(expected);
        QQuickItem *item = window->activeFocusItem();
        QVERIFY2(item == expected, qPrintable(QStringLiteral("the focus is on ") + describeItem(item)));
        QVERIFY(KeyboardFocus::rings(item));
    }

    // The reopen button kept for the keyboard under a hidden sidebar during a recording (the
    // participant's reader or the leader's live charts beside it): the pointer neither sees it nor
    // hits it; Tab shows it with the ring, over no other control and no chart's label, and Return
    // brings the sidebar back.
    void keyboardOnlyReopenButton_data()
    {
        QTest::addColumn<bool>("participant");
        QTest::addColumn<QStringList>("steps");
        const QString connect = QStringLiteral("connect V2-0417");
        const QString record = QStringLiteral("record");
        QTest::newRow("participant, reader") << true << QStringList{connect, record, QStringLiteral("click hideSidebarButton")};
        // A leader's sidebar goes by itself as the recording starts.
        QTest::newRow("leader, live charts") << false << QStringList{connect, record};
        // A narrow window: the raw charts' axis labels lie along the column's left edge.
        QTest::newRow("leader, raw charts, 600 px") << false << QStringList{QStringLiteral("size 600 800"), connect,
                                                                            QStringLiteral("raw"), record};
        // Narrower still: the top bar keeps room for it beside the timer.
        QTest::newRow("leader, live charts, 360 px") << false << QStringList{QStringLiteral("size 360 800"), connect, record};
        QTest::newRow("leader, raw charts, 320 px") << false << QStringList{QStringLiteral("size 320 800"), connect,
                                                                            QStringLiteral("raw"), record};
    }
    void keyboardOnlyReopenButton()
    {
        QFETCH(bool, participant);
        QFETCH(QStringList, steps);
        WholeApp app(false, true);
        if (participant)
            app.entry->preferences().set(prefkeys::userRole, QStringLiteral("participant"));
        showAndDrive(app, steps);
        if (QTest::currentTestFailed())
            return;
        QQuickWindow *window = app.window;
        QVERIFY(!test::findVisible(window->contentItem(), QStringLiteral("recordInfoView")));
        QCOMPARE(test::findVisible(window->contentItem(), QStringLiteral("liveDataPane")) != nullptr, !participant);
        QQuickItem *face = test::findVisible(window->contentItem(), QStringLiteral("reopenFace"));
        QVERIFY(face);
        QCOMPARE(face->opacity(), 0.0);

        const QPoint middle = face->mapToScene(QPointF(face->width() / 2, face->height() / 2)).toPoint();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, middle);
        app.advance(0.5);
        QVERIFY(settleAnimations(window));
        QVERIFY(!test::findVisible(window->contentItem(), QStringLiteral("recordInfoView")));
        QCOMPARE(face->opacity(), 0.0);

        pressKeys(app, QStringLiteral("tab reopenFace"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(face->opacity(), 1.0);
        QVERIFY(KeyboardFocus::rings(face));
        auto *theme = app.engine->singletonInstance<Theme *>(qmlTypeId("QorView", 1, 0, "Theme"));
        QVERIFY(theme);
        const QImage image = test::grabSettledWindow(window, 2);
        QVERIFY(test::saveScreenshotOfDataRow(image));
        QVERIFY(test::ringShare(image, shownPart(face), window->effectiveDevicePixelRatio(), theme->focusRingColor()) > 0.5);
        // Shown, it hides no control (the live charts' close button, the reader's tabs).
        const QStringList covered = test::controlsCoveredBy(face) + test::chartLabelsCoveredBy(face);
        QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QStringLiteral(", "))));

        pressKeys(app, QStringLiteral("return"));
        QVERIFY(test::findVisible(window->contentItem(), QStringLiteral("recordInfoView")));
    }
};

QTEST_MAIN(TestGuiKeyboardReturn)
#include "tst_gui_keyboardreturn.moc"
