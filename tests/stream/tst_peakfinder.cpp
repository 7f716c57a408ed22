#include "IBI.h"
#include "PeakFinder.h"
#include "PlotScaleSettings.h"
#include "SystemSounds.h"

#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <map>
#include <vector>

using namespace qv;

namespace {

// One R-wave of a filtered ECG: sample offset from the peak -> fraction of the amplitude.
using Shape = std::map<int, double>;
const Shape symmetric{{-2, 0.1}, {-1, 0.5}, {0, 1.0}, {1, 0.5}, {2, 0.1}};

// A synthetic filtered ECG1 at 100 samples per second: a flat baseline with R-waves at the
// given sample indices.
std::vector<double> ecg(int samples, const std::vector<int> &peaks, double amplitude, const Shape &shape = symmetric)
{
    std::vector<double> v(std::size_t(samples), 0.0);
    for (int p : peaks) {
        for (const auto &[offset, fraction] : shape) {
            const int i = p + offset;
            if (i >= 0 && i < samples)
                v[std::size_t(i)] = amplitude * fraction;
        }
    }
    return v;
}

std::vector<int> every(int first, int step, int samples)
{
    std::vector<int> peaks;
    for (int p = first; p < samples; p += step)
        peaks.push_back(p);
    return peaks;
}

// A detector with its own beat model and windows, so tests do not share state.
struct Rig
{
    PlotScaleSettings fast{PlotScaleSettings::fastChoices(), 5};
    PlotScaleSettings slow{PlotScaleSettings::slowChoices(), 60};
    IBI model;
    peakFinder detector{&model};
    RecordingSystemSounds sounds;
    QStringList lines;
    std::vector<A_block> store;

    Rig()
    {
        model.setPlotScales(&fast, &slow);
        model.setLogSink([](const QString &) {});
        detector.setLogSink([this](const QString &line) { lines.append(line); });
        detector.setSoundPlayer(&sounds);
    }

    // Feeds the samples with times t0, t0 + step, ...; returns the indices of reported beats.
    std::vector<int> run(const std::vector<double> &values, std::uint32_t t0 = 1000, std::uint32_t step = 10)
    {
        std::vector<int> beats;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::uint32_t time = t0 + std::uint32_t(i) * step;
            if (detector.process(time, store, values[i]))
                beats.push_back(int(i));
            A_block a;
            a.time = time;
            store.push_back(a);
        }
        return beats;
    }
};

} // namespace

class TestPeakFinder : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    void syntheticEcg_data();
    void syntheticEcg();
    void constantSignalNeverBeats_data();
    void constantSignalNeverBeats();
    void thresholdDecaysFromCreation();
    void thresholdAfterABeat_data();
    void thresholdAfterABeat();
    void refractoryPeriod();
    void newestMustFallBelowAThird();
    void equalMaximaOlderFirst();
    void equalMaximaNewerOneSampleLater();
    void ringWrapsAroundIndexZero_data();
    void ringWrapsAroundIndexZero();
    void parabolicPeakVertex();
    void beatTimeIsClamped_data();
    void beatTimeIsClamped();
    void beatNearTheClockStart();
    void beatNearTheClockEnd();
    void missingSamplesInsideTheWindow_data();
    void missingSamplesInsideTheWindow();
    void learnedStateCarriesAcrossAGap();
    void soundOnlyWhileActive();
    void processWideSoundPlayer();
    void consoleLine();
    void beatLinesOff();
    void sharedDetector();
    void formatsDoubles_data();
    void formatsDoubles();
};

void TestPeakFinder::initialState()
{
    peakFinder f;
    QCOMPARE(f.peakTriggerLevel(), 25000.0);
    QCOMPARE(f.bufferSize(), 7);
    QCOMPARE(f.peakOffsetIndex(), 4);
    QCOMPARE(f.counter(), std::int64_t(-1));
    QCOMPARE(f.ringBuffer(), std::vector<double>(7, 0.0));
    QCOMPARE(f.samplesSinceLastPeak(), std::int64_t(0));
    QCOMPARE(f.runningMax(), 0.0);
}

void TestPeakFinder::syntheticEcg_data()
{
    QTest::addColumn<int>("bpm");
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<int>("beats");
    QTest::addColumn<int>("firstBeatSample");
    QTest::addColumn<QList<int>>("intervals");

    // Ten seconds (1000 samples from t = 1000 ms), R-waves from sample 50 on. A beat is reported
    // three samples after its peak, once the threshold (25000 falling towards 2500 by 1 % per
    // sample) is below the peak.
    QTest::newRow("60 bpm, 30000") << 60 << 30000.0 << 10 << 53 << QList<int>(9, 1000);
    QTest::newRow("75 bpm, 30000") << 75 << 30000.0 << 12 << 53 << QList<int>(11, 800);
    // 500 ms is outside 0.7-1.7 of the starting reference 800: two rejections, then taken.
    QTest::newRow("120 bpm, 30000") << 120 << 30000.0 << 19 << 53 << QList<int>(16, 500);
    // 8000 needs 141 samples of threshold decay: the R-wave at 150 is the first found.
    QTest::newRow("60 bpm, 8000") << 60 << 8000.0 << 9 << 153 << QList<int>(8, 1000);
    // At 75 bpm the wave at 130 is still below the threshold; the one at 210 is found.
    QTest::newRow("75 bpm, 8000") << 75 << 8000.0 << 10 << 213 << QList<int>(9, 800);
    QTest::newRow("60 bpm, 2000: below the floor") << 60 << 2000.0 << 0 << -1 << QList<int>();
}

void TestPeakFinder::syntheticEcg()
{
    QFETCH(int, bpm);
    QFETCH(double, amplitude);
    QFETCH(int, beats);
    QFETCH(int, firstBeatSample);
    QFETCH(QList<int>, intervals);

    Rig rig;
    const int period = 6000 / bpm;
    const std::vector<int> found = rig.run(ecg(1000, every(50, period, 1000), amplitude));
    QCOMPARE(int(found.size()), beats);
    QCOMPARE(rig.lines.size(), beats);
    if (beats == 0) {
        QVERIFY(rig.model.allPeaks().isEmpty());
        return;
    }
    QCOMPARE(found.front(), firstBeatSample);
    for (std::size_t i = 1; i < found.size(); ++i)
        QCOMPARE(found[i] - found[i - 1], period);

    // A symmetric wave needs no refinement: the beat is the reporting sample's time, stored 40 ms
    // earlier.
    const std::uint32_t firstTime = 1000 + 10 * std::uint32_t(firstBeatSample);
    const QList<IBII> peaks = rig.model.allPeaks();
    QCOMPARE(peaks.size(), beats);
    QCOMPARE(peaks.front().time, firstTime - 40);
    QCOMPARE(peaks.front().valueTop, amplitude);
    QCOMPARE(rig.model.previousBeatTime(), 1000 + 10 * std::uint32_t(found.back()));

    QList<int> got;
    for (const IBII &beat : rig.model.ibis())
        got.append(int(beat.interval));
    QCOMPARE(got, intervals);
}

void TestPeakFinder::constantSignalNeverBeats_data()
{
    QTest::addColumn<double>("level");
    QTest::newRow("0") << 0.0;
    QTest::newRow("2500") << 2500.0;
    QTest::newRow("5000") << 5000.0;
    QTest::newRow("100000") << 100000.0;
    QTest::newRow("-30000") << -30000.0;
}

void TestPeakFinder::constantSignalNeverBeats()
{
    QFETCH(double, level);
    Rig rig;
    QVERIFY(rig.run(std::vector<double>(3000, level)).empty());
    QVERIFY(rig.detector.peakTriggerLevel() >= 2500.0);
}

void TestPeakFinder::thresholdDecaysFromCreation()
{
    Rig rig;
    rig.run(std::vector<double>(1, 0.0));
    QCOMPARE(rig.detector.peakTriggerLevel(), 25000.0 * 0.99 + 2500.0 * 0.01);
    rig.run(std::vector<double>(199, 0.0));
    QVERIFY(std::fabs(rig.detector.peakTriggerLevel() - (2500.0 + 22500.0 * std::pow(0.99, 200))) < 1e-6);
}

void TestPeakFinder::thresholdAfterABeat_data()
{
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<int>("peakSample");
    QTest::addColumn<double>("threshold");
    QTest::newRow("0.55 of the peak") << 30000.0 << 50 << 16500.0;
    // 4000 is found only after ~270 samples of decay; 0.55 x 4000 = 2200 is raised to the floor.
    QTest::newRow("floor") << 4000.0 << 300 << 2500.0;
}

void TestPeakFinder::thresholdAfterABeat()
{
    QFETCH(double, amplitude);
    QFETCH(int, peakSample);
    QFETCH(double, threshold);
    Rig rig;
    const std::vector<int> found = rig.run(ecg(peakSample + 4, {peakSample}, amplitude));
    QCOMPARE(found, std::vector<int>{peakSample + 3});
    QCOMPARE(rig.detector.peakTriggerLevel(), threshold);
    QCOMPARE(rig.detector.samplesSinceLastPeak(), std::int64_t(0));
}

void TestPeakFinder::refractoryPeriod()
{
    {
        // 30 samples apart: the second (taller) wave is ignored but still feeds the running max.
        Rig rig;
        const std::vector<double> v = ecg(120, {50}, 30000.0);
        std::vector<double> w = ecg(120, {80}, 40000.0);
        for (std::size_t i = 0; i < v.size(); ++i)
            w[i] += v[i];
        std::vector<int> found;
        for (std::size_t i = 0; i < w.size(); ++i) {
            const std::vector<int> f = rig.run({w[i]}, 1000 + 10 * std::uint32_t(i));
            if (!f.empty())
                found.push_back(int(i));
            if (i == 80)
                QCOMPARE(rig.detector.runningMax(), 40000.0);
        }
        QCOMPARE(found, std::vector<int>{53});
    }
    {
        // 31 samples apart: both are found.
        Rig rig;
        std::vector<double> w = ecg(120, {50, 81}, 30000.0);
        QCOMPARE(rig.run(w), (std::vector<int>{53, 84}));
    }
}

void TestPeakFinder::newestMustFallBelowAThird()
{
    // The three samples after the peak stay at exactly a third of it: never reported.
    Rig rig;
    const Shape plateau{{0, 1.0}, {1, 1.0 / 3.0}, {2, 1.0 / 3.0}, {3, 1.0 / 3.0}};
    QVERIFY(rig.run(ecg(200, {50}, 30000.0, plateau)).empty());
}

void TestPeakFinder::equalMaximaOlderFirst()
{
    Rig rig;
    const Shape twin{{-1, 0.3}, {0, 1.0}, {1, 1.0}, {2, 0.2}};
    const std::vector<int> found = rig.run(ecg(100, {50}, 30000.0, twin));
    QCOMPARE(found, std::vector<int>{53});
    // Centre 50 with its newer twin: the vertex leans 5 ms towards the newer sample.
    const IBII peak = rig.model.allPeaks().front();
    QCOMPARE(rig.model.previousBeatTime(), 1000u + 530u + 5u);
    QCOMPARE(peak.time, 1000u + 530u + 5u - 40u);
    QVERIFY(std::fabs(peak.valueTop - 30000.0 * 1.0875) < 1e-6);
}

void TestPeakFinder::equalMaximaNewerOneSampleLater()
{
    // With the older twin in the centre the newest sample is still half the peak; one sample
    // later the newer twin is the centre and is taken.
    Rig rig;
    const Shape twin{{-1, 0.3}, {0, 1.0}, {1, 1.0}, {2, 0.5}, {3, 0.5}};
    const std::vector<int> found = rig.run(ecg(100, {50}, 30000.0, twin));
    QCOMPARE(found, std::vector<int>{54});
    const IBII peak = rig.model.allPeaks().front();
    QCOMPARE(rig.model.previousBeatTime(), 1000u + 540u - 5u);
    QVERIFY(std::fabs(peak.valueTop - 30000.0 * 1.0625) < 1e-6);
}

void TestPeakFinder::ringWrapsAroundIndexZero_data()
{
    QTest::addColumn<int>("peakSample");
    // The centre slot is peak % 7: 0 puts the older neighbour in slot 6, 6 the newer in slot 0.
    QTest::newRow("centre in slot 0") << 35;
    QTest::newRow("centre in slot 6") << 41;
    QTest::newRow("centre in slot 2") << 37;
}

void TestPeakFinder::ringWrapsAroundIndexZero()
{
    QFETCH(int, peakSample);
    Rig rig;
    const Shape leaning{{-1, 0.4}, {0, 1.0}, {1, 0.6}};
    const std::vector<int> found = rig.run(ecg(peakSample + 10, {peakSample}, 30000.0, leaning));
    QCOMPARE(found, std::vector<int>{peakSample + 3});
    // Newer neighbour 0.6, older 0.4: the vertex is 1 ms later and 0.5 % higher.
    const std::uint32_t reported = 1000 + 10 * std::uint32_t(peakSample + 3);
    QCOMPARE(rig.model.previousBeatTime(), reported + 1);
    QVERIFY(std::fabs(rig.model.allPeaks().front().valueTop - 30000.0 * 1.005) < 1e-6);
}

void TestPeakFinder::parabolicPeakVertex()
{
    const ParabolicPeak flat = parabolicPeak(5.0, 5.0, 5.0, 0.01);
    QCOMPARE(flat.offset, 0.0);
    QCOMPARE(flat.height, 5.0);
    const ParabolicPeak sym = parabolicPeak(1.0, 2.0, 1.0, 0.01);
    QCOMPARE(sym.offset, 0.0);
    QCOMPARE(sym.height, 2.0);
    // Leaning towards the newer sample: negative offset, at most half a sample.
    const ParabolicPeak lean = parabolicPeak(2.0, 2.0, 0.0, 0.01);
    QCOMPARE(lean.offset, -0.005);
    QCOMPARE(lean.height, 2.25);
}

void TestPeakFinder::beatTimeIsClamped_data()
{
    QTest::addColumn<quint32>("time");
    QTest::addColumn<double>("offset");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("ordinary") << 10000u << 0.0 << 10000u;
    QTest::newRow("earlier by 5 ms") << 10000u << 0.005 << 9995u;
    QTest::newRow("later by 1 ms") << 10000u << -0.001 << 10001u;
    QTest::newRow("at 0, earlier") << 0u << 0.005 << 0u;
    QTest::newRow("at 2, earlier") << 2u << 0.005 << 0u;
    QTest::newRow("at 5, earlier") << 5u << 0.005 << 0u;
    QTest::newRow("at 10, earlier") << 10u << 0.005 << 5u;
    QTest::newRow("at the top, later") << 4294967295u << -0.005 << 4294967295u;
    QTest::newRow("near the top, later") << 4294967292u << -0.005 << 4294967295u;
    QTest::newRow("near the top, within") << 4294967290u << -0.004 << 4294967294u;
}

void TestPeakFinder::beatTimeIsClamped()
{
    QFETCH(quint32, time);
    QFETCH(double, offset);
    QFETCH(quint32, expected);
    QCOMPARE(peakFinder::beatTime(time, offset), expected);
}

void TestPeakFinder::beatNearTheClockStart()
{
    // Samples 1 ms apart from 0; an R-wave leaning to its older side is dated 1 ms early, at 37 ms,
    // and the beat model's 40 ms shift stops at 0.
    Rig rig;
    const Shape leaning{{-1, 0.6}, {0, 1.0}, {1, 0.4}};
    QCOMPARE(rig.run(ecg(45, {35}, 30000.0, leaning), 0, 1), std::vector<int>{38});
    QCOMPARE(rig.model.previousBeatTime(), 37u);
    QCOMPARE(rig.model.allPeaks().front().time, 0u);
}

void TestPeakFinder::beatNearTheClockEnd()
{
    // The reporting sample carries the largest device time and the vertex leans later.
    Rig rig;
    const Shape leaning{{-1, 0.4}, {0, 1.0}, {1, 0.6}};
    const std::uint32_t t0 = 4294967295u - 38u;
    QCOMPARE(rig.run(ecg(39, {35}, 30000.0, leaning), t0, 1), std::vector<int>{38});
    QCOMPARE(rig.model.previousBeatTime(), 4294967295u);
    QCOMPARE(rig.model.allPeaks().front().time, 4294967295u - 40u);
}

void TestPeakFinder::missingSamplesInsideTheWindow_data()
{
    QTest::addColumn<int>("from");      // the first sample index that is missing or moved
    QTest::addColumn<int>("missing");   // samples left out from there
    QTest::addColumn<qint64>("shift");  // ms added to the times from there on
    QTest::addColumn<quint32>("t0");    // the first sample's time
    QTest::addColumn<QList<int>>("reported");

    // R-waves at 50, 130, 210 and 290, each reported three samples later. Samples are 10 ms
    // apart; a window is judged only when its seven samples came without a gap between them.
    const QList<int> all{53, 133, 213, 293};
    const QList<int> without130{53, 213, 293};
    QTest::newRow("gap between beats") << 90 << 5 << qint64(0) << 1000u << all;
    QTest::newRow("gap over the peak") << 128 << 5 << qint64(0) << 1000u << without130;
    // The peak is there, but the samples that show it falling are not: judged from samples
    // that came a gap later, it would be dated 20 ms late.
    QTest::newRow("gap between the peak and its report") << 131 << 2 << qint64(0) << 1000u << without130;
    QTest::newRow("one sample missing two before the peak") << 128 << 1 << qint64(0) << 1000u << without130;
    QTest::newRow("gap just before the window") << 120 << 7 << qint64(0) << 1000u << all;
    QTest::newRow("gap just after the report") << 134 << 6 << qint64(0) << 1000u << all;
    // A new run of the recorder's clock is no gap in the signal but still a break in time.
    QTest::newRow("clock back between the peak and its report") << 132 << 0 << qint64(-5000) << 100000u << without130;
    QTest::newRow("one sample 15 ms later") << 132 << 0 << qint64(5) << 1000u << all;
    QTest::newRow("one sample 16 ms later") << 132 << 0 << qint64(6) << 1000u << without130;
    // The 32-bit clock passes zero at sample 131: a step like any other.
    QTest::newRow("clock wraps between the peak and its report") << 0 << 0 << qint64(0) << quint32(4294967296ull - 1310) << all;
}

void TestPeakFinder::missingSamplesInsideTheWindow()
{
    QFETCH(int, from);
    QFETCH(int, missing);
    QFETCH(qint64, shift);
    QFETCH(quint32, t0);
    QFETCH(QList<int>, reported);

    const std::vector<double> values = ecg(320, {50, 130, 210, 290}, 30000.0);
    Rig rig;
    QList<int> found;
    for (int i = 0; i < int(values.size()); ++i) {
        if (i >= from && i < from + missing)
            continue;
        const auto time = std::uint32_t(qint64(t0) + 10 * qint64(i) + (i >= from ? shift : 0));
        if (rig.detector.process(time, rig.store, values[std::size_t(i)])) {
            found.append(i);
            // Dated as without the gap: a symmetric wave by its reporting sample.
            QCOMPARE(rig.model.previousBeatTime(), time);
        }
    }
    QCOMPARE(found, reported);
}

void TestPeakFinder::learnedStateCarriesAcrossAGap()
{
    // The same samples, one detector with 50 ms of samples missing after the first beat: the
    // threshold, running maximum and refractory count go on as if nothing was missing, so the
    // smaller wave after the gap is found just the same.
    std::vector<double> values = ecg(200, {50}, 30000.0);
    for (const auto &[offset, fraction] : symmetric)
        values[std::size_t(140 + offset)] = 18000.0 * fraction;
    Rig whole;
    Rig gapped;
    std::vector<int> wholeBeats, gappedBeats;
    for (int i = 0; i < int(values.size()); ++i) {
        const double v = values[std::size_t(i)];
        if (whole.detector.process(1000 + 10 * std::uint32_t(i), whole.store, v))
            wholeBeats.push_back(i);
        if (gapped.detector.process(1000 + 10 * std::uint32_t(i) + (i >= 80 ? 50u : 0u), gapped.store, v))
            gappedBeats.push_back(i);
        if (i == 80) {
            QCOMPARE(gapped.detector.contiguousSamples(), 1);
            QCOMPARE(gapped.detector.peakTriggerLevel(), whole.detector.peakTriggerLevel());
            QCOMPARE(gapped.detector.runningMax(), whole.detector.runningMax());
            QCOMPARE(gapped.detector.samplesSinceLastPeak(), whole.detector.samplesSinceLastPeak());
            QCOMPARE(gapped.detector.counter(), whole.detector.counter());
        }
    }
    QCOMPARE(wholeBeats, (std::vector<int>{53, 143}));
    QCOMPARE(gappedBeats, wholeBeats);
    QCOMPARE(gapped.detector.peakTriggerLevel(), whole.detector.peakTriggerLevel());
}

void TestPeakFinder::soundOnlyWhileActive()
{
    Rig rig;
    rig.run(ecg(300, every(50, 100, 300), 30000.0));
    QVERIFY(rig.sounds.played().isEmpty());
    QCOMPARE(rig.lines.size(), 3); // the console line is written for every beat
    rig.model.setSoundActive(true);
    rig.run(ecg(300, every(50, 100, 300), 30000.0), 4000);
    QCOMPARE(rig.sounds.played(), (QVector<int>{1258, 1258, 1258}));
}

void TestPeakFinder::processWideSoundPlayer()
{
    RecordingSystemSounds global;
    setBeatSoundPlayer(&global);
    {
        PlotScaleSettings fast{PlotScaleSettings::fastChoices(), 5};
        PlotScaleSettings slow{PlotScaleSettings::slowChoices(), 60};
        IBI model;
        model.setPlotScales(&fast, &slow);
        model.setLogSink([](const QString &) {});
        model.setSoundActive(true);
        peakFinder detector(&model);
        detector.setLogSink([](const QString &) {});
        std::vector<A_block> none;
        const std::vector<double> v = ecg(60, {50}, 30000.0);
        for (std::size_t i = 0; i < v.size(); ++i)
            detector.process(1000 + 10 * std::uint32_t(i), none, v[i]);
    }
    setBeatSoundPlayer(nullptr);
    QCOMPARE(global.played(), QVector<int>{1258});
}

void TestPeakFinder::consoleLine()
{
    Rig rig;
    rig.run(ecg(60, {50}, 30000.0));
    QCOMPARE(rig.lines.size(), 1);
    static const QRegularExpression pattern(
        QStringLiteral("^new peak found, new peak trigger level: 16500\\.0-{36}\\d{1,2}:\\d{1,2}:\\d{1,2}$"));
    QVERIFY2(pattern.match(rig.lines.front()).hasMatch(), qPrintable(rig.lines.front()));
}

// With "stream.beats" off the detector and the beat model write no line, and nothing else
// changes: the same beats, trigger level and intervals.
void TestPeakFinder::beatLinesOff()
{
    const std::vector<double> values = ecg(300, every(50, 100, 300), 30000.0);
    Rig on;
    QStringList onModelLines;
    on.model.setLogSink([&onModelLines](const QString &line) { onModelLines.append(line); });
    const std::vector<int> beats = on.run(values);
    QStringList modelLines;
    Rig off;
    off.model.setLogSink([&modelLines](const QString &line) { modelLines.append(line); });
    QLoggingCategory::setFilterRules(QStringLiteral("stream.beats.info=false"));
    const std::vector<int> beatsOff = off.run(values);
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(on.lines.size(), 3);
    QVERIFY(!onModelLines.isEmpty());
    QVERIFY(off.lines.isEmpty());
    QVERIFY(modelLines.isEmpty());
    QCOMPARE(beatsOff, beats);
    QCOMPARE(off.detector.peakTriggerLevel(), on.detector.peakTriggerLevel());
    QCOMPARE(off.model.ibis(), on.model.ibis());
}

void TestPeakFinder::sharedDetector()
{
    peakFinder &shared = sharedPeakFinder();
    QCOMPARE(&shared, &sharedPeakFinder());
    QCOMPARE(shared.counter(), std::int64_t(-1));
    QCOMPARE(shared.peakTriggerLevel(), 25000.0);
}

void TestPeakFinder::formatsDoubles_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 2500.0 << QStringLiteral("2500.0");
    QTest::newRow("fraction") << 16523.25 << QStringLiteral("16523.25");
    QTest::newRow("shortest") << 0.1 << QStringLiteral("0.1");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0.0");
    QTest::newRow("large") << 1e20 << QStringLiteral("1e+20");
}

void TestPeakFinder::formatsDoubles()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatDouble(value), text);
}

QTEST_GUILESS_MAIN(TestPeakFinder)
#include "tst_peakfinder.moc"
