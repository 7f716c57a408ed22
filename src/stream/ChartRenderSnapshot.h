#pragma once

#include "Records.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

// The 42 chart series of a snapshot, in declaration order.
enum class SeriesId : int {
    ecg1, ecg2, z0, z0Filtered, respiration, vSource, sclFast,
    ax, ay, az, phix, phiy, phiz, gx, gy, gz,
    pAir, elevation, tPressure, tAdc, tMotility, tickDiff, battery,
    respSlow, sclSlow, rPeakHeights, ibiIntervals, heartRate, hrv,
    edaScl, edaConductanceTotal, edaConductanceReal, edaConductanceImag, edaQuality, edaFreqHz,
    edaLockinMag, edaLockinPhasic, edaGamma2, edaGInphase, edaPhiDeg, edaGFastUs, edaConductanceRatio,
};
inline constexpr int kSnapshotSeriesCount = 42;

// The field name of a series ("ecg1", "heartRate", ...), and back.
QString seriesName(SeriesId id);
std::optional<SeriesId> seriesIdFromName(QStringView name);
// The beat series hold one point per beat rather than a sampled signal.
bool isBeatSeries(SeriesId id);

// The immutable frame every chart pane reads: all chart series (each in time order, most cut
// down to at most 12,000 points), the markers of the fast and slow windows and the detected
// R peaks. Built on the snapshot queue, published as std::shared_ptr<const ChartRenderSnapshot>
// and never changed afterwards.
struct ChartRenderSnapshot
{
    QDateTime timestamp;                  // wall-clock time of the build
    std::uint64_t dataVersion = 0;
    std::uint32_t recordingStartTime = 0; // device ms
    std::uint32_t latestStreamTime = 0;   // device ms
    std::vector<I_block> markersFast;
    std::vector<I_block> markersSlow;
    std::vector<DataBlock> ecg1;
    std::vector<DataBlock> ecg2;
    std::vector<DataBlock> z0;
    std::vector<DataBlock> z0Filtered;
    std::vector<DataBlock> respiration;
    std::vector<DataBlock> vSource;
    std::vector<DataBlock> sclFast;
    std::vector<DataBlock> ax;
    std::vector<DataBlock> ay;
    std::vector<DataBlock> az;
    std::vector<DataBlock> phix;
    std::vector<DataBlock> phiy;
    std::vector<DataBlock> phiz;
    std::vector<DataBlock> gx;
    std::vector<DataBlock> gy;
    std::vector<DataBlock> gz;
    std::vector<DataBlock> pAir;
    std::vector<DataBlock> elevation;
    std::vector<DataBlock> tPressure;
    std::vector<DataBlock> tAdc;
    std::vector<DataBlock> tMotility;
    std::vector<DataBlock> tickDiff;
    std::vector<DataBlock> battery;
    std::vector<DataBlock> respSlow;
    std::vector<DataBlock> sclSlow;
    std::vector<DataBlock> rPeakHeights;
    std::vector<DataBlock> ibiIntervals;
    std::vector<DataBlock> heartRate;
    std::vector<DataBlock> hrv;
    std::vector<DataBlock> edaScl;
    std::vector<DataBlock> edaConductanceTotal;
    std::vector<DataBlock> edaConductanceReal;
    std::vector<DataBlock> edaConductanceImag;
    std::vector<DataBlock> edaQuality;
    std::vector<DataBlock> edaFreqHz;
    std::vector<DataBlock> edaLockinMag;
    std::vector<DataBlock> edaLockinPhasic;
    std::vector<DataBlock> edaGamma2;
    std::vector<DataBlock> edaGInphase;
    std::vector<DataBlock> edaPhiDeg;
    std::vector<DataBlock> edaGFastUs;
    std::vector<DataBlock> edaConductanceRatio;
    std::vector<IBII> graphDataPeaks;     // R peaks of the fast window, in time order

    // The series of that id.
    const std::vector<DataBlock> &series(SeriesId id) const { return this->*seriesMember(id); }
    std::vector<DataBlock> &series(SeriesId id) { return this->*seriesMember(id); }
    // True when a raw-chart series of the legacy transport holds a point.
    bool hasAnyData() const
    {
        return !ecg1.empty() || !ecg2.empty() || !ax.empty() || !gx.empty() || !pAir.empty() || !tAdc.empty()
               || !battery.empty();
    }

    // The shared empty snapshot: made on first use, zero times, every list empty.
    static std::shared_ptr<const ChartRenderSnapshot> empty();

private:
    using Member = std::vector<DataBlock> ChartRenderSnapshot::*;
    static Member seriesMember(SeriesId id)
    {
        static constexpr std::array<Member, kSnapshotSeriesCount> members{
            &ChartRenderSnapshot::ecg1, &ChartRenderSnapshot::ecg2, &ChartRenderSnapshot::z0,
            &ChartRenderSnapshot::z0Filtered, &ChartRenderSnapshot::respiration, &ChartRenderSnapshot::vSource,
            &ChartRenderSnapshot::sclFast, &ChartRenderSnapshot::ax, &ChartRenderSnapshot::ay,
            &ChartRenderSnapshot::az, &ChartRenderSnapshot::phix, &ChartRenderSnapshot::phiy,
            &ChartRenderSnapshot::phiz, &ChartRenderSnapshot::gx, &ChartRenderSnapshot::gy,
            &ChartRenderSnapshot::gz, &ChartRenderSnapshot::pAir, &ChartRenderSnapshot::elevation,
            &ChartRenderSnapshot::tPressure, &ChartRenderSnapshot::tAdc, &ChartRenderSnapshot::tMotility,
            &ChartRenderSnapshot::tickDiff, &ChartRenderSnapshot::battery, &ChartRenderSnapshot::respSlow,
            &ChartRenderSnapshot::sclSlow, &ChartRenderSnapshot::rPeakHeights, &ChartRenderSnapshot::ibiIntervals,
            &ChartRenderSnapshot::heartRate, &ChartRenderSnapshot::hrv, &ChartRenderSnapshot::edaScl,
            &ChartRenderSnapshot::edaConductanceTotal, &ChartRenderSnapshot::edaConductanceReal,
            &ChartRenderSnapshot::edaConductanceImag, &ChartRenderSnapshot::edaQuality,
            &ChartRenderSnapshot::edaFreqHz, &ChartRenderSnapshot::edaLockinMag,
            &ChartRenderSnapshot::edaLockinPhasic, &ChartRenderSnapshot::edaGamma2,
            &ChartRenderSnapshot::edaGInphase, &ChartRenderSnapshot::edaPhiDeg, &ChartRenderSnapshot::edaGFastUs,
            &ChartRenderSnapshot::edaConductanceRatio,
        };
        return members[static_cast<std::size_t>(id)];
    }
};

// The series' names, in SeriesId order.
inline const std::array<QLatin1StringView, kSnapshotSeriesCount> &seriesNames()
{
    using namespace Qt::Literals::StringLiterals;
    static constexpr std::array<QLatin1StringView, kSnapshotSeriesCount> names{
        "ecg1"_L1, "ecg2"_L1, "z0"_L1, "z0Filtered"_L1, "respiration"_L1, "vSource"_L1, "sclFast"_L1,
        "ax"_L1, "ay"_L1, "az"_L1, "phix"_L1, "phiy"_L1, "phiz"_L1, "gx"_L1, "gy"_L1, "gz"_L1,
        "pAir"_L1, "elevation"_L1, "tPressure"_L1, "tAdc"_L1, "tMotility"_L1, "tickDiff"_L1, "battery"_L1,
        "respSlow"_L1, "sclSlow"_L1, "rPeakHeights"_L1, "ibiIntervals"_L1, "heartRate"_L1, "hrv"_L1,
        "edaScl"_L1, "edaConductanceTotal"_L1, "edaConductanceReal"_L1, "edaConductanceImag"_L1,
        "edaQuality"_L1, "edaFreqHz"_L1,
        "edaLockinMag"_L1, "edaLockinPhasic"_L1, "edaGamma2"_L1, "edaGInphase"_L1, "edaPhiDeg"_L1, "edaGFastUs"_L1,
        "edaConductanceRatio"_L1,
    };
    return names;
}

inline QString seriesName(SeriesId id)
{
    const auto i = static_cast<std::size_t>(id);
    return i < seriesNames().size() ? QString(seriesNames()[i]) : QString();
}

// Compared in place: a chart looks its series up on every frame.
inline std::optional<SeriesId> seriesIdFromName(QStringView name)
{
    for (std::size_t i = 0; i < seriesNames().size(); ++i) {
        if (seriesNames()[i] == name)
            return static_cast<SeriesId>(i);
    }
    return std::nullopt;
}

inline bool isBeatSeries(SeriesId id)
{
    return id == SeriesId::rPeakHeights || id == SeriesId::ibiIntervals || id == SeriesId::heartRate
           || id == SeriesId::hrv;
}

inline std::shared_ptr<const ChartRenderSnapshot> ChartRenderSnapshot::empty()
{
    static const std::shared_ptr<const ChartRenderSnapshot> value = [] {
        auto s = std::make_shared<ChartRenderSnapshot>();
        s->timestamp = QDateTime::currentDateTimeUtc();
        return std::shared_ptr<const ChartRenderSnapshot>(std::move(s));
    }();
    return value;
}

// What QML passes around instead of arrays: a copyable handle on one published snapshot.
class SnapshotHandle
{
    Q_GADGET
    QML_VALUE_TYPE(snapshotHandle)
    Q_PROPERTY(bool isEmpty READ isEmpty CONSTANT)
    Q_PROPERTY(double latestStreamTime READ latestStreamTime CONSTANT)

public:
    SnapshotHandle() = default;
    explicit SnapshotHandle(std::shared_ptr<const ChartRenderSnapshot> snapshot) : m_snapshot(std::move(snapshot)) {}

    // Never null: a default handle holds the empty snapshot.
    std::shared_ptr<const ChartRenderSnapshot> snapshot() const
    {
        return m_snapshot ? m_snapshot : ChartRenderSnapshot::empty();
    }
    bool isEmpty() const { return !m_snapshot || m_snapshot == ChartRenderSnapshot::empty(); }
    double latestStreamTime() const { return m_snapshot ? double(m_snapshot->latestStreamTime) : 0.0; }

    friend bool operator==(const SnapshotHandle &a, const SnapshotHandle &b) { return a.snapshot() == b.snapshot(); }
    friend bool operator!=(const SnapshotHandle &a, const SnapshotHandle &b) { return !(a == b); }

private:
    std::shared_ptr<const ChartRenderSnapshot> m_snapshot;
};

} // namespace qv

Q_DECLARE_METATYPE(qv::SnapshotHandle)
