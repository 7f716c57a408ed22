// The render loop: while live data is shown it has chart snapshots built off the main thread and
// publishes them, with the EDA live summary, at up to 30 frames per second; every tick while data
// flows it also moves the charts' display time on by the time since the last tick.
#include "BluetoothService.h"

#include "Decimation.h"
#include "EdaLiveSummary.h"
#include "IBI.h"
#include "Logging.h"
#include "SnapshotBufferPool.h"
#include "SnapshotBuilder.h"

#include <QMetaMethod>

#include <algorithm>
#include <limits>

namespace qv {

namespace {

// A 1/30 s timer fires a little early now and then; pacing against the bare interval would drop
// every such frame.
constexpr double kFramePacingLeeway = 0.004;
constexpr double kFpsWindowSeconds = 1.0;

double targetFrameRate(double lagMs)
{
    if (lagMs > 40.0)
        return 10.0;
    if (lagMs > 20.0)
        return 15.0;
    if (lagMs > 10.0)
        return 20.0;
    return 30.0;
}

bool hasEdaSeries(const ChartRenderSnapshot &s)
{
    return !s.edaScl.empty() || !s.edaConductanceTotal.empty() || !s.edaQuality.empty() || !s.edaGamma2.empty()
           || !s.edaFreqHz.empty();
}

// A summary with any figure or trend (not one of an empty snapshot).
bool hasEdaSeries(const EdaLiveSummary &s)
{
    return !s.sclTrend.empty() || !s.conductanceTrend.empty() || !s.qualityTrend.empty() || !s.gamma2Trend.empty()
           || !s.freqTrend.empty() || s.latestSclUs || s.latestConductanceUs || s.latestQuality || s.latestGamma2
           || s.latestFreqHz;
}

template<class Deque, class Vector>
void copyList(const Deque &from, Vector &to)
{
    to.assign(from.begin(), from.end());
}

template<class List>
bool newestTime(const List &list, std::optional<std::uint32_t> &out)
{
    if (list.empty())
        return false;
    out = recordTime(list.back());
    return true;
}

} // namespace

std::uint32_t BluetoothService::recordingStartTimeStamp() const
{
    if (!totalAdata.empty())
        return totalAdata.front().time;
    if (!totalQor7Metrics.empty())
        return totalQor7Metrics.front().timeMs;
    if (!totalRespdata.empty())
        return totalRespdata.front().time;
    const QList<IBII> ibis = sharedIbi().ibis();
    if (!ibis.isEmpty())
        return ibis.front().time;
    if (!totalMdata.empty())
        return totalMdata.front().time;
    if (!totalGdata.empty())
        return totalGdata.front().time;
    if (!totalDdata.empty())
        return totalDdata.front().time;
    if (!totalBdata.empty())
        return totalBdata.front().time;
    return 0;
}

ChartSnapshotSource BluetoothService::makeChartSnapshotSource() const
{
    ChartSnapshotSource source = SnapshotBufferPool::shared().takeSource();
    source.dataVersion = streamDataVersion;
    copyList(m_graphDataIFast, source.markersFast);
    source.markersSlow = mergePhaseMarkers(std::vector<I_block>(m_graphDataISlow.begin(), m_graphDataISlow.end()),
                                           activePhaseOpeners);
    copyList(m_graphDataA, source.aData);
    copyList(m_graphDataM, source.mData);
    copyList(m_graphDataG, source.gData);
    copyList(m_graphDataD, source.dData);
    copyList(m_graphDataB, source.bData);
    copyList(m_graphDataResp, source.respData);
    copyList(m_grapDataSCL, source.sclData);
    copyList(m_graphDataQor7Metrics, source.qor7Metrics);
    fillBeatLists(source, sharedIbi().graphs());
    source.recordingStartTime = recordingStartTimeStamp();
    return source;
}

std::shared_ptr<const ChartRenderSnapshot> BluetoothService::buildChartSnapshot()
{
    ChartSnapshotSource source;
    {
        std::lock_guard lock(streamDataLock);
        source = makeChartSnapshotSource();
    }
    return shareSnapshot(qv::buildChartSnapshot(std::move(source), QDateTime::currentDateTimeUtc()));
}

std::shared_ptr<const EdaLiveSummary> BluetoothService::buildEdaLiveSummary(const ChartRenderSnapshot &snapshot) const
{
    return std::make_shared<const EdaLiveSummary>(qv::buildEdaLiveSummary(snapshot, m_scheduler.now()));
}

std::optional<std::uint32_t> BluetoothService::newestStoredStreamTime() const
{
    // The order of latestBlockTimestamp, less the beat intervals: a copy of the beat model's lists
    // is not worth a tick, and a stream of beats alone has no sweep to pace.
    std::optional<std::uint32_t> t;
    if (newestTime(m_graphDataA, t) || newestTime(m_graphDataQor7Metrics, t) || newestTime(m_graphDataResp, t)
        || newestTime(m_grapDataSCL, t) || newestTime(m_graphDataM, t) || newestTime(m_graphDataG, t)
        || newestTime(m_graphDataD, t) || newestTime(m_graphDataB, t))
        return t;
    return std::nullopt;
}

void BluetoothService::setChartDisplayTime(double ms)
{
    if (ms == m_chartDisplayTime)
        return;
    m_chartDisplayTime = ms;
    emit chartDisplayTimeChanged();
}

void BluetoothService::advanceDisplayTime(double now, std::optional<std::uint32_t> newest, bool building)
{
    // What the frame's snapshot will hold: the store as read now when this tick starts a build
    // (the copy is taken after this), else the published snapshot.
    const std::uint32_t published = m_chartSnapshot ? m_chartSnapshot->latestStreamTime : 0;
    const std::uint32_t available = building && newest ? std::max(*newest, published) : published;
    const std::optional<double> shown = m_displayClock.frame(now, newest, available);
    m_pendingDisplayTime.reset();
    // The beat figures change with the charts while frames come, at once while they rest.
    sharedIbi().setHoldForFrames(building || (shown && *shown != m_chartDisplayTime));
    if (!shown)
        return;
    if (building) {
        m_pendingDisplayTime = *shown;
    } else {
        setChartDisplayTime(*shown);
        sharedIbi().deliverHeld();
    }
}

void BluetoothService::publishEmptySnapshot()
{
    setChartSnapshot(ChartRenderSnapshot::empty());
    setEdaLiveSummary(EdaLiveSummary::empty());
}

void BluetoothService::closeRenderFpsWindowIfDue(double now)
{
    if (now - lastRenderFPSUpdate < kFpsWindowSeconds)
        return;
    setRenderFPS(double(renderFramesInWindow) / (now - lastRenderFPSUpdate));
    // Drops and frames of the same second: the share of this second's wanted frames that were
    // not drawn (a cumulative drop count over one second's frames would only ever climb to 1).
    setSnapshotDropRate(double(renderDropsInWindow)
                        / double(std::max<std::uint64_t>(renderFramesInWindow + renderDropsInWindow, 1)));
    renderFramesInWindow = 0;
    renderDropsInWindow = 0;
    lastRenderFPSUpdate = now;
}

void BluetoothService::renderTick()
{
    const double now = m_scheduler.monotonicSeconds();

    // 1. Nothing is drawn: let the frame rate fall to 0 within a second. The display time starts
    // again from the data when the charts come back.
    if (!m_livedata || m_TimerViewActive) {
        m_displayClock.reset();
        m_pendingDisplayTime.reset();
        sharedIbi().setHoldForFrames(false);
        if (now - lastRenderFPSUpdate >= kFpsWindowSeconds) {
            setRenderFPS(0);
            setSnapshotDropRate(0);
            renderFramesInWindow = 0;
            renderDropsInWindow = 0;
            lastRenderFPSUpdate = now;
        }
        return;
    }

    // 2. The decode and lag rates are sampled from here every quarter second.
    if (now - telemetryLastSampleTime >= 0.25)
        updateTelemetry(now);

    // 3-4. Never wait for an ingest here: a busy lock costs one snapshot, not the frame.
    std::uint64_t version = 0;
    std::optional<std::uint32_t> newest;
    {
        std::unique_lock<std::recursive_mutex> lock(streamDataLock, std::try_to_lock);
        if (!lock.owns_lock()) {
            ++renderDropsInWindow;
            setDroppedRenderFrames(droppedRenderFrames() + 1);
            advanceDisplayTime(now, std::nullopt, false);
            closeRenderFpsWindowIfDue(now);
            return;
        }
        version = streamDataVersion;
        newest = newestStoredStreamTime();
    }
    if (version == lastSnapshotDataVersion) {
        // Nothing new to build; the charts still move on over what has arrived.
        advanceDisplayTime(now, newest, false);
        return;
    }

    // 5.
    double lagMs = 0;
    {
        std::lock_guard lock(streamDataLock);
        lagMs = ingestQueueLagEMAms;
    }
    const double minInterval = 1.0 / targetFrameRate(lagMs);

    // 6.
    if (now - lastSnapshotPublishTime < minInterval - kFramePacingLeeway || snapshotBuildInFlight) {
        ++renderDropsInWindow;
        setDroppedRenderFrames(droppedRenderFrames() + 1);
        advanceDisplayTime(now, newest, false);
        closeRenderFpsWindowIfDue(now);
        return;
    }

    // 7.
    const double buildStart = m_scheduler.monotonicSeconds();
    lastSnapshotPublishTime = now;
    snapshotBuildInFlight = true;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(streamDataLock);
        generation = streamProcessingGeneration;
    }
    const std::uint64_t build = ++m_renderBuildSerial;
    advanceDisplayTime(now, newest, true);
    std::weak_ptr<RenderLifetime> weak = m_renderLifetime.state;
    snapshotQueue.async([this, weak, buildStart, generation, build] {
        const auto life = weak.lock();
        if (!life)
            return;
        std::shared_ptr<const ChartRenderSnapshot> snapshot;
        {
            // Held through the build, so the service cannot go away under it.
            std::lock_guard alive(life->mutex);
            if (!life->alive)
                return;
            snapshot = buildChartSnapshot();
        }
        m_scheduler.post([this, weak, snapshot = std::move(snapshot), buildStart, generation, build]() mutable {
            const auto life = weak.lock();
            // The service is destroyed on this (main) thread, so the flag cannot change under us.
            if (!life || !life->alive)
                return;
            publishSnapshot(std::move(snapshot), buildStart, generation, build);
        });
    });
}

void BluetoothService::publishSnapshot(std::shared_ptr<const ChartRenderSnapshot> snapshot, double buildStart,
                                       std::uint64_t generation, std::uint64_t build)
{
    // Only the newest queued build frees the loop; a dropped stale build must not stall it.
    const bool newest = build == m_renderBuildSerial;
    {
        // A build of a stream that has since been reset would show the old connection's data;
        // the reset already cleared the in-flight flag and published the empty state.
        std::lock_guard lock(streamDataLock);
        if (generation != streamProcessingGeneration) {
            if (newest)
                snapshotBuildInFlight = false;
            return;
        }
    }
    // 2-3. The tick's display time comes with its snapshot: one frame shows both.
    setChartSnapshot(snapshot);
    if (newest && m_pendingDisplayTime) {
        setChartDisplayTime(*m_pendingDisplayTime);
        m_pendingDisplayTime.reset();
    }
    sharedIbi().deliverHeld();
    // A snapshot without EDA series (a Kalo's) while nothing watches the summary: a new one
    // would say nothing new to nobody, at the cost of reading the wall clock on every frame.
    if (hasEdaSeries(*snapshot) || isSignalConnected(QMetaMethod::fromSignal(&BluetoothService::edaLiveSummaryChanged))
        || (m_edaLiveSummary && hasEdaSeries(*m_edaLiveSummary)))
        setEdaLiveSummary(buildEdaLiveSummary(*snapshot));
    // 4.
    lastSnapshotDataVersion = snapshot->dataVersion;
    if (newest)
        snapshotBuildInFlight = false;
    ++renderFramesInWindow;
    // 5. The build time covers the wait on the queue and the hop back.
    const double now = m_scheduler.monotonicSeconds();
    updateSnapshotStats(*snapshot, (now - buildStart) * 1000.0);
    // 6.
    closeRenderFpsWindowIfDue(now);
}

void BluetoothService::updateSnapshotStats(const ChartRenderSnapshot &snapshot, double buildMs)
{
    const double old = snapshotBuildMsEMA();
    setSnapshotBuildMsEMA(old <= 0 ? buildMs : 0.2 * buildMs + 0.8 * old);
    const long points = snapshotPointCount(snapshot);
    setSnapshotTotalPointCount(int(std::min<long>(points, std::numeric_limits<int>::max())));
    // The drop rate is set when the one-second window closes (closeRenderFpsWindowIfDue).

    if (snapshotBuildMsEMA() > 20.0)
        qCCritical(lcBleParser).noquote() << QString::asprintf("Snapshot build EMA high: %f ms", snapshotBuildMsEMA());

    // At 30 frames a second the point-count line would flood the log: repeat it only every few
    // seconds while the count stays high.
    if (points > 25000) {
        const double now = m_scheduler.monotonicSeconds();
        if (!m_lastPointCountLogTime || now - *m_lastPointCountLogTime >= pointCountLogIntervalSeconds) {
            m_lastPointCountLogTime = now;
            qCCritical(lcBleParser).noquote() << QStringLiteral("Snapshot point count high: %1").arg(points);
        }
    } else {
        m_lastPointCountLogTime.reset();
    }
}

} // namespace qv
