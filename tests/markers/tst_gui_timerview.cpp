#include "FocusRingCheck.h"
#include "QmlWarnings.h"
#include "ScreenGrab.h"
#include "Theme.h"
#include "TimerRig.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

// A window of the idiom's size holding the timer cover on the rig, in the theme asked; null with
// the component's error when it could not be made.
static std::unique_ptr<QObject> timerWindow(QQmlComponent &component, test::TimerRig &rig, bool phone, bool dark,
                                            const QString &url)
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
    required property BluetoothService service
    required property KeepAwake keepAwake
    readonly property Item cover: cover
    width: phone ? 390 : 1180
    height: phone ? 844 : 820
    visible: true
    Binding { target: Theme; property: "dark"; value: window.dark }
    TimerView {
        id: cover
        anchors.fill: parent
        service: window.service
        keepAwake: window.keepAwake
    }
}
)"),
                      QUrl(url));
    return std::unique_ptr<QObject>(component.createWithInitialProperties(
        {{QStringLiteral("phone"), phone},
         {QStringLiteral("dark"), dark},
         {QStringLiteral("service"), QVariant::fromValue(rig.service.get())},
         {QStringLiteral("keepAwake"), QVariant::fromValue(&rig.keepAwake)}}));
}

// Draws the timed measurement in both layouts and both appearances, in every phase, on a morning
// and an evening question and with the explanation alert; checks what the pixels say about the
// appearance, the ring and the button. With QORVIEW_SCREENSHOT_DIR set it saves each picture
// (scripts/screenshots.sh).
class TestGuiTimerView : public QObject
{
    Q_OBJECT
private slots:
    void init() { qv::test::failOnQmlWarnings(); }

    void states_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("state");
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                for (const char *state : {"prepare", "countdown", "counting", "ready", "morning", "evening", "info",
                                          "done"})
                    QTest::newRow(qPrintable(QStringLiteral("timer-%1-%2-%3")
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

        const bool evening = state == QLatin1String("evening") || state == QLatin1String("info");
        test::TimerRig rig(evening ? QTime(20, 0) : QTime(8, 0));
        QQmlEngine engine;
        QQmlComponent component(&engine);
        std::unique_ptr<QObject> root = timerWindow(component, rig, phone, dark, QStringLiteral("qrc:/timer.qml"));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        auto *cover = window->property("cover").value<QQuickItem *>();
        QVERIFY(cover);
        auto *m = cover->property("measurement").value<TimedMeasurement *>();
        QVERIFY(m);
        Questionnaire &q = *m->questionnaire();
        // On screen before the changes, so their fades run as the user sees them.
        QVERIFY(QTest::qWaitForWindowExposed(window));

        if (state == QLatin1String("countdown")) {
            m->startMeasurement();
            rig.scheduler.advance(1);
        } else if (state == QLatin1String("counting")) {
            m->startMeasurement();
            rig.scheduler.advance(63);
        } else if (state == QLatin1String("ready")) {
            m->startMeasurement();
            rig.scheduler.advance(123);
        } else if (state == QLatin1String("morning")) {
            m->skipToQuestionnaire();
            test::TimerRig::answerUpTo(*m, 1);
            q.setAnswer(57);
            q.markTouched();
        } else if (evening) {
            m->skipToQuestionnaire();
            test::TimerRig::answerUpTo(*m, state == QLatin1String("info") ? 11 : 13);
            if (state == QLatin1String("info")) {
                q.showAdditionalInfo();
            } else {
                q.setAnswer(90);
                q.markTouched();
            }
        } else if (state == QLatin1String("done")) {
            m->skipToQuestionnaire();
            test::TimerRig::answerUpTo(*m, 7);
        }
        QCOMPARE(m->phaseName(), state == QLatin1String("morning") || evening ? QStringLiteral("questions") : state);

        // Let the fades, the button's entrance and the ring's last second finish before the picture
        // (the ring's sweep runs on the window's frames, which a loaded machine makes late).
        QVERIFY(test::settleAnimations(window));
        if (state == QLatin1String("counting")) {
            auto *ring = cover->findChild<QQuickItem *>(QStringLiteral("timerRing"));
            QVERIFY(ring);
            QTRY_VERIFY_WITH_TIMEOUT(qFuzzyCompare(ring->property("shownFraction").toDouble(),
                                                   ring->property("fraction").toDouble()),
                                     10000);
        }
        const QImage image = test::grabSettledWindow(window);
        QVERIFY(!image.isNull());
        const qreal dpr = image.devicePixelRatio();
        auto pixel = [&](QQuickItem *item, QPointF at) {
            const QPointF p = item->mapToScene(at);
            return image.pixelColor(int(p.x() * dpr), int(p.y() * dpr));
        };

        // The background follows the appearance: white in light, black in dark.
        const QColor corner = image.pixelColor(2, int(image.height() / 2));
        if (state != QLatin1String("info"))
            QCOMPARE(corner, dark ? QColor(Qt::black) : QColor(Qt::white));

        auto *button = cover->findChild<QQuickItem *>(QStringLiteral("timerActionButton"));
        QVERIFY(button);
        QVERIFY(button->width() <= 300);
        if (state == QLatin1String("counting")) {
            // The arc starts at the top and runs counter-clockwise, a full ring at 120: with 60
            // seconds left it covers the left half, and the right side is only the faint track.
            auto *ring = cover->findChild<QQuickItem *>(QStringLiteral("timerRing"));
            QVERIFY(ring);
            const QColor top = pixel(ring, QPointF(ring->width() / 2 - 4, 0));
            const QColor left = pixel(ring, QPointF(0, ring->height() / 2));
            const QColor right = pixel(ring, QPointF(ring->width(), ring->height() / 2));
            const QColor accent = Theme::appAccentColor();
            auto near = [](QColor a, QColor b) {
                return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 40;
            };
            QVERIFY2(near(top, accent), qPrintable(top.name()));
            QVERIFY2(near(left, accent), qPrintable(left.name()));
            QVERIFY2(!near(right, accent), qPrintable(right.name()));
        }
        if (state == QLatin1String("prepare") || state == QLatin1String("ready") || state == QLatin1String("done")) {
            const QColor fill = pixel(button, QPointF(8, button->height() / 2));
            QVERIFY2(qAbs(fill.hue() - Theme::appAccentColor().hue()) < 12, qPrintable(fill.name()));
        }
        QVERIFY(test::saveScreenshotOfDataRow(image));
    }

    // "Skip to the questionnaire" under "Start", reached by the keyboard: its whole ring shows, on
    // the cover's ground, clear of the button (whose fill is the ring's colour in the light theme).
    void skipRingWhole_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("timer-%1-%2-skip-ring")
                                             .arg(phone ? QStringLiteral("phone") : QStringLiteral("tablet"),
                                                  dark ? QStringLiteral("dark") : QStringLiteral("light"))))
                    << phone << dark;
    }
    void skipRingWhole()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);

        test::TimerRig rig(QTime(8, 0));
        QQmlEngine engine;
        QQmlComponent component(&engine);
        std::unique_ptr<QObject> root = timerWindow(component, rig, phone, dark, QStringLiteral("qrc:/timerskip.qml"));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *cover = window->property("cover").value<QQuickItem *>();
        QVERIFY(cover);
        auto *button = cover->findChild<QQuickItem *>(QStringLiteral("timerActionButton"));
        auto *skip = cover->findChild<QQuickItem *>(QStringLiteral("skipButton"));
        QVERIFY(button && skip && skip->isVisible());
        // The button's entrance ends first.
        QTRY_COMPARE(button->opacity(), 1.0);
        test::focusFromKeyboard(skip);
        const QImage image = test::grabSettledWindow(window, 3);
        QVERIFY(test::saveScreenshotOfDataRow(image));

        QVERIFY(KeyboardFocus::rings(skip));
        QQuickItem *ring = KeyboardFocus::ringOf(window);
        QVERIFY(ring);
        const QRectF ringRect = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
        const QRectF buttonRect = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        QVERIFY2(!ringRect.intersects(buttonRect),
                 qPrintable(QStringLiteral("the ring's top at %1, the button ends at %2").arg(ringRect.top()).arg(buttonRect.bottom())));
        // Drawn all round, nothing covering it, and the ground above its top is the cover's.
        auto *theme = engine.singletonInstance<Theme *>(qmlTypeId("QorView", 1, 0, "Theme"));
        QVERIFY(theme);
        const double dpr = window->effectiveDevicePixelRatio();
        const double share = test::ringShare(image, test::shownPart(skip), dpr, theme->focusRingColor());
        QVERIFY2(share > 0.8, qPrintable(QString::number(share)));
        const QColor ground = dark ? QColor(Qt::black) : QColor(Qt::white);
        const QColor above = image.pixelColor(int(ringRect.center().x() * dpr), int((ringRect.top() - 1) * dpr));
        QVERIFY2(above == ground, qPrintable(above.name()));
    }

    // The ring round a question's sentence (its phrase links the explanation), reached by the
    // keyboard on QE12: it keeps its gap from the first and last letters.
    void questionRing_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("timer-%1-%2-question-ring")
                                             .arg(phone ? QStringLiteral("phone") : QStringLiteral("tablet"),
                                                  dark ? QStringLiteral("dark") : QStringLiteral("light"))))
                    << phone << dark;
    }
    void questionRing()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);

        test::TimerRig rig(QTime(20, 0));
        QQmlEngine engine;
        QQmlComponent component(&engine);
        std::unique_ptr<QObject> root = timerWindow(component, rig, phone, dark, QStringLiteral("qrc:/timerquestion.qml"));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *cover = window->property("cover").value<QQuickItem *>();
        QVERIFY(cover);
        auto *m = cover->property("measurement").value<TimedMeasurement *>();
        QVERIFY(m);
        m->skipToQuestionnaire();
        test::TimerRig::answerUpTo(*m, 11);
        QCOMPARE(m->questionnaire()->currentQuestion().code, QStringLiteral("QE12"));
        QQuickItem *phrase = nullptr;
        QTRY_VERIFY((phrase = test::findItem(cover, QStringLiteral("infoPhrase"))) && phrase->isVisible());
        // The question's fade-in ends first.
        QTRY_VERIFY(test::shownOpacity(phrase) == 1.0);
        test::focusFromKeyboard(phrase);
        const QImage image = test::grabSettledWindow(window, 3);
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshotOfDataRow(image));
        QVERIFY(KeyboardFocus::rings(phrase));
        const double clear = test::ringClearance(image, window, dark ? QColor(Qt::black) : QColor(Qt::white));
        QVERIFY2(clear >= KeyboardFocus::gap - 0.5, qPrintable(QString::number(clear)));
    }
};

QTEST_MAIN(TestGuiTimerView)
#include "tst_gui_timerview.moc"
