// What the live charts get from the simulated recorders on the manual clock: the legacy blocks a
// signal selection asks for, the heart rate, intervals and HRV of a recorder that reports no
// beats of its own and of one that does, and the sweep each frame draws.
#include "BluetoothService.h"
#include "IBI.h"
#include "PeakFinder.h"
#include "PlotScaleSettings.h"
#include "RmssdWatch.h"
#include "SignalSelectorModel.h"
#include "SimulatedServiceRig.h"
#include "UniversalChartModel.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace qv;
using namespace qv::test;
namespace sim = qv::ble::sim;

namespace {

const QString kalo = QStringLiteral("V2-0417");
const QString kaloWithVitals = QStringLiteral("V2-0388");

struct LiveRig : SimulatedServiceRig
{
    SignalSelectorModel selector;

    LiveRig()
    {
        for (const auto &config : sim::defaultRecorderSet())
            central.addRecorder(config);
        start(SerialQueue::Mode::Inline);
        selector.setService(service.get());
    }
    BluetoothService &s() { return *service; }
    void advance(double seconds) { scheduler.advance(seconds); }
};

// The device time of the newest record of block `letter` in the list its chart draws.
std::optional<std::uint32_t> newestOfBlock(const BluetoothService &s, QChar letter)
{
    auto newest = [](const auto &list) -> std::optional<std::uint32_t> {
        if (list.empty())
            return std::nullopt;
        return list.back().time;
    };
    if (letter == QLatin1Char('M'))
        return newest(s.graphDataM());
    if (letter == QLatin1Char('G'))
        return newest(s.graphDataG());
    return newest(s.graphDataD());
}

// Two entries of one beat list closer than any heart beats.
bool holdsABeatTwice(const QList<IBII> &beats)
{
    for (qsizetype i = 1; i < beats.size(); ++i)
        if (beats.at(i).time - beats.at(i - 1).time < 250)
            return true;
    return false;
}

} // namespace

class TestLiveDataSim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        sharedPeakFinder().setLogSink([](const QString &) {});
        sharedIbi().setLogSink([](const QString &) {});
    }

    void blockRequests_data()
    {
        QTest::addColumn<bool>("useDefault");
        QTest::addColumn<QStringList>("offs"); // switched off one by one before `key` goes on
        QTest::addColumn<QString>("key");
        QTest::addColumn<QChar>("block");
        // "Default", then one signal of a block turned on alone.
        const QList<std::pair<QChar, QStringList>> blocks{
            {QLatin1Char('M'),
             {"ax", "ay", "az", QStringLiteral("\u03C6x"), QStringLiteral("\u03C6y"), QStringLiteral("\u03C6z"), "T_Motility"}},
            {QLatin1Char('G'), {"Gx", "Gy", "Gz"}},
            {QLatin1Char('D'), {"P_Air", "T_Pressure", "Elevation"}}};
        for (const auto &[block, keys] : blocks)
            for (const QString &key : keys)
                QTest::addRow("Default, then %s", qPrintable(key)) << true << QStringList{} << key << block;
        // Every shown signal of a block off, then another one on.
        QTest::newRow("motion off, then az") << false << QStringList{"ax"} << "az" << QChar('M');
        QTest::newRow("magnetic field off, then Gz") << false << QStringList{"Gx"} << "Gz" << QChar('G');
        QTest::newRow("pressure off, then Elevation") << false << QStringList{"P_Air"} << "Elevation" << QChar('D');
    }
    void blockRequests()
    {
        QFETCH(bool, useDefault);
        QFETCH(QStringList, offs);
        QFETCH(QString, key);
        QFETCH(QChar, block);
        LiveRig rig;
        // The raw charts, with a signal of every block shown and the recorder streaming them.
        rig.s().setViewProcessedActive(false);
        QVERIFY(rig.connectAndStream(kalo));
        sim::SimulatedRecorder &recorder = *rig.recorderNamed(kalo);
        for (const QString &shown : {QStringLiteral("Gx"), QStringLiteral("P_Air"), QStringLiteral("ECG2"), QStringLiteral("ECG2")}) {
            rig.selector.toggleSignal(shown);
            rig.advance(1.0);
        }
        QVERIFY(recorder.isBlockSelected('M') && recorder.isBlockSelected('G') && recorder.isBlockSelected('D'));

        if (useDefault) {
            rig.selector.resetToDefaultSignals();
            rig.advance(1.0);
        }
        for (const QString &off : offs) {
            rig.selector.toggleSignal(off);
            rig.advance(1.0);
        }
        QVERIFY(!rig.s().plotSelection().isVisible(key));
        const std::uint32_t asked = recorder.deviceMs();
        rig.selector.toggleSignal(key);
        QVERIFY(rig.s().plotSelection().isVisible(key));
        rig.advance(1.0);
        // Its chart has data from after the tap.
        const std::optional<std::uint32_t> newest = newestOfBlock(rig.s(), block);
        QVERIFY(newest && *newest >= asked);
        QVERIFY(recorder.isBlockSelected(block.toLatin1()));
    }

    // A recorder that streams its legacy blocks only: the app finds the beats and computes the
    // heart rate and HRV itself.
    void heartRateFromDetectedBeats()
    {
        LiveRig rig;
        QVERIFY(rig.connectAndStream(kalo));
        IBI &ibi = sharedIbi();
        const test::RmssdRun rmssdRun = test::watchRmssd(180, [&] { rig.advance(1.0); });
        QVERIFY(!rig.s().qor7Vitals());
        QVERIFY(!ibi.hasValidDeviceHR());
        QCOMPARE(ibi.hrSource(), std::optional<HRSource>(HRSource::computed));
        QVERIFY(rmssdRun.had);
        QVERIFY(rmssdRun.moved);
        bool ok = false;
        const int bpm = ibi.averageHeartRate().toInt(&ok);
        QVERIFY(ok && bpm > 50 && bpm < 85);

        const ChartRenderSnapshot &snapshot = *rig.s().chartSnapshot();
        QVERIFY(snapshot.hrv.size() >= 30);
        QVERIFY(snapshot.heartRate.size() >= 30);
        // Each beat once in the interval list and on its chart; the list holds the whole three
        // minutes (about 66 beats a minute).
        const QList<IBII> intervals = ibi.ibis();
        QVERIFY(!holdsABeatTwice(intervals));
        QVERIFY(intervals.size() > 170 && intervals.size() < 220);
        for (std::size_t i = 1; i < snapshot.ibiIntervals.size(); ++i)
            QVERIFY(snapshot.ibiIntervals[i].time - snapshot.ibiIntervals[i - 1].time >= 250);
    }

    // A recorder that reports its own heart rate and beats: the shown rate is the recorder's,
    // with its status, and each beat enters the interval list once.
    void heartRateFromTheRecorder()
    {
        LiveRig rig;
        QVERIFY(rig.connectAndStream(kaloWithVitals));
        IBI &ibi = sharedIbi();
        rig.advance(1.0);
        QCOMPARE(ibi.hrStatusText(), std::optional<QString>(QStringLiteral("Detecting HR")));
        QVERIFY(!ibi.hasValidDeviceHR());

        rig.advance(10.0);
        QList<int> shown;
        for (int second = 0; second < 60; ++second) {
            rig.advance(1.0);
            QVERIFY(rig.s().qor7Vitals());
            QVERIFY(ibi.hasValidDeviceHR());
            QCOMPARE(ibi.hrSource(), std::optional<HRSource>(HRSource::device));
            QVERIFY(!ibi.hrStatusText());
            QCOMPARE(ibi.averageHeartRate(), QString::number(rig.s().qor7Vitals()->hrBpm));
            shown.append(rig.s().qor7Vitals()->hrBpm);
        }
        // The recorder's rate is an average: it does not swing with every interval.
        const auto [lo, hi] = std::minmax_element(shown.begin(), shown.end());
        QVERIFY2(*hi - *lo <= 8, qPrintable(QStringLiteral("%1 to %2").arg(*lo).arg(*hi)));
        const QList<IBII> intervals = ibi.ibis();
        QVERIFY(!holdsABeatTwice(intervals));
        QVERIFY(intervals.size() > 55);

        rig.recorderNamed(kaloWithVitals)->setLooseElectrode(true);
        rig.advance(2.0);
        QCOMPARE(ibi.hrStatusText(), std::optional<QString>(QStringLiteral("Check contact")));
        QVERIFY(!ibi.hasValidDeviceHR());
    }

    // Every frame of a sweep draws the previous lap from one window before its newest sample on,
    // so that lap runs up to the sweep head: no blank band before it, and no far edge that jumps
    // as the store trims its lists. Drawn as the raw screen's ECG chart draws it, from the
    // published snapshot at the frame's display time.
    void sweepPreviousLapReachesTheHead_data()
    {
        QTest::addColumn<int>("windowSeconds");
        QTest::newRow("5 s") << 5;
        QTest::newRow("30 s") << 30;
        QTest::newRow("120 s") << 120;
    }
    void sweepPreviousLapReachesTheHead()
    {
        QFETCH(int, windowSeconds);
        PlotScaleSettings &fast = fastPlotScale();
        const int before = fast.selectedInterval();
        fast.setSelectedInterval(windowSeconds);
        auto restore = qScopeGuard([&] { fast.setSelectedInterval(before); });

        LiveRig rig;
        rig.s().setViewProcessedActive(false);
        QVERIFY(rig.connectAndStream(kalo));
        rig.s().setLivedata(true);
        // More than a lap, so the previous one fills the window.
        rig.advance(windowSeconds + 3.0);

        const std::uint32_t total = std::uint32_t(windowSeconds) * 1000;
        ChartSurfaceModel surface;
        UniversalChartCoordinator coordinator;
        double lastFar = -1, lastHead = -1;
        int frames = 0;
        // Long enough for a dozen trims of the store's windows.
        for (int frame = 0; frame < 40; ++frame) {
            rig.advance(BluetoothService::renderTickSeconds);
            const std::shared_ptr<const ChartRenderSnapshot> snapshot = rig.s().chartSnapshot();
            const double shown = rig.s().chartDisplayTime();
            QVERIFY(shown >= 0);
            UniversalChartModel chart;
            chart.graphID = QStringLiteral("ECG");
            chart.totalTime = total;
            chart.data = {snapshot->ecg1};
            chart.displayTime = std::uint32_t(std::llround(shown));
            {
                UpdateSuspender batch(surface);
                if (needsConfigure(surface, coordinator, chart))
                    configureSurface(surface, coordinator, chart, ChartPalette{});
                updateChart(surface, coordinator, chart, 1'700'000'000.0);
            }
            const XyDataSeries &line = *surface.renderableSeries[0]->dataSeries;
            const std::vector<double> &xs = line.xValues();
            QVERIFY(xs.size() > 10);
            // The samples' spacing on the sweep, in seconds.
            double step = 0;
            for (std::size_t i = 1; i < xs.size(); ++i) {
                if (xs[i] > xs[i - 1])
                    step = std::max(step, std::min(xs[i] - xs[i - 1], 0.05));
            }
            // The line runs from the previous lap's oldest sample (its far edge) to the head.
            const double head = xs.back();
            const double far = xs.front();
            double band = far - head;
            if (band < 0)
                band += windowSeconds;
            QVERIFY2(band <= step + 1e-6,
                     qPrintable(QStringLiteral("frame %1: the previous lap starts %2 s ahead of the head (a sample is %3 s)")
                                    .arg(frame)
                                    .arg(band)
                                    .arg(step)));
            // The far edge moves with the head, never by a trim's step.
            if (lastFar >= 0) {
                auto moved = [&](double from, double to) { return std::fmod(to - from + windowSeconds, double(windowSeconds)); };
                QVERIFY2(std::abs(moved(lastFar, far) - moved(lastHead, head)) <= 2 * step + 1e-6,
                         qPrintable(QStringLiteral("frame %1: head moved %2 s, far edge %3 s")
                                        .arg(frame)
                                        .arg(moved(lastHead, head))
                                        .arg(moved(lastFar, far))));
            }
            lastFar = far;
            lastHead = head;
            ++frames;
        }
        QCOMPARE(frames, 40);
    }

    // A recorder started with its alarms: low battery, nearly full card and a loose electrode
    // each reach the user once it records.
    void alarmsReachable()
    {
        LiveRig rig;
        sim::startWithAlarms(*rig.recorderNamed(kaloWithVitals));
        QVERIFY(rig.connectAndStream(kaloWithVitals));
        rig.advance(3.0);
        QVERIFY(rig.s().recording());
        QStringList asked;
        for (const NotificationRequest &r : rig.notifier.requests())
            asked << r.identifier;
        asked << rig.notifier.refusedIdentifiers();
        for (const QString &alarm : {QStringLiteral("Low Battery Alarm"), QStringLiteral("Low Storage Alarm"),
                                     QStringLiteral("Electrode Alarm")})
            QVERIFY2(asked.contains(alarm), qPrintable(alarm));
        QVERIFY(rig.s().BatteryPercentValue() <= 10);
        QVERIFY(rig.s().showLooseElectrodeDetection());
    }
};

QTEST_GUILESS_MAIN(TestLiveDataSim)
#include "tst_livedatasim.moc"
