/*
 * Puts a BluetoothService into chosen EDA states for the QML tests. Raw strings become the device
 * profile, transport and connection status. Metric timestamps are set relative to the scheduler's
 * clock. publish fills a ChartRenderSnapshot with thirteen synthetic EDA series, builds the live
 * summary from it, and hands both to the service.
 */
#include "EdaTestFeed.h"

#include "BluetoothService.h"
#include "EdaLiveSummary.h"
#include "Scheduler.h"

#include <cmath>

namespace qv::test {

EdaTestFeed::EdaTestFeed(BluetoothService &service, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_service(service), m_scheduler(scheduler)
{
}

void EdaTestFeed::setDevice(const QString &profile, const QString &transport, const QString &status)
{
    // A string that does not parse falls back to unknown, or to disconnected for the status,
    // instead of leaving the old value in place.
    m_service.setDeviceProfile(deviceProfileFromRawValue(profile).value_or(DeviceProfile::unknown));
    m_service.setDeviceTransport(deviceTransportFromRawValue(transport).value_or(DeviceTransport::unknown));
    m_service.setPeripheralStatus(connectionStatusFromRawValue(status).value_or(ConnectionStatus::disconnected));
}

void EdaTestFeed::setLastValidMetrics(double secondsAgo)
{
    // A negative age clears the date. Otherwise 2.5 seconds becomes now minus 2500 ms on the
    // scheduler's clock.
    if (secondsAgo < 0)
        m_service.setLastValidQor7MetricsDate(std::nullopt);
    else
        m_service.setLastValidQor7MetricsDate(m_scheduler.now().addMSecs(-qint64(secondsAgo * 1000)));
}

void EdaTestFeed::setMalformedMetrics(int count) { m_service.setMalformedQor7MetricsCount(std::uint64_t(count)); }

void EdaTestFeed::publish(double seconds)
{
    // Zero or negative publishes the empty snapshot and no summary.
    if (seconds <= 0) {
        m_service.publishEmptySnapshot();
        return;
    }
    auto s = std::make_shared<ChartRenderSnapshot>();
    s->timestamp = m_scheduler.now();
    // Ten points a second, 100 ms apart in device time. For example, 3 seconds gives 30 points,
    // with the latest stream time at (30 - 1) * 100 = 2900.
    const auto n = std::size_t(seconds * 10);
    s->recordingStartTime = 0;
    s->latestStreamTime = std::uint32_t((n - 1) * 100);
    struct Shape
    {
        SeriesId id;
        double base, swing, period;
    };
    const Shape shapes[] = {
        {SeriesId::edaScl, 4.2, 0.4, 40},           {SeriesId::edaConductanceTotal, 5.1, 0.5, 35},
        {SeriesId::edaConductanceReal, 4.6, 0.4, 35}, {SeriesId::edaConductanceImag, 1.2, 0.2, 20},
        {SeriesId::edaQuality, 92, 4, 60},          {SeriesId::edaGamma2, 0.88, 0.05, 25},
        {SeriesId::edaConductanceRatio, 0.9, 0.05, 30}, {SeriesId::edaGFastUs, 4.4, 0.6, 12},
        {SeriesId::edaLockinMag, 2.1, 0.3, 28},     {SeriesId::edaLockinPhasic, 0.3, 0.15, 9},
        {SeriesId::edaGInphase, 4.5, 0.4, 33},      {SeriesId::edaPhiDeg, 12, 3, 45},
        {SeriesId::edaFreqHz, 32, 0.2, 50},
    };
    for (const Shape &shape : shapes) {
        auto &series = s->series(shape.id);
        series.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double t = double(i) / 10.0;
            // Each value is base plus swing times a sine over the shape's period, plus a ripple of
            // a fifth of the swing with a 3.7 s period. 6.2832 stands in for two pi.
            series[i] = DataBlock{std::uint32_t(i * 100),
                                  shape.base + shape.swing * std::sin(6.2832 * t / shape.period)
                                      + 0.2 * shape.swing * std::sin(6.2832 * t / 3.7)};
        }
    }
    // The summary is built before the snapshot is moved into the service, because s is empty after
    // the move.
    auto summary = m_service.buildEdaLiveSummary(*s);
    m_service.setChartSnapshot(std::move(s));
    m_service.setEdaLiveSummary(std::move(summary));
}

} // namespace qv::test
