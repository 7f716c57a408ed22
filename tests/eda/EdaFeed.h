#pragma once

// Puts a device service into the EDA states the EDA views' screen tests need: the recorder's
// profile, transport and link, the metrics timestamps, and synthetic published snapshots with
// their live summary. Included by the Qt Quick and the picture tests of this folder.

#include "BluetoothService.h"
#include "ChartRenderSnapshot.h"
#include "DeviceTypes.h"
#include "Scheduler.h"

#include <cmath>
#include <memory>

namespace qv::test::edafeed {

// "edaVorn"/"kalo"/"unknown", "qor7Stream"/"legacyQor"/"unknown", "connected"/"disconnected"/...
inline void setDevice(BluetoothService &service, const QString &profile, const QString &transport, const QString &status)
{
    service.setDeviceProfile(deviceProfileFromRawValue(profile).value_or(DeviceProfile::unknown));
    service.setDeviceTransport(deviceTransportFromRawValue(transport).value_or(DeviceTransport::unknown));
    service.setPeripheralStatus(connectionStatusFromRawValue(status).value_or(ConnectionStatus::disconnected));
}

// The last valid metrics frame `secondsAgo` before now; negative: none.
inline void setLastValidMetrics(BluetoothService &service, Scheduler &scheduler, double secondsAgo)
{
    if (secondsAgo < 0)
        service.setLastValidQor7MetricsDate(std::nullopt);
    else
        service.setLastValidQor7MetricsDate(scheduler.now().addMSecs(-qint64(secondsAgo * 1000)));
}

// Publishes a snapshot holding `seconds` of every EDA series (one point per 100 ms, device time
// from 0) and the summary built from it; 0 publishes the empty snapshot.
inline void publish(BluetoothService &service, Scheduler &scheduler, double seconds)
{
    if (seconds <= 0) {
        service.publishEmptySnapshot();
        return;
    }
    auto s = std::make_shared<ChartRenderSnapshot>();
    s->timestamp = scheduler.now();
    const auto n = std::size_t(seconds * 10);
    s->recordingStartTime = 0;
    s->latestStreamTime = std::uint32_t((n - 1) * 100);
    struct Shape
    {
        SeriesId id;
        double base, swing, period;
    };
    const Shape shapes[] = {
        {SeriesId::edaScl, 4.2, 0.4, 40},
        {SeriesId::edaConductanceTotal, 5.1, 0.5, 35},
        {SeriesId::edaConductanceReal, 4.6, 0.4, 35},
        {SeriesId::edaConductanceImag, 1.2, 0.2, 20},
        {SeriesId::edaQuality, 92, 4, 60},
        {SeriesId::edaGamma2, 0.88, 0.05, 25},
        {SeriesId::edaConductanceRatio, 0.9, 0.05, 30},
        {SeriesId::edaGFastUs, 4.4, 0.6, 12},
        {SeriesId::edaLockinMag, 2.1, 0.3, 28},
        {SeriesId::edaLockinPhasic, 0.3, 0.15, 9},
        {SeriesId::edaGInphase, 4.5, 0.4, 33},
        {SeriesId::edaPhiDeg, 12, 3, 45},
        {SeriesId::edaFreqHz, 32, 0.2, 50},
    };
    for (const Shape &shape : shapes) {
        auto &series = s->series(shape.id);
        series.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double t = double(i) / 10.0;
            series[i] = DataBlock{std::uint32_t(i * 100), shape.base + shape.swing * std::sin(6.2832 * t / shape.period)
                                                              + 0.2 * shape.swing * std::sin(6.2832 * t / 3.7)};
        }
    }
    auto summary = service.buildEdaLiveSummary(*s);
    service.setChartSnapshot(std::move(s));
    service.setEdaLiveSummary(std::move(summary));
}

} // namespace qv::test::edafeed
