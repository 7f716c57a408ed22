#include "BeatPulse.h"
#include "ChartScreenWindow.h"
#include "FakeCameraBackend.h"
#include "IBI.h"
#include "ImageModel.h"
#include "KeyboardFocus.h"
#include "PlotScaleSettings.h"
#include "QmlWarnings.h"
#include "ScreenGrab.h"
#include "SignalTables.h"
#include "SimulatedScreenRig.h"

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

// Draws the processed data screen on a simulated recording: the Kalo content with and without a
// participant picture, the EDA mode and the loose-electrode alert, in both layouts and both
// appearances, and checks what the pixels say. With QORVIEW_SCREENSHOT_DIR set it also saves each
// picture there (scripts/screenshots.sh).
class TestGuiProcessedScreens : public QObject
{
    Q_OBJECT
private slots:
    void init() { qv::test::failOnQmlWarnings(); }

    void screens_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        for (bool phone : {false, true}) {
            for (bool dark : {false, true}) {
                const QString suffix = QStringLiteral("%1-%2").arg(phone ? QStringLiteral("phone") : QStringLiteral("tablet"),
                                                                   dark ? QStringLiteral("dark") : QStringLiteral("light"));
                for (const char *variant : {"kalo", "kalo-picture", "kalo-every-chart", "eda", "alert", "narrow",
                                            "narrow-every-chart"}) {
                    QTest::newRow(qPrintable(QStringLiteral("processed-%1-%2").arg(QLatin1String(variant), suffix)))
                        << QString::fromLatin1(variant) << phone << dark;
                }
            }
        }
    }
    void screens()
    {
        QFETCH(QString, variant);
        QFETCH(bool, phone);
        QFETCH(bool, dark);

        test::SimulatedScreenRig rig;
        rig.restart();
        sharedBeatPulse().setScheduler(rig.scheduler());
        ImageModel images;
        const bool eda = variant == QLatin1String("eda");
        const bool alert = variant == QLatin1String("alert");
        // The second Kalo reports its back electrode.
        const QString recorder = eda ? QStringLiteral("V7-1205") : alert ? QStringLiteral("V2-0388") : QStringLiteral("V2-0417");
        QVERIFY(rig.connectRecorder(recorder));
        QVERIFY(rig.startRecording());
        if (variant == QLatin1String("kalo-picture") || variant == QLatin1String("kalo-every-chart")) {
            // A landscape picture, filled into the square card.
            QImage picture(400, 300, QImage::Format_RGB32);
            picture.fill(QColor(90, 140, 110));
            for (int y = 100; y < 220; ++y)
                for (int x = 150; x < 250; ++x)
                    picture.setPixelColor(x, y, QColor(235, 200, 170));
            images.setRunPicture(picture);
            rig.service()->setPP_ID(QStringLiteral("P-0417"));
        }
        // A narrow window (360 x 560): the ECG keeps its width, the slow charts' time-window
        // control covers no legend.
        const bool narrow = variant.startsWith(QLatin1String("narrow"));
        if (variant == QLatin1String("kalo-every-chart") || variant == QLatin1String("narrow-every-chart")) {
            rig.service()->editPlotSelectionSlow([](SignalTable &t) {
                for (auto &row : t)
                    row.second.visible = true;
            });
        }
        rig.advance(25);
        if (alert) {
            rig.setLooseElectrode(recorder, true);
            rig.advance(1);
        }

        QQmlEngine engine;
        QString error;
        std::unique_ptr<QObject> root =
            test::createChartScreenWindow(engine, rig, images, test::kProcessedScreenQml, phone, dark, &error);
        QVERIFY2(root, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        if (narrow)
            window->resize(360, 560);
        // New snapshots for a few frames, so the charts have data and their ranges settle.
        const QImage image = test::grabSettledWindow(window, 8, [&] { rig.advance(0.1); });
        QVERIFY(!image.isNull());
        // Saved before the checks, so a failing picture can be looked at.
        QVERIFY(test::saveScreenshotOfDataRow(image));

        // The background follows the appearance.
        const QColor corner = image.pixelColor(2, image.height() - 2);
        if (dark)
            QVERIFY2(corner.lightness() < 40, qPrintable(corner.name()));
        else
            QVERIFY2(corner.lightness() > 200, qPrintable(corner.name()));
        auto count = [&](const QRect &area, auto test) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); y += 2)
                for (int x = area.left(); x <= area.right(); x += 2)
                    n += test(image.pixelColor(x, y)) ? 1 : 0;
            return n;
        };
        auto red = [](const QColor &c) { return c.red() > 200 && c.green() < 120 && c.blue() < 120; };
        auto blue = [](const QColor &c) { return c.blue() > 200 && c.red() < 80 && c.green() < 180; };
        if (narrow) {
            QQuickItem *content = window->contentItem();
            QQuickItem *ecg = test::findItem(content, QStringLiteral("chart_ECG"));
            QVERIFY(ecg && ecg->isVisible());
            QVERIFY2(ecg->width() >= 300, qPrintable(QString::number(ecg->width())));
            // The ECG's red line is drawn across its chart.
            const QRectF ecgArea = ecg->mapRectToScene(QRectF(0, 0, ecg->width(), ecg->height()));
            const int ecgRed = count(ecgArea.toRect(), red);
            QVERIFY2(ecgRed > 40, qPrintable(QString::number(ecgRed)));
            QVERIFY(!test::findItem(content, QStringLiteral("participantHeaderFrame"))->isVisible());
            QVERIFY(test::findItem(content, QStringLiteral("heartBeatView"))->isVisible());
            // The slow charts' control lies over no legend row of theirs.
            QQuickItem *control = test::findItem(content, QStringLiteral("slowTimeWindowControl"));
            QVERIFY(control && control->isVisible());
            const QRectF controlArea = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
            for (const char *graph : {"Breathing", "IBI", "HeartRate", "HRV", "SCL"}) {
                QQuickItem *legend = test::findItem(content, QStringLiteral("legend_") + QLatin1String(graph));
                if (!legend || !legend->isVisible())
                    continue;
                const QRectF legendArea = legend->mapRectToScene(legend->childrenRect());
                QVERIFY2(!legendArea.intersects(controlArea),
                         qPrintable(QStringLiteral("%1 legend under the control").arg(QLatin1String(graph))));
            }
        }
        if (variant.startsWith(QLatin1String("kalo")) || narrow) {
            // The red ECG and heart-rate lines, the blue breathing line.
            const int r = count(image.rect(), red), b = count(image.rect(), blue);
            QVERIFY2(r > 50 && b > 50, qPrintable(QStringLiteral("red %1 blue %2").arg(r).arg(b)));
        }
        if (variant == QLatin1String("kalo-picture") && !phone) {
            // The picture's green fills the card left of the ECG.
            const int green = count(QRect(40, 40, 260, 260), [](const QColor &c) {
                return qAbs(c.red() - 90) < 12 && qAbs(c.green() - 140) < 12 && qAbs(c.blue() - 110) < 12;
            });
            QVERIFY2(green > 2000, qPrintable(QString::number(green)));
        }

        root.reset();
        sharedBeatPulse().setScheduler(nullptr);
        rig.tearDown();
    }

    // The time-window chip rows of the processed screen, both layouts and appearances: Tab walks a
    // row chip by chip, each shown whole as it gets the focus; once the focus leaves the row, the
    // chosen chip shows whole. A row cut at its end shows a chevron there, and the chevrons take
    // the pointer to every chip.
    void chipRows_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        for (bool phone : {false, true})
            for (bool dark : {false, true})
                for (const char *control : {"slow", "ecg"})
                    QTest::newRow(qPrintable(QStringLiteral("processed-chips-%1-%2-%3")
                                                 .arg(QLatin1String(control), phone ? "phone" : "tablet",
                                                      dark ? "dark" : "light")))
                        << QString::fromLatin1(control) << phone << dark;
    }
    void chipRows()
    {
        QFETCH(QString, control);
        QFETCH(bool, phone);
        QFETCH(bool, dark);

        test::SimulatedScreenRig rig;
        rig.restart();
        sharedBeatPulse().setScheduler(rig.scheduler());
        ImageModel images;
        QVERIFY(rig.connectRecorder(QStringLiteral("V2-0417")));
        QVERIFY(rig.startRecording());
        rig.advance(5);

        QQmlEngine engine;
        QString error;
        std::unique_ptr<QObject> root =
            test::createChartScreenWindow(engine, rig, images, test::kProcessedScreenQml, phone, dark, &error);
        QVERIFY2(root, qPrintable(error));
        // The screen goes before the rig, on every way out of the test.
        const auto cleanUp = qScopeGuard([&] {
            root.reset();
            sharedBeatPulse().setScheduler(nullptr);
            rig.tearDown();
        });
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QVERIFY(test::settleWindow(window, 3));
        QQuickItem *row = test::findItem(window->contentItem(), control + QStringLiteral("TimeWindowControl"));
        QVERIFY(row && row->isVisible());
        auto *settings = row->property("settings").value<PlotScaleSettings *>();
        QVERIFY(settings);
        const QList<int> choices = settings->intervalChoices();
        const int chosen = settings->selectedInterval();
        QList<QQuickItem *> chips;
        for (int seconds : choices) {
            chips << test::findItem(row, QStringLiteral("choiceChip%1").arg(seconds));
            QVERIFY(chips.last());
        }
        QQuickItem *chosenChip = chips.at(choices.indexOf(chosen));
        QVERIFY(test::showsWhole(chosenChip));

        // Tab from chip to chip, then on out of the row.
        test::focusFromKeyboard(chips.first());
        for (int i = 0; i < chips.size(); ++i) {
            if (i > 0)
                QTest::keyClick(window, Qt::Key_Tab);
            QVERIFY(test::settleWindow(window, 1));
            QCOMPARE(window->activeFocusItem(), chips.at(i));
            QVERIFY2(test::showsWhole(chips.at(i)), qPrintable(chips.at(i)->objectName()));
        }
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(test::settleWindow(window, 2));
        QVERIFY(!chips.contains(window->activeFocusItem()));
        QVERIFY2(test::showsWhole(chosenChip), qPrintable(chosenChip->objectName()));

        QQuickItem *view = test::findItem(row, QStringLiteral("choiceView"));
        QQuickItem *before = test::findItem(row, QStringLiteral("moreBefore"));
        QQuickItem *after = test::findItem(row, QStringLiteral("moreAfter"));
        QVERIFY(view && before && after);
        const bool cut = view->property("contentWidth").toReal() > view->width();
        // The processed screen's slow row holds more than it shows.
        QVERIFY(cut || control != QLatin1String("slow"));
        // The chevron of each end shows while the row is cut there.
        const qreal end = view->property("contentWidth").toReal() - view->width();
        QCOMPARE(after->isVisible() && after->opacity() > 0.5, cut && view->property("contentX").toReal() < end - 0.5);
        QCOMPARE(before->isVisible() && before->opacity() > 0.5, cut && view->property("contentX").toReal() > 0.5);
        const QImage image = test::grabSettledWindow(window, 2);
        QVERIFY(test::saveScreenshotOfDataRow(image));
        if (!cut)
            return;

        // By the pointer: the trailing chevron scrolls the row to its last chip, which a click
        // chooses; the leading one back to the first.
        KeyboardFocus::instance().setKeyboardDriven(false);
        for (QQuickItem *chevron : {after, before}) {
            for (int i = 0; i < 10 && chevron->isEnabled(); ++i) {
                QTest::mouseClick(window, Qt::LeftButton, {}, chevron->mapToScene(QPointF(chevron->width() / 2, chevron->height() / 2)).toPoint());
                QVERIFY(test::settleWindow(window, 1));
            }
            QVERIFY(!chevron->isEnabled());
            QQuickItem *endChip = chevron == after ? chips.last() : chips.first();
            QVERIFY2(test::showsWhole(endChip), qPrintable(endChip->objectName()));
            if (chevron == after) {
                QTest::mouseClick(window, Qt::LeftButton, {}, endChip->mapToScene(QPointF(endChip->width() / 2, endChip->height() / 2)).toPoint());
                QCOMPARE(settings->selectedInterval(), choices.last());
                QVERIFY(before->isEnabled() && before->opacity() > 0.5);
            }
        }
    }
};

QTEST_MAIN(TestGuiProcessedScreens)
#include "tst_gui_processedscreens.moc"
