/*
 * Drives the whole app through scripted steps, one fresh app per row. Each row's steps are plain
 * text: connect by name, record, stop, click an objectName, escape, advance the clock, or size the
 * window. They are handed to showAndDrive on a WholeApp in the phone or tablet layout. A second
 * test picks dark while recording and then logs out. It samples the sign-in screen's top and
 * bottom pixels against colours computed from a dark Theme and the accent tint.
 */
#include "QmlWarnings.h"
#include "Theme.h"
#include "WholeApp.h"

#include <QQmlExtensionPlugin>
#include <QtTest>

// Links the statically built QML module in so the app's QML imports can resolve.
Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

// The moves a user makes between screens, run on the whole app (its entry and QML, the simulated
// recorders, a manual clock) in both layouts: any QML warning on the way fails the row. A new
// screen adds its rows.
class TestGuiTransitions : public QObject
{
    Q_OBJECT
private slots:
    // Set once before any row creates a window, so every row runs with Mesa's shader cache
    // disabled.
    void initTestCase() { qputenv("MESA_SHADER_CACHE_DISABLE", "true"); }
    // Armed before each row.
    void init() { qv::test::failOnQmlWarnings(); }

    void moves_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QStringList>("steps");
        // A connect step names the recorder by its advertised name, and a click step is "click "
        // followed by an objectName.
        const QString kalo = QStringLiteral("connect V2-0417");
        const QString vorn = QStringLiteral("connect V7-1205");
        const QString record = QStringLiteral("record");
        auto click = [](const char *name) { return QStringLiteral("click ") + QLatin1String(name); };
        // Every row is made once per layout; its tag is the layout word, a dash and the row name,
        // for example "phone-marker pop-up".
        for (bool phone : {false, true}) {
            const QString idiom = phone ? QStringLiteral("phone") : QStringLiteral("tablet");
            auto row = [&](const char *name, const QStringList &steps) {
                QTest::newRow(qPrintable(idiom + QLatin1Char('-') + QLatin1String(name))) << phone << steps;
            };
            row("start and stop", {kalo, record, QStringLiteral("stop")});
            row("to raw and to processed", {kalo, record, QStringLiteral("raw"), QStringLiteral("processed"),
                                            QStringLiteral("raw")});
            row("settings open and closed", {kalo, click("settingsButton"), QStringLiteral("escape")});
            row("marker pop-up", {kalo, click("editMarkersButton"), QStringLiteral("escape")});
            row("timer closed while preparing", {kalo, click("timerButton"), QStringLiteral("escape")});
            row("timer closed while counting", {kalo, click("timerButton"), click("timerActionButton"),
                                                QStringLiteral("advance 5"), QStringLiteral("escape")});
            row("questionnaire closed", {kalo, click("timerButton"), click("skipButton"), QStringLiteral("escape")});
            // This row starts with no connection and needs two escapes.
            row("banners", {QStringLiteral("banners"), QStringLiteral("escape"), QStringLiteral("escape")});
            row("connect and disconnect", {kalo, QStringLiteral("disconnect")});
            row("disconnect while recording", {kalo, record, QStringLiteral("disconnect")});
            row("log out idle", {kalo, click("settingsButton"), click("logOutButton")});
            row("switch off", {kalo, record, QStringLiteral("stop"), click("switchOffButton")});
            // A phone opens the reader from the device list.
            QStringList reader = {click("detail-tab-wiki"), click("detail-tab-manual"), click("detail-tab-wiki"),
                                  kalo, QStringLiteral("disconnect")};
            // On a phone the reader sits behind bookButton, so that click is put first.
            if (phone)
                reader.prepend(click("bookButton"));
            row("reader tabs then connect", reader);
            // Recording hides a tablet's sidebar, which holds the settings.
            if (phone)
                row("log out recording", {kalo, record, click("settingsButton"), click("logOutButton")});
            else
                row("log out recording", {kalo, record, click("reopenButton"), click("settingsButton"),
                                          click("logOutButton")});
            // Some rows exist in one layout only, since their steps name buttons that only that
            // layout uses.
            if (phone) {
                row("live panel of a Kalo", {kalo, record, click("phoneLiveDataButton"), click("liveBackButton")});
                row("live panel of an EDA Vorn", {vorn, record, QStringLiteral("processed"),
                                                  click("phoneLiveDataButton"), click("liveBackButton")});
            } else {
                row("EDA screen shown and left", {vorn, record, QStringLiteral("processed"), QStringLiteral("raw"),
                                                  QStringLiteral("stop"), QStringLiteral("disconnect")});
                row("live pane of a Kalo closed", {kalo, record, click("liveCloseButton"),
                                                   click("showLiveDataButton")});
                row("live pane of an EDA Vorn closed", {vorn, record, QStringLiteral("processed"),
                                                        click("liveCloseButton")});
                // The width goes from 1180 down to 500 and 600 and back, crossing to a single
                // column and back each time.
                row("resized across one column", {kalo, QStringLiteral("size 500 820"), QStringLiteral("size 1180 820"),
                                                  QStringLiteral("size 600 700"), QStringLiteral("size 1180 820")});
            }
        }
    }
    void moves()
    {
        QFETCH(bool, phone);
        QFETCH(QStringList, steps);
        // Each row gets a new app, and showAndDrive carries out its steps in order.
        test::WholeApp app(phone, true);
        test::showAndDrive(app, steps);
    }

    // Started light, Dark chosen on the settings page while recording, then "Log Out": the
    // sign-in's gradient runs from the dark grouped background at the top to the accent's light
    // tint at 0.35 over it at the bottom, whatever the live pane did to the window before.
    void onboardingAfterDarkWhileRecording_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QStringList>("steps");
        const QString kalo = QStringLiteral("connect V2-0417");
        const QString record = QStringLiteral("record");
        // Shared tail: open settings, pick the dark segment, then log out.
        const QStringList darkThenLogOut = {QStringLiteral("click settingsButton"), QStringLiteral("click segment-dark"),
                                            QStringLiteral("click logOutButton")};
        // Recording hides a tablet's sidebar: its live pane covers the window until it comes back.
        QTest::newRow("tablet") << false << (QStringList{kalo, record, QStringLiteral("click reopenButton")} + darkThenLogOut);
        // The live pane goes while it covers the window, and a new one covers it again.
        QTest::newRow("tablet, recorder lost and found again")
            << false
            << (QStringList{kalo, record, QStringLiteral("disconnect"), kalo, QStringLiteral("click reopenButton")}
                + darkThenLogOut);
        // On a phone no reopen step comes before settings.
        QTest::newRow("phone") << true << (QStringList{kalo, record} + darkThenLogOut);
    }
    void onboardingAfterDarkWhileRecording()
    {
        QFETCH(bool, phone);
        QFETCH(QStringList, steps);
        // Starts light, so any dark colour seen later comes from the choice made during the steps.
        test::WholeApp app(phone, true, "light");
        test::showAndDrive(app, steps);
        // Polls until the role selection view is visible, since the swap after logging out may
        // need turns of the event loop.
        QTRY_VERIFY(test::findVisible(app.window->contentItem(), QStringLiteral("roleSelectionView")));
        const QImage image = test::grabSettledWindow(app.window);
        QVERIFY(!image.isNull());
        // The tag goes into the file name with ", " and then spaces turned into dashes: "tablet,
        // recorder lost and found again" becomes "...-tablet-recorder-lost-and-found-again".
        QVERIFY(test::saveScreenshot(image, QStringLiteral("onboarding-after-dark-while-recording-")
                                                + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1String(", "), QLatin1String("-")).replace(QLatin1Char(' '), QLatin1Char('-'))));

        // A separate Theme set to dark gives the expected colours without reading the app's own
        // theme object.
        Theme theme;
        theme.setDark(true);
        const QColor grouped = theme.groupedBackgroundColor();
        const QColor tint = Theme::appAccentLightColor();
        // Blends each 0–1 channel as 35 percent tint over 65 percent grouped background, scaled to
        // 0–255 and rounded. A tint channel of 1.0 over 0.0 gives qRound(89.25) = 89.
        auto over = [](double top, double under) { return qRound(0.35 * top * 255 + 0.65 * under * 255); };
        const QColor bottom(over(tint.redF(), grouped.redF()), over(tint.greenF(), grouped.greenF()),
                            over(tint.blueF(), grouped.blueF()));
        // True when each of red, green and blue is within the given number of levels; alpha is not
        // compared.
        auto near = [](const QColor &seen, const QColor &want, int levels) {
            return qAbs(seen.red() - want.red()) <= levels && qAbs(seen.green() - want.green()) <= levels
                   && qAbs(seen.blue() - want.blue()) <= levels;
        };
        const double ratio = image.devicePixelRatio();
        const QColor seenTop = image.pixelColor(2, 2);
        // Height minus the ratio is the top device row of the window's last logical pixel: at
        // ratio 2 in an image 1688 rows high, that is row 1686.
        const QColor seenBottom = image.pixelColor(2, image.height() - int(ratio));
        // The top sample must be within 3 levels of the grouped background and the bottom within 4
        // of the blend.
        QVERIFY2(near(seenTop, grouped, 3), qPrintable(seenTop.name() + QStringLiteral(" at the top")));
        QVERIFY2(near(seenBottom, bottom, 4),
                 qPrintable(seenBottom.name() + QStringLiteral(" at the bottom, not ") + bottom.name()));
        // The window's own colour is checked directly as well as through the sampled pixels.
        QCOMPARE(app.window->color(), grouped);
    }
};

QTEST_MAIN(TestGuiTransitions)
#include "tst_gui_transitions.moc"
