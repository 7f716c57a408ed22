#pragma once

#include "ChartRenderSnapshot.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace qv {

// Synthetic live data for the chart demo page (screenshots and a look at the charts without a
// recorder): ECG with R peaks, impedance, motion, breathing, beat intervals, heart rate and
// markers with a rest phase. The caller drives time with advance(); nothing runs by itself.
class ChartDemoSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::SnapshotHandle snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(double streamTime READ streamTime NOTIFY snapshotChanged)
    Q_PROPERTY(double slowWindowStart READ slowWindowStart NOTIFY snapshotChanged)
    Q_PROPERTY(double fastWindow READ fastWindow CONSTANT)
    Q_PROPERTY(double slowWindow READ slowWindow CONSTANT)

public:
    explicit ChartDemoSource(QObject *parent = nullptr);

    SnapshotHandle snapshot() const { return m_snapshot; }
    double streamTime() const { return m_now; }
    double slowWindowStart() const { return m_now > kSlowWindow ? double(m_now - kSlowWindow) : 0.0; }
    double fastWindow() const { return kFastWindow; }
    double slowWindow() const { return kSlowWindow; }

    // Produces `seconds` more data and publishes a new snapshot.
    Q_INVOKABLE void advance(double seconds);

signals:
    void snapshotChanged();

private:
    static constexpr std::uint32_t kFastWindow = 5000;
    static constexpr std::uint32_t kSlowWindow = 60000;

    double ecgMillivolts(std::uint32_t t) const;
    void publish();

    std::uint32_t m_start = 3'600'000;
    std::uint32_t m_now = 3'600'000;
    std::deque<std::uint32_t> m_beats; // R-peak times, generated ahead of m_now
    std::uint32_t m_lastBeatEmitted = 0;
    std::uint32_t m_beatCounter = 0;
    std::vector<DataBlock> m_ecg, m_z0, m_ax, m_ay, m_az, m_resp, m_ibi, m_hr, m_hrv;
    std::vector<IBII> m_peaks;
    std::vector<I_block> m_markers;
    SnapshotHandle m_snapshot;
};

} // namespace qv
