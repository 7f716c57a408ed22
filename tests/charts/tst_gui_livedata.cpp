// The live charts on the simulated Kalo that streams its legacy blocks only (V2-0417), drawn on
// screen in both layouts and both appearances on the manual clock: the raw screen after "Default"
// in the signal selector and the up acceleration turned back on, the processed screen after three
// minutes of recording with the heart-rate, interval and variability charts, and the phone's
// heart-beat indicator frame by frame over a beat. With QORVIEW_SCREENSHOT_DIR set each picture is
// saved there (scripts/screenshots.sh).
#include "BeatPulse.h"
#include "BluetoothService.h"
#include "ChartScreenWindow.h"
#include "IBI.h"
#include "ImageModel.h"
#include "PeakFinder.h"
#include "RmssdWatch.h"
#include "QmlWarnings.h"
#include "ScreenGrab.h"
#include "SignalSelectorModel.h"
#include "SignalTables.h"
#include "SimulatedScreenRig.h"

#include <QPainter>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;
using qv::test::findItem;

namespace {

const QString kalo = QStringLiteral("V2-0417");

QString rowName(const char *what, bool phone, bool dark)
{
    return QStringLiteral("%1-%2-%3").arg(QLatin1String(what), phone ? QStringLiteral("phone") : QStringLiteral("tablet"),
                                          dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

void addIdiomThemeRows(const char *what)
{
    QTest::addColumn<bool>("phone");
    QTest::addColumn<bool>("dark");
    for (bool phone : {false, true})
        for (bool dark : {false, true})
            QTest::newRow(qPrintable(rowName(what, phone, dark))) << phone << dark;
}

QRect sceneRect(QQuickItem *item, qreal ratio)
{
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRectF(r.topLeft() * ratio, r.size() * ratio).toAlignedRect();
}

// Pixels of the area, every second one in both directions, that pass `test`.
template<typename Test>
int countPixels(const QImage &image, const QRect &area, Test test)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

bool isRed(const QColor &c) { return c.red() > 200 && c.green() < 120 && c.blue() < 120; }

// The background follows the appearance.
QString backgroundProblem(const QImage &image, bool dark)
{
    const QColor corner = image.pixelColor(2, image.height() - 2);
    if (dark ? corner.lightness() < 40 : corner.lightness() > 200)
        return {};
    return QStringLiteral("corner %1").arg(corner.name());
}

// A chart screen in a window over the rig's service, the beat pulse on the rig's clock.
struct Screen
{
    test::SimulatedScreenRig &rig;
    ImageModel images;
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QQuickWindow *window = nullptr;

    Screen(test::SimulatedScreenRig &r, const char *view, bool phone, bool dark) : rig(r)
    {
        sharedBeatPulse().setScheduler(rig.scheduler());
        QString error;
        root = test::createChartScreenWindow(engine, rig, images, view, phone, dark, &error);
        if (!root)
            qWarning() << error;
        window = qobject_cast<QQuickWindow *>(root.get());
    }
    ~Screen()
    {
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sharedBeatPulse().setScheduler(nullptr);
    }
    QQuickItem *item(const QString &name) const { return findItem(window->contentItem(), name); }
    int points(const QString &chart) const
    {
        QQuickItem *c = item(chart);
        int n = -1;
        if (c)
            QMetaObject::invokeMethod(c, "seriesPointCount", Q_RETURN_ARG(int, n), Q_ARG(int, 0));
        return n;
    }
    // Frames with a new snapshot before each, so the charts follow the data and their ranges settle.
    QImage grab(int frames = 8) { return test::grabSettledWindow(window, frames, [this] { rig.advance(0.1); }); }
};

} // namespace

class TestGuiLiveData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sharedPeakFinder().setLogSink([](const QString &) {});
        sharedIbi().setLogSink([](const QString &) {});
    }
    void init() { qv::test::failOnQmlWarnings(); }

    // The raw screen with the magnetic field and the air pressure shown, then "Default" in the
    // signal selector, then "Up Acceleration" back on: the acceleration chart comes back with data.
    void rawDefaultThenAcceleration_data() { addIdiomThemeRows("livedata-raw-default-then-ax"); }
    void rawDefaultThenAcceleration()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        test::SimulatedScreenRig rig;
        rig.restart();
        QVERIFY(rig.connectRecorder(kalo));
        QVERIFY(rig.startRecording());
        rig.service()->setViewProcessedActive(false);
        SignalSelectorModel selector;
        selector.setService(rig.service());
        Screen sc(rig, test::kRawScreenQml, phone, dark);
        QVERIFY(sc.window);
        QVERIFY(test::settleWindow(sc.window, 3, [&] { rig.advance(0.1); }));
        // A user's taps a second apart: the magnetic field, the air pressure, the second ECG lead
        // on and off again.
        for (const QString &key : {QStringLiteral("Gx"), QStringLiteral("P_Air"), QStringLiteral("ECG2"), QStringLiteral("ECG2")}) {
            selector.toggleSignal(key);
            rig.advance(1.0);
        }
        QVERIFY(test::settleWindow(sc.window, 2, [&] { rig.advance(0.1); }));
        QVERIFY(sc.item(QStringLiteral("chart_g")) && sc.item(QStringLiteral("chart_P_Air")));

        // "Default", and long enough for the motion samples from before it to leave the window.
        selector.resetToDefaultSignals();
        rig.advance(rig.fastPlotScale()->selectedInterval() + 1.0);
        QVERIFY(test::settleWindow(sc.window, 2, [&] { rig.advance(0.1); }));
        QVERIFY(!sc.item(QStringLiteral("chart_a")));
        QVERIFY(!sc.item(QStringLiteral("chart_g")));
        const std::uint32_t asked = rig.service()->chartSnapshot()->latestStreamTime;
        selector.toggleSignal(QStringLiteral("ax"));
        QVERIFY(rig.service()->plotSelection().isVisible(QStringLiteral("ax")));
        rig.advance(2.0);
        const QImage image = sc.grab();
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshotOfDataRow(image));

        const QString background = backgroundProblem(image, dark);
        QVERIFY2(background.isEmpty(), qPrintable(background));
        // ECG and impedance (the defaults) over the acceleration chart, each with its points.
        for (const QString &chart : {QStringLiteral("chart_ECG"), QStringLiteral("chart_Z0"), QStringLiteral("chart_a")})
            QVERIFY2(sc.points(chart) > 0, qPrintable(chart));
        QVERIFY(!sc.item(QStringLiteral("chart_g")));
        QVERIFY(!sc.item(QStringLiteral("chart_P_Air")));
        // Its points were sampled after the tap.
        const std::shared_ptr<const ChartRenderSnapshot> snapshot = rig.service()->chartSnapshot();
        QVERIFY(!snapshot->ax.empty() && snapshot->ax.front().time > asked);
        // The red acceleration line is drawn in its chart.
        QQuickItem *accel = sc.item(QStringLiteral("chart_a"));
        const int red = countPixels(image, sceneRect(accel, image.devicePixelRatio()), isRed);
        QVERIFY2(red > 20, qPrintable(QString::number(red)));
    }

    // The processed screen after three minutes of recording with the heart-rate, interval and
    // variability charts shown: each has points, and the RMSSD has moved from its first value.
    void processedThreeMinutes_data() { addIdiomThemeRows("livedata-processed-3min"); }
    void processedThreeMinutes()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        test::SimulatedScreenRig rig;
        rig.restart();
        QVERIFY(rig.connectRecorder(kalo));
        QVERIFY(rig.startRecording());
        rig.service()->editPlotSelectionSlow([](SignalTable &t) {
            for (const char *key : {"HeartRate", "IBI", "HRV"})
                t.find(QString::fromLatin1(key))->visible = true;
        });
        IBI &ibi = sharedIbi();
        const test::RmssdRun rmssdRun = test::watchRmssd(180, [&] { rig.advance(1.0); });
        QVERIFY(rmssdRun.had);
        QVERIFY(rmssdRun.moved);

        Screen sc(rig, test::kProcessedScreenQml, phone, dark);
        QVERIFY(sc.window);
        const QImage image = sc.grab();
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshotOfDataRow(image));

        const QString background = backgroundProblem(image, dark);
        QVERIFY2(background.isEmpty(), qPrintable(background));
        for (const QString &chart : {QStringLiteral("chart_ECG"), QStringLiteral("chart_Breathing"), QStringLiteral("chart_IBI"),
                                     QStringLiteral("chart_HeartRate"), QStringLiteral("chart_HRV")})
            QVERIFY2(sc.points(chart) > 0, qPrintable(chart));
        QVERIFY(!sc.item(QStringLiteral("chart_SCL")));
        // The figures of the beat model: the heart-beat indicator on a phone, the header on a tablet.
        QQuickItem *rmssd = sc.item(QStringLiteral("rmssdText"));
        if (phone) {
            QVERIFY(rmssd && rmssd->isVisible());
            QVERIFY2(rmssd->property("text").toString().endsWith(QLatin1String("ms")),
                     qPrintable(rmssd->property("text").toString()));
        }
        bool ok = false;
        const int bpm = ibi.averageHeartRate().toInt(&ok);
        QVERIFY(ok && bpm > 40 && bpm < 120);
    }

    // The phone's heart-beat indicator over consecutive frames of 1/30 s around a detected beat,
    // side by side in one picture: enlarged between beats, at its normal size for 0.2 s (to the
    // next frame of the charts) at a beat, a step each way with no frame in between.
    void heartBeatFrames_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("dark");
        QTest::newRow("livedata-heartbeat-frames-phone-light") << true << false;
        QTest::newRow("livedata-heartbeat-frames-phone-dark") << true << true;
    }
    void heartBeatFrames()
    {
        QFETCH(bool, phone);
        QFETCH(bool, dark);
        constexpr int frameCount = 13;
        constexpr int beforeBeat = 3;
        constexpr double frameSeconds = 1.0 / 30;
        test::SimulatedScreenRig rig;
        rig.restart();
        QVERIFY(rig.connectRecorder(kalo));
        QVERIFY(rig.startRecording());
        rig.advance(20.0);

        Screen sc(rig, test::kProcessedScreenQml, phone, dark);
        QVERIFY(sc.window);
        QVERIFY(test::settleWindow(sc.window, 3, [&] { rig.advance(frameSeconds); }));
        QQuickItem *indicator = sc.item(QStringLiteral("heartBeatView"));
        QQuickItem *heart = sc.item(QStringLiteral("heart"));
        QVERIFY(indicator && heart && indicator->isVisible());
        const QRect area = sceneRect(indicator, sc.window->effectiveDevicePixelRatio())
                               .adjusted(-16, -8, 16, 8)
                               .intersected(QRect(QPoint(0, 0), sc.window->size() * sc.window->effectiveDevicePixelRatio()));

        // Frames until a beat has been shown for a while, the last ones kept.
        QList<QImage> frames;
        QList<double> scales;
        int beatFrame = -1;
        QSignalSpy swapped(sc.window, &QQuickWindow::frameSwapped);
        for (int i = 0; i < 300 && (beatFrame < 0 || frames.size() < beatFrame + frameCount - beforeBeat); ++i) {
            rig.advance(frameSeconds);
            sc.window->update();
            const int before = swapped.count();
            QVERIFY(QTest::qWaitFor([&] { return swapped.count() > before; }));
            frames.append(sc.window->grabWindow().copy(area));
            scales.append(heart->scale());
            // The first frame of a beat after at least `beforeBeat` frames between beats.
            if (beatFrame < 0 && frames.size() > beforeBeat && scales.last() < 1.1 && scales.at(scales.size() - 2) > 1.1)
                beatFrame = int(frames.size()) - 1;
        }
        QVERIFY2(beatFrame >= 0, "no beat in ten seconds");
        const int first = beatFrame - beforeBeat;
        frames = frames.mid(first, frameCount);
        scales = scales.mid(first, frameCount);
        QCOMPARE(frames.size(), frameCount);

        QImage strip(area.width() * frameCount, area.height(), QImage::Format_RGB32);
        QPainter painter(&strip);
        for (int i = 0; i < frameCount; ++i) {
            painter.drawImage(i * area.width(), 0, frames.at(i));
            painter.setPen(QColor(128, 128, 128));
            if (i > 0)
                painter.drawLine(i * area.width(), 0, i * area.width(), area.height());
        }
        painter.end();
        QVERIFY(test::saveScreenshotOfDataRow(strip));

        // Enlarged before the beat, normal for 0.2 s, enlarged again: two sizes only. The heart
        // changes with the charts' frames, so the dip starts and ends on a render tick: it lasts
        // 0.2 s rounded up to a whole tick, as seen in frames of 1/30 s.
        QStringList seen;
        for (double s : scales)
            seen << QString::number(s);
        const QString shown = seen.join(QLatin1Char(' '));
        int dipFrames = 0;
        while (beforeBeat + dipFrames < frameCount && qFuzzyCompare(scales.at(beforeBeat + dipFrames), 1.0))
            ++dipFrames;
        const double tick = BluetoothService::renderTickSeconds;
        const double dipSeconds = dipFrames * frameSeconds;
        QVERIFY2(dipSeconds > BeatPulse::resetDelaySeconds - frameSeconds - 1e-9
                     && dipSeconds < BeatPulse::resetDelaySeconds + tick + frameSeconds + 1e-9,
                 qPrintable(shown));
        for (int i = 0; i < frameCount; ++i) {
            const bool dip = i >= beforeBeat && i < beforeBeat + dipFrames;
            QVERIFY2(qFuzzyCompare(scales.at(i), dip ? 1.0 : 1.2), qPrintable(shown));
        }
        // The heart is drawn wider between beats than at a beat.
        auto redWidth = [](const QImage &frame) {
            int left = frame.width(), right = -1;
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x)
                    if (isRed(frame.pixelColor(x, y))) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            return right - left;
        };
        QVERIFY2(redWidth(frames.first()) > redWidth(frames.at(beforeBeat)) + 10,
                 qPrintable(QStringLiteral("%1 %2").arg(redWidth(frames.first())).arg(redWidth(frames.at(beforeBeat)))));
    }
};

QTEST_MAIN(TestGuiLiveData)
#include "tst_gui_livedata.moc"
