// A recorded minute of the simulated Kalo and EDA Vorn streams through ingest and snapshot
// building, compared bit for bit with digests kept in tests/data/snapshot-digests.txt. The
// digests were taken before the hot paths were tuned: any change in a decoded, filtered,
// detected, windowed or decimated value shows here as a changed line.
//
// QORVIEW_WRITE_SNAPSHOT_DIGESTS=<file> writes the digests of the current code to that file
// instead of comparing (for a deliberate change of output only).
#include "Digest.h"
#include "IBI.h"
#include "PeakFinder.h"
#include "PlotScaleSettings.h"
#include "SimulatedServiceRig.h"
#include "SnapshotBuilder.h"
#include "TestSupport.h"

#include <QFile>
#include <QtTest>

#include <cstring>

using namespace qv;
using namespace qv::test;
namespace sim = qv::ble::sim;

namespace {

// Everything a chart reads from a snapshot, except the wall-clock time of the build.
QString snapshotLine(const QString &label, const ChartRenderSnapshot &s)
{
    Digest d;
    d.u64(s.dataVersion);
    d.u64(s.recordingStartTime);
    d.u64(s.latestStreamTime);
    for (const auto *markers : {&s.markersFast, &s.markersSlow}) {
        d.u64(markers->size());
        for (const I_block &m : *markers) {
            d.u64(m.time);
            d.text(m.MarkerText);
            d.u64(std::uint64_t(std::int64_t(m.phaseIndex)));
        }
    }
    for (int i = 0; i < kSnapshotSeriesCount; ++i) {
        const auto &series = s.series(static_cast<SeriesId>(i));
        d.u64(series.size());
        d.points(series);
    }
    d.u64(s.graphDataPeaks.size());
    for (const IBII &b : s.graphDataPeaks) {
        d.u64(b.time);
        d.u64(b.interval);
        d.f64(b.valueTop);
    }
    return QStringLiteral("%1 %2 %3")
        .arg(label)
        .arg(snapshotPointCount(s))
        .arg(QString::number(d.h, 16).rightJustified(16, QLatin1Char('0')));
}

template<class Record>
void shiftTime(Record &r, std::uint32_t by)
{
    if constexpr (requires { r.timeMs; })
        r.timeMs += by;
    else
        r.time += by;
}

// The list followed by `copies - 1` repeats of itself, each moved on by `period` ms.
template<class List>
void tile(List &list, int copies, std::uint32_t period)
{
    const List one = list;
    for (int k = 1; k < copies; ++k) {
        for (auto r : one) {
            shiftTime(r, period * std::uint32_t(k));
            list.push_back(r);
        }
    }
}

// The minute's source repeated: long enough that every record series is cut down to the
// chart's point limit.
ChartSnapshotSource tiled(ChartSnapshotSource s, int copies)
{
    const std::uint32_t period = 61'000;
    tile(s.markersFast, copies, period);
    tile(s.markersSlow, copies, period);
    tile(s.aData, copies, period);
    tile(s.mData, copies, period);
    tile(s.gData, copies, period);
    tile(s.dData, copies, period);
    tile(s.bData, copies, period);
    tile(s.respData, copies, period);
    tile(s.sclData, copies, period);
    tile(s.qor7Metrics, copies, period);
    tile(s.peaks, copies, period);
    tile(s.ibiIntervals, copies, period);
    tile(s.rPeakHeights, copies, period);
    tile(s.hrv, copies, period);
    return s;
}

} // namespace

class TestSnapshotDigests : public QObject
{
    Q_OBJECT

    QStringList m_lines;

    // A minute of the named recorder's stream, a snapshot built every second at the default
    // windows, then one at the largest windows and the decimated builds of its source repeated.
    void recordMinute(const QString &name, sim::RecorderModel model, const QString &tag)
    {
        sharedIbi().clearAllPeaks();
        sharedIbi().clearIbis();
        fastPlotScale().setSelectedInterval(PlotScaleSettings::fastDefault);
        slowPlotScale().setSelectedInterval(PlotScaleSettings::slowDefault);

        SimulatedServiceRig rig;
        rig.central.addRecorder(SimulatedServiceRig::recorder(
            QStringLiteral("6F1C0B2A-0000-4000-8000-0000000000%1").arg(int(model) + 10), name, model));
        BluetoothService &service = rig.start(SerialQueue::Mode::Inline);
        QVERIFY(rig.connectAndStream(name));

        for (int second = 1; second <= 60; ++second) {
            rig.scheduler.advance(1.0);
            m_lines << snapshotLine(QStringLiteral("%1 t=%2").arg(tag).arg(second), *service.buildChartSnapshot());
        }

        fastPlotScale().setSelectedInterval(fastPlotScale().largestInterval());
        slowPlotScale().setSelectedInterval(slowPlotScale().largestInterval());
        rig.scheduler.advance(0.5);
        m_lines << snapshotLine(tag + QStringLiteral(" largest"), *service.buildChartSnapshot());

        ChartSnapshotSource source;
        {
            std::lock_guard lock(service.streamDataLock);
            source = service.makeChartSnapshotSource();
        }
        QVERIFY(!source.aData.empty() || !source.qor7Metrics.empty());
        for (int copies : {3, 50}) {
            const ChartRenderSnapshot s = buildChartSnapshot(tiled(source, copies), QDateTime());
            m_lines << snapshotLine(QStringLiteral("%1 x%2").arg(tag).arg(copies), s);
        }

        fastPlotScale().setSelectedInterval(PlotScaleSettings::fastDefault);
        slowPlotScale().setSelectedInterval(PlotScaleSettings::slowDefault);
    }

private slots:
    void initTestCase()
    {
        sharedPeakFinder().setLogSink([](const QString &) {});
        sharedIbi().setLogSink([](const QString &) {});
    }

    void recordedMinutesMatchTheirDigests()
    {
        recordMinute(QStringLiteral("V2-0417"), sim::RecorderModel::Kalo, QStringLiteral("kalo"));
        recordMinute(QStringLiteral("V2-0031"), sim::RecorderModel::EdaVorn, QStringLiteral("edavorn"));

        const QByteArray out = qgetenv("QORVIEW_WRITE_SNAPSHOT_DIGESTS");
        if (!out.isEmpty()) {
            QFile file(QString::fromLocal8Bit(out));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(m_lines.join(QLatin1Char('\n')).toUtf8() + '\n');
            QSKIP("digests written");
        }

        QFile file(qv::test::dataPath(QStringLiteral("snapshot-digests.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList expected = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(m_lines.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(m_lines.at(i), expected.at(i));
    }
};

QTEST_GUILESS_MAIN(TestSnapshotDigests)
#include "tst_snapshotdigests.moc"
