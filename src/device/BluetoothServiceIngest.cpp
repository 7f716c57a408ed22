// The signal store and the two stream ingests: legacy blocks and QOR7 frames, with the stream
// adapters that subscribe to them and feed them.
#include "GattUuids.h"
#include "BluetoothService.h"

#include "DigitalFilter.h"
#include "IBI.h"
#include "LegacyIngest.h"
#include "Logging.h"
#include "MarkerStyles.h"
#include "PeakFinder.h"
#include "PlotScaleSettings.h"
#include "SignalStore.h"

#include <QThread>

#include <limits>
#include <span>
#include <vector>

namespace qv {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// One bit per windowed list, for the change notices.
enum StoreChange : std::uint32_t {
    ChangedA = 1u << 0,
    ChangedM = 1u << 1,
    ChangedG = 1u << 2,
    ChangedD = 1u << 3,
    ChangedB = 1u << 4,
    ChangedIFast = 1u << 5,
    ChangedISlow = 1u << 6,
    ChangedResp = 1u << 7,
    ChangedSCL = 1u << 8,
    ChangedQor7Metrics = 1u << 9,
    ChangedAll = (1u << 10) - 1,
};

// Window lengths in device ms from the two chart settings.
std::int64_t fastWindowMs() { return std::int64_t(fastPlotScale().selectedInterval()) * 1000; }
std::int64_t slowWindowMs() { return std::int64_t(slowPlotScale().selectedInterval()) * 1000; }
// The longest slow window offered: how much of a recording the store keeps.
std::int64_t longestWindowMs() { return std::int64_t(slowPlotScale().largestInterval()) * 1000; }
// What the fast windows keep: the fast chart window and a lead (store::fastWindowLeadMs), so that
// a sweep's previous lap reaches its head whatever the trims did.
std::int64_t fastWindowKeptMs() { return fastWindowMs() + store::fastWindowLeadMs; }
// Points a fast window keeps at most: 200 per second of the fast chart window and its lead.
std::size_t fastWindowPoints()
{
    return std::size_t(std::max(0, fastPlotScale().selectedInterval()) * 200 + store::fastWindowLeadMs / 5);
}

std::uint32_t cutoffBefore(std::uint32_t newest, std::int64_t windowMs)
{
    return windowStartMs(newest, std::uint64_t(std::max<std::int64_t>(windowMs, 0)));
}

template<class List, class Items>
void appendAll(List &list, const Items &items)
{
    list.insert(list.end(), items.begin(), items.end());
}

// The time of the first A record after `events[i]` in `buffer`, if the buffer holds one.
std::optional<std::uint32_t> nextATime(const QByteArray &buffer, const QList<ParsedBlock> &events, qsizetype i)
{
    for (qsizetype j = i + 1; j < events.size(); ++j) {
        const ParsedBlock &next = events.at(j);
        if (blockKey(std::uint32_t(next.header)) != legacykeys::A || next.end > buffer.size())
            continue;
        if (const auto a = readLegacyA(QByteArrayView(buffer.constData() + next.dataStart, next.end - next.dataStart)))
            return a->time;
    }
    return std::nullopt;
}

// An A record that began in the bytes carried over from the notification before reached across
// a notification border. When the next A record comes after a gap, the notification after it was
// lost or cut, and the stream happened to go on in step after it: its tail is another record's
// bytes, with nothing in the headers to show it.
bool reachesAcrossAGap(const QByteArray &buffer, const ParsedPacketResult &framed, qsizetype i, std::uint32_t time)
{
    if (framed.events.at(i).start >= framed.carriedBytes)
        return false;
    const std::optional<std::uint32_t> next = nextATime(buffer, framed.events, i);
    return next && deviceTimeDelta(*next, time) > std::int32_t(maximumARecordStepMs);
}

} // namespace

bool BluetoothService::ingestGateOpen() const
{
    return m_recording.load() && appIsActive.load();
}

// ---- Legacy block ingest ---------------------------------------------------------------------

void BluetoothService::ingestLegacyPacket(const ble::BleUuid &uuid, const QByteArray &data)
{
    if (uuid != legacyDataCharUUID())
        return;
    // The carry-over is shared by the parser queue and inline decoding: touched only under the
    // lock, so two paths can never interleave their halves of a block.
    Lock lock(streamDataLock);
    if (parserLeftoverData && !parserLeftoverData->isEmpty()) {
        QByteArray joined = std::move(*parserLeftoverData);
        joined.append(data);
        parserLeftoverData = ingestLegacyBlocks(joined);
    } else {
        parserLeftoverData = ingestLegacyBlocks(data);
    }
}

std::optional<QByteArray> BluetoothService::ingestLegacyBlocks(const QByteArray &buffer)
{
    // 1. Closed gate: the buffer and the carry-over in front of it are dropped.
    if (!ingestGateOpen())
        return std::nullopt;
    // 2.
    Lock lock(streamDataLock);
    // 3.
    maintainStoreWindows();
    // 4.
    ParsedPacketResult framed = parseBlocks(QByteArrayView(buffer), parserState);

    // 5. This buffer's records, appended to each window once.
    std::vector<A_block> newA;
    std::vector<B_block> newB;
    std::vector<D_block> newD;
    std::vector<G_block> newG;
    std::vector<M_block> newM;
    std::vector<I_block> newIFast;
    std::vector<I_block> newISlow;
    std::vector<SlowDataBlock> newResp;
    std::vector<SlowDataBlock> newSCL;

    filter &sclFilter = sharedSclLowPassFilter();
    filter &respFilter = sharedRespirationBandPassFilter();
    filter &z0LowPass = sharedZ0LowPassFilter();
    filter &z0HighPass = sharedZ0HighPassFilter();
    filter &ecg2Filter = sharedEcg2BandPassFilter();
    Ecg1Chain &ecg1 = sharedEcg1Chain();
    peakFinder &detector = sharedPeakFinder();

    auto storeA = [&](const LegacyARecord &raw) {
        A_block a;
        a.time = raw.time;
        a.status = raw.status;
        a.Z0 = raw.Z0;
        a.ECG2 = raw.ECG2;
        a.V_source = raw.V_source;
        a.ECG1 = raw.ECG1;
        a.scl = sclFilter.step(double(a.V_source));
        a.filterdZ0_Resp = respFilter.step(double(a.Z0));
        a.filterdZ0 = z0LowPass.step(double(a.Z0));
        a.filterdZ0_dZ = z0HighPass.step(double(a.Z0));
        a.filterdECG2 = ecg2Filter.step(double(a.ECG2));
        a.filterdECG1 = ecg1.step(double(a.ECG1));
        // The detector (and the beat model behind it) reads only the newest stored record.
        const std::span<const A_block> before =
            totalAdata.empty() ? std::span<const A_block>() : std::span<const A_block>(&totalAdata.back(), 1);
        a.beat = detector.process(a.time, before, a.filterdECG1);
        a.Temperature = legacyAdcTemperature(raw.rawTemperature);
        // The wrapping difference: equal to the signed 32-bit one wherever that does not
        // overflow, and still the true spacing when the clock passes 2^31 ms.
        a.tickDiff = deviceTimeDelta(a.time, std::uint32_t(parserPrevTimeA));
        parserPrevTimeA = std::int32_t(a.time);
        if (parserNA == 10) {
            const SlowDataBlock resp{a.time, a.filterdZ0_Resp};
            const SlowDataBlock scl{a.time, a.scl};
            totalRespdata.push_back(resp);
            newResp.push_back(resp);
            totalSCLdata.push_back(scl);
            newSCL.push_back(scl);
            parserNA = 0;
        } else {
            parserNA += 1;
        }
        totalAdata.push_back(a);
        newA.push_back(a);
    };
    auto storeRecord = [&](const LegacyStreamRecord &record) {
        std::visit(
            [&](const auto &r) {
                using R = std::decay_t<decltype(r)>;
                auto keep = [&r](auto &total, auto &fresh) {
                    total.push_back(r);
                    fresh.push_back(r);
                };
                if constexpr (std::is_same_v<R, LegacyARecord>)
                    storeA(r);
                else if constexpr (std::is_same_v<R, B_block>)
                    keep(totalBdata, newB);
                else if constexpr (std::is_same_v<R, D_block>)
                    keep(totalDdata, newD);
                else if constexpr (std::is_same_v<R, G_block>)
                    keep(totalGdata, newG);
                else
                    keep(totalMdata, newM);
            },
            record);
    };
    int strays = 0;

    // 6.
    for (qsizetype i = 0; i < framed.events.size(); ++i) {
        const ParsedBlock &event = framed.events.at(i);
        if (event.end > buffer.size() || event.dataStart > event.end)
            continue;
        const QByteArrayView payload(buffer.constData() + event.dataStart, event.end - event.dataStart);
        const auto header = std::uint32_t(event.header);

        if (blockLetter(header) == legacykeys::markerLetter) {
            const std::optional<LegacyMarker> marker = readLegacyMarker(payload);
            if (!marker)
                continue;
            I_block record{marker->time, marker->text, 0};
            if (markerStyle(marker->text).isPhase)
                record.phaseIndex = countPhaseMarker(record);
            totalIdata.push_back(record);
            newIFast.push_back(record);
            newISlow.push_back(std::move(record));
            continue;
        }

        std::optional<LegacyStreamRecord> record;
        switch (blockKey(header)) {
        case legacykeys::A:
            if (const auto a = readLegacyA(payload); a && !reachesAcrossAGap(buffer, framed, i, a->time))
                record = *a;
            break;
        case legacykeys::B:
            if (const auto b = readLegacyB(payload))
                record = *b;
            break;
        case legacykeys::D:
            if (const auto d = readLegacyD(payload))
                record = *d;
            break;
        case legacykeys::G:
            if (const auto g = readLegacyG(payload))
                record = *g;
            break;
        case legacykeys::M:
            if (const auto m = readLegacyM(payload))
                record = *m;
            break;
        default:
            break; // C records and every other key are skipped
        }
        if (record)
            strays += leapGateLegacy.pass(*record, storeRecord);
    }
    noteDroppedStrays(strays);

    // 7.
    std::uint32_t changes = 0;
    auto append = [&changes](auto &window, const auto &items, std::uint32_t bit) {
        if (items.empty())
            return;
        appendAll(window, items);
        changes |= bit;
    };
    append(m_graphDataIFast, newIFast, ChangedIFast);
    append(m_graphDataISlow, newISlow, ChangedISlow);
    append(m_graphDataM, newM, ChangedM);
    append(m_graphDataA, newA, ChangedA);
    append(m_graphDataG, newG, ChangedG);
    append(m_graphDataD, newD, ChangedD);
    append(m_graphDataB, newB, ChangedB);
    append(m_graphDataResp, newResp, ChangedResp);
    append(m_grapDataSCL, newSCL, ChangedSCL);
    changes |= enforceCountCaps();
    announceStoreChanges(changes);

    // 8.
    if (changes != 0)
        streamDataVersion += 1;
    decodedLegacySampleCount += newA.size();

    // 9.
    if (framed.remainder.isEmpty())
        return std::nullopt;
    return framed.remainder;
}

// ---- Window maintenance (under the lock, before a buffer is decoded) --------------------------

void BluetoothService::maintainStoreWindows()
{
    // The newest device time: the last A record's, or, for a recorder that streams no A
    // records, the newest of the other fast lists, so that their lists are bounded too.
    std::optional<std::uint32_t> newest;
    if (!totalAdata.empty()) {
        newest = totalAdata.back().time;
    } else {
        auto consider = [&newest](const auto &list) {
            if (!list.empty())
                newest = std::max(newest.value_or(0), recordTime(list.back()));
        };
        consider(totalMdata);
        consider(totalGdata);
        consider(totalDdata);
        consider(totalBdata);
    }
    if (newest) {
        // A step back within the reporting delays (a late kind, a record the gate let through)
        // is no new clock.
        auto wentBack = [&](std::uint32_t trimTime) { return trimTime > *newest && !store::onTimeBase(*newest, trimTime); };
        if (wentBack(lastBufferTrimTime) || wentBack(lastGraphTrimTime))
            storeClockWentBack(*newest);
        trimCompleteLists(*newest);
        trimWindowedLists(*newest);
    }
    if (fastPlotScale().changeCount() != lastFastChangeCount || slowPlotScale().changeCount() != lastSlowChangeCount)
        rebuildWindows();
}

void BluetoothService::storeClockWentBack(std::uint32_t newest)
{
    // Records of the old clock would sit before the new ones for good: the leading trims could
    // never reach past them, and the charts would mix two time bases.
    std::uint32_t changes = 0;
    store::keepNewestRun(totalAdata, newest);
    store::keepNewestRun(totalMdata, newest);
    store::keepNewestRun(totalGdata, newest);
    store::keepNewestRun(totalDdata, newest);
    store::keepNewestRun(totalBdata, newest);
    store::keepNewestRun(totalCdata, newest);
    store::keepNewestRun(totalIdata, newest);
    dropStalePhaseOpeners();
    store::keepNewestRun(totalRespdata, newest);
    store::keepNewestRun(totalSCLdata, newest);
    store::keepNewestRun(totalQor7Metrics, newest);
    if (store::keepNewestRun(m_graphDataA, newest)) changes |= ChangedA;
    if (store::keepNewestRun(m_graphDataM, newest)) changes |= ChangedM;
    if (store::keepNewestRun(m_graphDataG, newest)) changes |= ChangedG;
    if (store::keepNewestRun(m_graphDataD, newest)) changes |= ChangedD;
    if (store::keepNewestRun(m_graphDataB, newest)) changes |= ChangedB;
    if (store::keepNewestRun(m_graphDataIFast, newest)) changes |= ChangedIFast;
    if (store::keepNewestRun(m_graphDataISlow, newest)) changes |= ChangedISlow;
    if (store::keepNewestRun(m_graphDataResp, newest)) changes |= ChangedResp;
    if (store::keepNewestRun(m_grapDataSCL, newest)) changes |= ChangedSCL;
    if (store::keepNewestRun(m_graphDataQor7Metrics, newest)) changes |= ChangedQor7Metrics;
    sharedIbi().keepNewestRun(newest);
    sharedIbi().refreshWindows(cutoffBefore(newest, fastWindowKeptMs()), cutoffBefore(newest, slowWindowMs()), newest);
    announceStoreChanges(changes);
    streamDataVersion += 1;
}

void BluetoothService::trimCompleteLists(std::uint32_t newest)
{
    // 1. The recorder's clock went back.
    if (newest < lastBufferTrimTime)
        lastBufferTrimTime = 0;
    std::size_t count = totalAdata.size();
    if (count == 0)
        count = std::max({totalMdata.size(), totalGdata.size(), totalDdata.size(), totalBdata.size()});
    // 2.
    if (count <= store::completeTrimThreshold || newest - lastBufferTrimTime < store::completeTrimSpacingMs)
        return;
    const std::uint32_t cutoff = cutoffBefore(newest, longestWindowMs());
    store::leadingTrim(totalAdata, cutoff, newest);
    store::leadingTrim(totalMdata, cutoff, newest);
    store::leadingTrim(totalGdata, cutoff, newest);
    store::leadingTrim(totalDdata, cutoff, newest);
    store::leadingTrim(totalBdata, cutoff, newest);
    store::leadingTrim(totalCdata, cutoff, newest);
    if (store::leadingTrim(totalIdata, cutoff, newest))
        dropStalePhaseOpeners();
    store::leadingTrim(totalRespdata, cutoff, newest);
    // Bounded like the rest, so that a recording of any length keeps at most the longest window.
    // (The beat model bounds its own lists by the newest beat.)
    store::leadingTrim(totalSCLdata, cutoff, newest);
    store::leadingTrim(totalQor7Metrics, cutoff, newest);
    // 3.
    lastBufferTrimTime = newest;
}

void BluetoothService::trimWindowedLists(std::uint32_t newest)
{
    // 1.
    if (newest < lastGraphTrimTime)
        lastGraphTrimTime = 0;
    // 2.
    if (newest - lastGraphTrimTime < store::windowTrimSpacingMs)
        return;
    const std::uint32_t fastCutoff = cutoffBefore(newest, fastWindowKeptMs());
    const std::uint32_t slowCutoff = cutoffBefore(newest, slowWindowMs());
    // Each trim is one observed write of its list, whether or not it cut anything.
    store::leadingTrim(m_graphDataM, fastCutoff, newest);
    store::leadingTrim(m_graphDataA, fastCutoff, newest);
    store::leadingTrim(m_graphDataD, fastCutoff, newest);
    store::leadingTrim(m_graphDataB, fastCutoff, newest);
    store::leadingTrim(m_graphDataG, fastCutoff, newest);
    store::leadingTrim(m_graphDataIFast, fastCutoff, newest);
    store::leadingTrim(m_graphDataQor7Metrics, fastCutoff, newest);
    store::leadingTrim(m_graphDataISlow, slowCutoff, newest);
    store::leadingTrim(m_graphDataResp, slowCutoff, newest);
    store::leadingTrim(m_grapDataSCL, slowCutoff, newest);
    announceStoreChanges(ChangedAll);
    // 3.
    lastGraphTrimTime = newest;
}

void BluetoothService::rebuildWindows()
{
    // 1.
    const std::uint32_t newest = totalAdata.empty() ? 0 : totalAdata.back().time;
    const std::int64_t fastWindow = fastWindowKeptMs();
    const std::size_t points = fastWindowPoints();
    // 2. Each list is cut against its own newest time.
    auto fastCopy = [&](const auto &list) {
        using List = std::decay_t<decltype(list)>;
        return list.empty() ? List() : store::recentWindow(list, points, recordTime(list.back()), fastWindow);
    };
    m_graphDataM = fastCopy(totalMdata);
    m_graphDataA = fastCopy(totalAdata);
    m_graphDataB = fastCopy(totalBdata);
    m_graphDataG = fastCopy(totalGdata);
    m_graphDataD = fastCopy(totalDdata);
    m_graphDataIFast = fastCopy(totalIdata);
    // 3. Without A records the slow markers are cut against the newest marker.
    const std::uint32_t markerEnd = !totalAdata.empty() ? newest : (!totalIdata.empty() ? totalIdata.back().time : 0);
    m_graphDataISlow = store::recentWindow(totalIdata, points, markerEnd, slowWindowMs());
    // 4.
    const std::uint32_t slowCutoff = cutoffBefore(newest, slowWindowMs());
    m_graphDataResp = store::elementsFrom(totalRespdata, slowCutoff);
    m_grapDataSCL = store::elementsFrom(totalSCLdata, slowCutoff);
    m_graphDataQor7Metrics = store::elementsFrom(totalQor7Metrics, slowCutoff);
    enforceCountCaps();
    announceStoreChanges(ChangedAll);
    // 5.
    sharedIbi().refreshWindows(cutoffBefore(newest, fastWindowKeptMs()), slowCutoff, newest);
    // 6.
    lastFastChangeCount = fastPlotScale().changeCount();
    lastSlowChangeCount = slowPlotScale().changeCount();
    // 7.
    streamDataVersion += 1;
}

// ---- Count caps, phases and strays -------------------------------------------------------------

std::uint32_t BluetoothService::enforceCountCaps()
{
    const int longest = slowPlotScale().largestInterval();
    const int longestFast = fastPlotScale().largestInterval();
    const std::size_t fast = store::countCap(longest, store::fastRecordsPerSecond);
    const std::size_t slow = store::countCap(longest, store::slowRecordsPerSecond);
    const std::size_t markers = store::countCap(longest, store::markersPerSecond);
    const std::size_t fastWindow = store::countCap(longestFast, store::fastRecordsPerSecond);
    const std::size_t fastMarkers = store::countCap(longestFast, store::markersPerSecond);
    store::capCount(totalAdata, fast);
    store::capCount(totalMdata, fast);
    store::capCount(totalGdata, fast);
    store::capCount(totalDdata, fast);
    store::capCount(totalBdata, fast);
    store::capCount(totalCdata, fast);
    if (store::capCount(totalIdata, markers))
        dropStalePhaseOpeners();
    store::capCount(totalRespdata, slow);
    store::capCount(totalSCLdata, slow);
    store::capCount(totalQor7Metrics, slow);
    std::uint32_t changes = 0;
    if (store::capCount(m_graphDataA, fastWindow)) changes |= ChangedA;
    if (store::capCount(m_graphDataM, fastWindow)) changes |= ChangedM;
    if (store::capCount(m_graphDataG, fastWindow)) changes |= ChangedG;
    if (store::capCount(m_graphDataD, fastWindow)) changes |= ChangedD;
    if (store::capCount(m_graphDataB, fastWindow)) changes |= ChangedB;
    if (store::capCount(m_graphDataIFast, fastMarkers)) changes |= ChangedIFast;
    if (store::capCount(m_graphDataISlow, markers)) changes |= ChangedISlow;
    if (store::capCount(m_graphDataResp, slow)) changes |= ChangedResp;
    if (store::capCount(m_grapDataSCL, slow)) changes |= ChangedSCL;
    if (store::capCount(m_graphDataQor7Metrics, slow)) changes |= ChangedQor7Metrics;
    return changes;
}

int BluetoothService::countPhaseMarker(const I_block &record)
{
    // Counted by the text exactly as received: even counts open a phase, odd close it.
    const QString &text = record.MarkerText;
    const int n = phaseCounters.value(text, 0);
    phaseCounters.insert(text, n + 1);
    if (n % 2 == 0)
        activePhaseOpeners.insert(text, I_block{record.time, text, n});
    else
        activePhaseOpeners.remove(text);
    phaseTextOrder.removeOne(text);
    phaseTextOrder.append(text);
    while (phaseTextOrder.size() > store::phaseTextCap) {
        const QString oldest = phaseTextOrder.takeFirst();
        phaseCounters.remove(oldest);
        activePhaseOpeners.remove(oldest);
    }
    return n;
}

void BluetoothService::dropStalePhaseOpeners()
{
    if (totalIdata.empty()) {
        activePhaseOpeners.clear();
        return;
    }
    const std::uint32_t from = totalIdata.front().time;
    const std::uint32_t to = totalIdata.back().time;
    activePhaseOpeners.removeIf([from, to](const QHash<QString, I_block>::iterator &it) {
        return it.value().time < from || it.value().time > to;
    });
}

void BluetoothService::noteDroppedStrays(int count)
{
    if (count == 0)
        return;
    droppedTimeStrays += std::uint64_t(count);
    // A recorder that keeps sending strays would flood the log: one line every few seconds.
    constexpr double logSpacingSeconds = 5.0;
    const double now = m_scheduler.monotonicSeconds();
    if (lastStrayLogSeconds && now - *lastStrayLogSeconds < logSpacingSeconds)
        return;
    lastStrayLogSeconds = now;
    qCWarning(lcBleParser).noquote()
        << QStringLiteral("Dropped a record whose time leapt ahead of the stream and back (%1 so far)").arg(droppedTimeStrays);
}

// ---- Clears ------------------------------------------------------------------------------------

void BluetoothService::clearSignalStore()
{
    Lock lock(streamDataLock);
    // A deque grows in fixed blocks and never moves its records, so nothing is reserved.
    totalAdata.clear();
    totalMdata.clear();
    totalGdata.clear();
    totalDdata.clear();
    totalBdata.clear();
    totalCdata.clear();
    totalIdata.clear();
    phaseCounters.clear();
    activePhaseOpeners.clear();
    phaseTextOrder.clear();
    leapGateLegacy.clear();
    leapGateQor7Metrics.clear();
    totalRespdata.clear();
    totalSCLdata.clear();
    totalQor7Metrics.clear();
    sharedIbi().clearAllPeaks();
    sharedIbi().clearIbis();
    // The beat model's RMSSD history and its three chart windows go with them: otherwise the
    // charts of the next recorder or recording keep the last one's R peaks, intervals and HRV
    // until a beat of their own arrives, and its HRV chart its RMSSD points for good.
    sharedIbi().trimHistory(std::numeric_limits<std::uint32_t>::max());
    sharedIbi().refreshWindows(0, 0, 0);
    // And its last beat: the first beat stored after the clear must not form an interval with
    // it (the next recorder's clock may well lie within seconds of the last one's).
    sharedIbi().resetBeatTracking();
    m_graphDataM.clear();
    m_graphDataA.clear();
    m_graphDataD.clear();
    m_graphDataB.clear();
    m_graphDataG.clear();
    m_graphDataIFast.clear();
    m_graphDataISlow.clear();
    m_graphDataResp.clear();
    m_grapDataSCL.clear();
    m_graphDataQor7Metrics.clear();
    announceStoreChanges(ChangedAll);
}

void BluetoothService::clearStreamData()
{
    {
        Lock lock(streamDataLock);
        clearSignalStore();
        // The respiration filter starts again with the new recording's first sample; the other
        // filters, the ECG1 chain and the detector keep their state.
        sharedRespirationBandPassFilter().reset();
        parserNA = 0;
    }
    setChartSnapshot(ChartRenderSnapshot::empty());
    if (droppedRenderFrames() != 0)
        setDroppedRenderFrames(0);
}

// ---- QOR7 frames -------------------------------------------------------------------------------

void BluetoothService::ingestQor7Frame(const ble::BleUuid &uuid, const QByteArray &data)
{
    const Qor7Channel channel = uuid == qor7RawCharUUID()       ? Qor7Channel::raw
                                : uuid == qor7MetricsCharUUID() ? Qor7Channel::metrics
                                                                     : Qor7Channel::other;
    const Qor7FrameResult frame = readQor7Frame(channel, byteView(data));
    switch (frame.action) {
    case Qor7FrameResult::Action::countRawSamples:
        countQor7RawSamples(frame.payload, frame.header->sampleCount);
        break;
    case Qor7FrameResult::Action::storeMetrics:
        storeQor7Metrics(frame.payload, frame.header->timestampUs);
        break;
    case Qor7FrameResult::Action::reportMalformed:
        reportMalformedQor7Metrics(*frame.malformed);
        break;
    case Qor7FrameResult::Action::drop:
        break;
    }
}

void BluetoothService::countQor7RawSamples(ByteView payload, std::uint16_t sampleCount)
{
    const std::uint64_t samples = qv::countQor7RawSamples(payload, sampleCount);
    if (samples == 0)
        return;
    Lock lock(streamDataLock);
    decodedQor7RawSampleCount += samples;
}

void BluetoothService::storeQor7Metrics(ByteView payload, std::uint64_t timestampUs)
{
    // 1.
    const std::optional<Qor7MetricsPoint> point = decodeQor7Metrics(payload, timestampUs);
    if (!point) {
        reportMalformedQor7Metrics(Qor7MalformedReason::decodeFailed);
    } else {
        // 2. Observed on the main thread, so written there.
        runOnMainThread([this] { setLastValidQor7MetricsDate(m_scheduler.now()); });
        // 3.
        if (ingestGateOpen()) {
            // 4-8 in one hold of the lock.
            Lock lock(streamDataLock);
            const int strays = leapGateQor7Metrics.pass(*point, [this](const Qor7MetricsPoint &p) {
                // The recorder's clock went back: the complete lists keep only the new run, as
                // the chart lists do.
                if (!totalQor7Metrics.empty() && totalQor7Metrics.back().timeMs > p.timeMs
                    && !store::onTimeBase(p.timeMs, totalQor7Metrics.back().timeMs)) {
                    store::keepNewestRun(totalQor7Metrics, p.timeMs);
                    store::keepNewestRun(totalSCLdata, p.timeMs);
                }
                appendQor7Metrics(p, slowPlotScale().selectedInterval(), totalQor7Metrics, m_graphDataQor7Metrics,
                                  totalSCLdata, m_grapDataSCL);
                // Bounded by the longest chart window, whatever the length of the recording.
                const std::uint32_t keepFrom = cutoffBefore(p.timeMs, longestWindowMs());
                store::leadingTrim(totalQor7Metrics, keepFrom, p.timeMs);
                store::leadingTrim(totalSCLdata, keepFrom, p.timeMs);
            });
            noteDroppedStrays(strays);
            enforceCountCaps();
            announceStoreChanges(ChangedQor7Metrics | ChangedSCL);
            streamDataVersion += 1;
        }
    }
    // 9. Every METRICS frame that got here counts, stored or not.
    Lock lock(streamDataLock);
    decodedQor7MetricsFrameCount += 1;
}

void BluetoothService::reportMalformedQor7Metrics(Qor7MalformedReason reason)
{
    // The count is an observed property: raised, and logged with its new value, on the main
    // thread.
    runOnMainThread([this, reason] {
        const std::uint64_t count = malformedQor7MetricsCount() + 1;
        setMalformedQor7MetricsCount(count);
        qCCritical(lcBleParser).noquote() << qor7MalformedMetricsLogText(reason, count);
    });
}

// ---- Change notices ----------------------------------------------------------------------------

void BluetoothService::runOnMainThread(std::function<void()> task)
{
    if (QThread::currentThread() == thread()) {
        task();
        return;
    }
    m_scheduler.post([self = m_self, task = std::move(task)] {
        if (self)
            task();
    });
}

void BluetoothService::announceStoreChanges(std::uint32_t changes)
{
    if (changes == 0)
        return;
    if (QThread::currentThread() == thread()) {
        emitStoreChanges(changes);
        return;
    }
    // One delivery carries every change made until it runs.
    if (m_pendingStoreChanges.fetch_or(changes) != 0)
        return;
    m_scheduler.post([self = m_self] {
        if (self)
            self->emitStoreChanges(self->m_pendingStoreChanges.exchange(0));
    });
}

void BluetoothService::emitStoreChanges(std::uint32_t changes)
{
    if (changes & ChangedA) emit graphDataAChanged();
    if (changes & ChangedM) emit graphDataMChanged();
    if (changes & ChangedG) emit graphDataGChanged();
    if (changes & ChangedD) emit graphDataDChanged();
    if (changes & ChangedB) emit graphDataBChanged();
    if (changes & ChangedIFast) emit graphDataIFastChanged();
    if (changes & ChangedISlow) emit graphDataISlowChanged();
    if (changes & ChangedResp) emit graphDataRespChanged();
    if (changes & ChangedSCL) emit grapDataSCLChanged();
    if (changes & ChangedQor7Metrics) emit graphDataQor7MetricsChanged();
}

// ---- Stream adapters ---------------------------------------------------------------------------

void LegacyQorAdapter::start(BluetoothService &service)
{
    if (!service.QOR_ReadPeripheral || !service.DataChar) {
        qCCritical(lcBleCommand) << "Legacy stream start rejected: missing data characteristic/peripheral";
        return;
    }
    if (ble::BleCentral *central = service.centralManager())
        central->setNotifyValue(service.QOR_ReadPeripheral, true, service.DataChar);
}

void LegacyQorAdapter::stop(BluetoothService &service)
{
    if (!service.QOR_ReadPeripheral || !service.DataChar)
        return;
    if (ble::BleCentral *central = service.centralManager())
        central->setNotifyValue(service.QOR_ReadPeripheral, false, service.DataChar);
}

void LegacyQorAdapter::ingest(const ble::BleUuid &uuid, const QByteArray &data, BluetoothService &service)
{
    service.ingestLegacyPacket(uuid, data);
}

void Qor7StreamAdapter::start(BluetoothService &service)
{
    if (!service.connectedToPeripheral) {
        qCCritical(lcBleCommand) << "QOR7 stream start rejected: missing peripheral";
        return;
    }
    ble::BleCentral *central = service.centralManager();
    if (central && service.qor7RawChar)
        central->setNotifyValue(service.connectedToPeripheral, true, service.qor7RawChar);
    if (central && service.qor7MetricsChar)
        central->setNotifyValue(service.connectedToPeripheral, true, service.qor7MetricsChar);
    // One of the two is enough.
    if (!service.qor7RawChar && !service.qor7MetricsChar)
        qCCritical(lcBleCommand) << "QOR7 stream start rejected: missing RAW/METRICS characteristics";
}

void Qor7StreamAdapter::stop(BluetoothService &service)
{
    ble::BleCentral *central = service.centralManager();
    if (!service.connectedToPeripheral || !central)
        return;
    if (service.qor7RawChar)
        central->setNotifyValue(service.connectedToPeripheral, false, service.qor7RawChar);
    if (service.qor7MetricsChar)
        central->setNotifyValue(service.connectedToPeripheral, false, service.qor7MetricsChar);
}

void Qor7StreamAdapter::ingest(const ble::BleUuid &uuid, const QByteArray &data, BluetoothService &service)
{
    service.ingestQor7Frame(uuid, data);
}

} // namespace qv
