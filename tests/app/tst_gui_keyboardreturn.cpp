// Where the keyboard's focus lands when its control comes back, when the layer or page it opened
// closes, and when content around it moves: in the whole app, with the ring checked in the
// picture. The hidden sidebar of a participant's recording stays in reach of the keyboard.
#include "FocusRingCheck.h"
#include "KeyboardFocus.h"
#include "KeyboardSteps.h"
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

// Works the keyboard for a row, each key settling before the next: `tab` (one press), `tab
// <objectName>` (Tab until that control has the focus), `return`, `escape`, `type <text>`; and
// what happens meanwhile: `advance <seconds>`, `reply` (a long answer to the manual command).
void pressKeys(WholeApp &app, const QString &key)
{
    QQuickWindow *window = app.window;
    if (test::isKeyStep(key)) {
        test::pressKeyStep(window, key);
        if (QTest::currentTestFailed())
            return;
    } else if (key.startsWith(QLatin1String("advance "))) {
        app.advance(key.section(QLatin1Char(' '), 1).toDouble());
    } else if (key == QLatin1String("reply")) {
        app.entry->deviceService().setCommandResult(longReply());
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown key ") + key));
    }
    app.advance(0.5);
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

        // A button disabled while the recorder answers gets the focus back once it works again.
        // (The EDA recorder asks for no participant fields before it starts.)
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
        for (const QString &key : keys) {
            pressKeys(app, key);
            if (QTest::currentTestFailed())
                return;
        }

        QQuickItem *item = window->activeFocusItem();
        QVERIFY2(KeyboardFocus::takesRing(item) && item->isVisible() && item->isEnabled(),
                 qPrintable(QStringLiteral("the focus is on ") + describeItem(item)));
        QCOMPARE(item->objectName(), focused);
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

    // The reopen button kept for the keyboard under a hidden sidebar during a recording (the
    // participant's reader or the leader's live charts beside it): the pointer neither sees it nor
    // hits it; Tab shows it with the ring, over no other control, and Return brings the sidebar
    // back.
    void keyboardOnlyReopenButton_data()
    {
        QTest::addColumn<bool>("participant");
        QTest::addColumn<QStringList>("steps");
        const QString connect = QStringLiteral("connect V2-0417");
        const QString record = QStringLiteral("record");
        QTest::newRow("participant, reader") << true << QStringList{connect, record, QStringLiteral("click hideSidebarButton")};
        // A leader's sidebar goes by itself as the recording starts.
        QTest::newRow("leader, live charts") << false << QStringList{connect, record};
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
        const QStringList covered = test::controlsCoveredBy(face);
        QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QStringLiteral(", "))));

        pressKeys(app, QStringLiteral("return"));
        QVERIFY(test::findVisible(window->contentItem(), QStringLiteral("recordInfoView")));
    }
};

QTEST_MAIN(TestGuiKeyboardReturn)
#include "tst_gui_keyboardreturn.moc"
