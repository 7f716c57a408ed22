#include "IBI.h"

#include "Logging.h"
#include "PeakFinder.h"
#include "PlotScaleSettings.h"
#include "Scheduler.h"
#include "SignalStore.h"
#include "StreamDataLock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace qv {

namespace {

enum Change : std::uint32_t {
    PreviousIBI = 1u << 0,
    PreviousBeatTime = 1u << 1,
    LastIBI = 1u << 2,
    AverageHeartRate = 1u << 3,
    HeartRateVariability = 1u << 4,
    AllPeaks = 1u << 5,
    Ibis = 1u << 6,
    GraphDataIBI = 1u << 7,
    GraphDataPeaks = 1u << 8,
    HrvHistory = 1u << 9,
    GraphDataHRV = 1u << 10,
    NotBeat = 1u << 11,
    SoundActive = 1u << 12,
    ConsecutiveRejects = 1u << 13,
    HrStatusText = 1u << 14,
    HrSource = 1u << 15,
    HasValidDeviceHR = 1u << 16,
    LastDisplayedHR = 1u << 17,
};

const QString notAvailable = QStringLiteral("N/A");

// Intervals that the interval chart draws: the gap marker 0, or 200 to 3000 ms.
bool chartableInterval(std::uint32_t interval)
{
    return interval == 0 || (interval >= 200 && interval <= 3000);
}

// Distance between two device times, either way.
std::uint32_t deviceTimeDistance(std::uint32_t a, std::uint32_t b) { return a >= b ? a - b : b - a; }

// How long after the recorder's last reported beat its beats count as reported (device ms): the
// gap beyond which an interval is no interval.
constexpr std::uint32_t deviceBeatHoldMs = 3000;

// The stored beat time lies 40 ms before the detector's; it cannot go below the clock's start.
std::uint32_t storedBeatTime(std::uint32_t t) { return t >= 40 ? t - 40 : 0; }

using Lock = std::lock_guard<std::recursive_mutex>;

// The elements with from < time < to that also pass `keep`, in list order. The elements from
// `run` on are in time order, so the ones inside the window form one stretch there.
template<typename T, typename Keep>
QList<T> between(const QList<T> &list, qsizetype run, std::uint32_t from, std::uint32_t to, Keep keep)
{
    QList<T> result;
    auto take = [&](auto first, auto last) {
        for (auto it = first; it != last; ++it) {
            if (from < it->time && it->time < to && keep(*it))
                result.append(*it);
        }
    };
    const auto runStart = list.cbegin() + run;
    take(list.cbegin(), runStart);
    auto first = std::upper_bound(runStart, list.cend(), from, [](std::uint32_t t, const T &e) { return t < e.time; });
    auto last = std::lower_bound(first, list.cend(), to, [](const T &e, std::uint32_t t) { return e.time < t; });
    take(first, last);
    return result;
}

// Adds a beat in time order. Beats do not arrive in time order: the recorder reports its beats
// once their QRS is over, detected beats are stored 40 ms before the detector's time, and two
// beats may share a time. Such a beat goes to its place among the last ones (the windows and
// trims below cut and search lists in time order, and a chart line must not run back). A step
// back far beyond any reporting delay is a new run of the recorder's clock (a new recording may
// start it again): the list keeps only the new run, so a chart never mixes two clock runs.
template<typename T>
void appendTimed(QList<T> &list, qsizetype &run, const T &item)
{
    if (!list.isEmpty() && item.time < list.constLast().time && !store::onTimeBase(item.time, list.constLast().time)) {
        list.clear();
        run = 0;
    }
    // After the newest entry with a time not later than the item's: equal times keep their
    // arrival order. The search runs from the end, where a late beat belongs.
    qsizetype at = list.size();
    while (at > run && item.time < list.at(at - 1).time)
        --at;
    list.insert(at, item);
}

template<typename T>
bool trimFront(QList<T> &list, qsizetype &run, std::uint32_t cutoff)
{
    qsizetype first = 0;
    while (first < list.size() && list.at(first).time < cutoff)
        ++first;
    if (first == 0)
        return false;
    list.remove(0, first);
    run = std::max<qsizetype>(0, run - first);
    return true;
}

// Removes the oldest entries beyond `cap`.
template<typename T>
bool capFront(QList<T> &list, qsizetype &run, qsizetype cap)
{
    if (list.size() <= cap)
        return false;
    const qsizetype excess = list.size() - cap;
    list.remove(0, excess);
    run = std::max<qsizetype>(0, run - excess);
    return true;
}

} // namespace

std::optional<double> rmssd(std::span<const double> values)
{
    if (values.size() < 2)
        return std::nullopt;
    double sum = 0.0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        const double d = values[i] - values[i - 1];
        sum += d * d;
    }
    return std::sqrt(sum / double(values.size() - 1));
}

IBI::IBI(QObject *parent) : QObject(parent), m_averageHeartRate(notAvailable) {}

IBI::~IBI() = default;

void IBI::setPlotScales(PlotScaleSettings *fast, PlotScaleSettings *slow)
{
    Lock lock(streamDataLock());
    m_fast = fast;
    m_slow = slow;
}

void IBI::setLogSink(std::function<void(const QString &)> sink)
{
    Lock lock(streamDataLock());
    m_logSink = std::move(sink);
}

const PlotScaleSettings &IBI::fastScale() const { return m_fast ? *m_fast : fastPlotScale(); }
const PlotScaleSettings &IBI::slowScale() const { return m_slow ? *m_slow : slowPlotScale(); }

void IBI::log(const QString &line) const
{
    if (m_logSink)
        m_logSink(line);
    else
        consoleLine(line);
}

template<typename T>
void IBI::write(T &field, const T &value, Changes bit, Changes &changes)
{
    if (field == value)
        return;
    field = value;
    changes |= bit;
}

QList<IBII> IBI::intervalsInWindow(std::uint32_t from, std::uint32_t to) const
{
    return between(m_ibis, m_ibisRun, from, to, [](const IBII &b) { return chartableInterval(b.interval); });
}

QList<IBII> IBI::peaksInWindow(std::uint32_t from, std::uint32_t to) const
{
    QList<IBII> peaks = between(m_allPeaks, m_allPeaksRun, from, to, [](const IBII &) { return true; });
    // The oldest peak in the window has no partner to its left on the chart.
    if (!peaks.isEmpty())
        peaks.removeFirst();
    // As the store's chart lists: time alone cannot bound the window when the recorder's clock
    // stands still (every beat falls inside it), so it also keeps at most twice the beats the
    // fastest heart fills the longest fast window with, the newest.
    const auto cap = qsizetype(store::countCap(fastScale().largestInterval(), store::beatsPerSecond));
    if (peaks.size() > cap)
        peaks.remove(0, peaks.size() - cap);
    return peaks;
}

QList<HRVPoint> IBI::hrvInWindow(std::uint32_t from, std::uint32_t to) const
{
    return between(m_hrvHistory, m_hrvHistoryRun, from, to, [](const HRVPoint &) { return true; });
}

void IBI::addPeak(std::uint32_t t, std::span<const A_block> buffer, double value)
{
    Changes changes = 0;
    {
        Lock lock(streamDataLock());
        write(m_notBeat, false, NotBeat, changes);

        const std::uint32_t newest = buffer.empty() ? t : buffer.back().time;
        // The fast window with the store's lead, as the ECG sweep's samples are kept.
        const std::uint32_t fastStart =
            windowStartMs(newest, std::uint64_t(std::max(fastScale().selectedInterval(), 0)) * 1000u + store::fastWindowLeadMs);
        const std::uint32_t slowStart = slowScale().windowStart(newest);

        appendTimed(m_allPeaks, m_allPeaksRun, IBII{storedBeatTime(t), 0, value});
        changes |= AllPeaks;
        m_graphDataPeaks = peaksInWindow(fastStart, newest);
        changes |= GraphDataPeaks;

        // A beat the recorder reports itself would otherwise enter the intervals twice: while it
        // reports beats, the intervals are its own and detected beats only mark the R-peaks.
        const bool deviceReportsBeats =
            m_lastDeviceBeatTime && deviceTimeDistance(t, *m_lastDeviceBeatTime) <= deviceBeatHoldMs;

        if (m_previousBeatTime != 0 && m_previousBeatTime < t) {
            const std::uint32_t ibi = t - m_previousBeatTime;
            if (lcStreamBeats().isInfoEnabled())
                log(QStringLiteral("new ibi time: ") + QString::number(ibi));

            bool take = false;
            if (ibi > 3000) {
                // A gap: start the acceptance test afresh and mark the break for the chart.
                write(m_previousIBI, initialPreviousIBI, PreviousIBI, changes);
                write(m_consecutiveRejects, 0, ConsecutiveRejects, changes);
                if (!deviceReportsBeats) {
                    appendTimed(m_ibis, m_ibisRun, IBII{storedBeatTime(t), 0, value});
                    changes |= Ibis;
                }
            } else {
                const double p = m_previousIBI;
                const double interval = double(ibi);
                if (p * 0.7 <= interval && interval <= p * 1.7) {
                    take = true;
                } else {
                    write(m_consecutiveRejects, m_consecutiveRejects + 1, ConsecutiveRejects, changes);
                    // Three rejections in a row mean the rhythm itself has changed.
                    take = m_consecutiveRejects >= 3;
                }
            }
            if (take) {
                write(m_previousIBI, double(ibi), PreviousIBI, changes);
                write(m_lastIBI, std::optional<int>(int(ibi)), LastIBI, changes);
                write(m_consecutiveRejects, 0, ConsecutiveRejects, changes);
                if (!deviceReportsBeats) {
                    appendTimed(m_ibis, m_ibisRun, IBII{storedBeatTime(t), ibi, value});
                    changes |= Ibis;
                }
            }

            m_graphDataIBI = intervalsInWindow(slowStart, newest);
            changes |= GraphDataIBI;
        }

        write(m_previousBeatTime, t, PreviousBeatTime, changes);
        computeStatsLocked(t, changes);
        boundLocked(storedBeatTime(t), changes);
    }
    publish(changes);
}

void IBI::addDeviceIBI(std::uint16_t interval, std::uint32_t time)
{
    if (interval < 200 || interval > 3000)
        return;
    Changes changes = 0;
    {
        Lock lock(streamDataLock());
        write(m_notBeat, false, NotBeat, changes);
        write(m_lastIBI, std::optional<int>(interval), LastIBI, changes);
        m_lastDeviceBeatTime = time;
        appendTimed(m_ibis, m_ibisRun, IBII{time, interval, 0.0});
        changes |= Ibis;
        boundLocked(time, changes);
        m_graphDataIBI = intervalsInWindow(slowScale().windowStart(time), time);
        changes |= GraphDataIBI;
    }
    publish(changes);
}

void IBI::boundLocked(std::uint32_t newest, Changes &changes)
{
    // The beat lists keep the longest slow window before the newest beat, whichever source the
    // beats come from, and at most twice the beats the fastest heart fills it with.
    const int longest = slowScale().largestInterval();
    const std::uint32_t cutoff = windowStartMs(newest, std::uint64_t(std::max(longest, 0)) * 1000u);
    const auto cap = qsizetype(store::countCap(longest, store::beatsPerSecond));
    const bool trimmedAllPeaks = trimFront(m_allPeaks, m_allPeaksRun, cutoff);
    if (capFront(m_allPeaks, m_allPeaksRun, cap) || trimmedAllPeaks)
        changes |= AllPeaks;
    const bool trimmedIbis = trimFront(m_ibis, m_ibisRun, cutoff);
    if (capFront(m_ibis, m_ibisRun, cap) || trimmedIbis)
        changes |= Ibis;
    const bool trimmedHrvHistory = trimFront(m_hrvHistory, m_hrvHistoryRun, cutoff);
    if (capFront(m_hrvHistory, m_hrvHistoryRun, cap) || trimmedHrvHistory)
        changes |= HrvHistory;
}

void IBI::refreshWindows(std::uint32_t peakFrom, std::uint32_t ibiFrom, std::uint32_t to)
{
    {
        Lock lock(streamDataLock());
        m_graphDataPeaks = peaksInWindow(peakFrom, to);
        m_graphDataIBI = intervalsInWindow(ibiFrom, to);
        m_graphDataHRV = hrvInWindow(ibiFrom, to);
    }
    publish(GraphDataPeaks | GraphDataIBI | GraphDataHRV);
}

void IBI::computeStats(std::uint32_t now)
{
    Changes changes = 0;
    {
        Lock lock(streamDataLock());
        computeStatsLocked(now, changes);
    }
    publish(changes);
}

void IBI::computeStatsLocked(std::uint32_t now, Changes &changes)
{
    // The recorder's own heart rate has priority.
    if (m_hasValidDeviceHR)
        return;

    const std::uint32_t start = now >= 10000 ? now - 10000 : 0;
    std::vector<double> values;
    auto take = [&](auto first, auto last) {
        for (auto it = first; it != last; ++it) {
            if (start < it->time && it->interval >= 250 && it->interval <= 1300)
                values.push_back(double(it->interval));
        }
    };
    const auto runStart = m_ibis.cbegin() + m_ibisRun;
    take(m_ibis.cbegin(), runStart);
    take(std::upper_bound(runStart, m_ibis.cend(), start, [](std::uint32_t t, const IBII &b) { return t < b.time; }),
         m_ibis.cend());
    if (values.empty()) {
        write(m_lastDisplayedHR, std::optional<int>(), LastDisplayedHR, changes);
        write(m_averageHeartRate, notAvailable, AverageHeartRate, changes);
        return;
    }
    write(m_hrSource, std::optional<HRSource>(HRSource::computed), HrSource, changes);

    if (const std::optional<double> r = rmssd(values)) {
        write(m_heartRateVariability, r, HeartRateVariability, changes);
        appendTimed(m_hrvHistory, m_hrvHistoryRun, HRVPoint{now, *r});
        changes |= HrvHistory;
        m_graphDataHRV = hrvInWindow(slowScale().windowStart(now), now);
        changes |= GraphDataHRV;
    }

    // The mean of the instantaneous rates, not 60000 over the mean interval.
    double sum = 0.0;
    for (double v : values)
        sum += 1.0 / v;
    const int heartRate = int(60000.0 * (sum / double(values.size())));
    setDisplayedHRLocked(heartRate, changes);
}

void IBI::setDisplayedHR(int hr)
{
    Changes changes = 0;
    {
        Lock lock(streamDataLock());
        setDisplayedHRLocked(hr, changes);
    }
    publish(changes);
}

void IBI::setDisplayedHRLocked(int hr, Changes &changes)
{
    int shown = hr;
    if (m_lastDisplayedHR) {
        const int last = *m_lastDisplayedHR;
        if (std::llabs(static_cast<long long>(hr) - last) >= 11)
            shown = hr > last ? last + 5 : last - 5;
    }
    write(m_lastDisplayedHR, std::optional<int>(shown), LastDisplayedHR, changes);
    write(m_averageHeartRate, QString::number(shown), AverageHeartRate, changes);
}

void IBI::clearAllPeaks()
{
    {
        Lock lock(streamDataLock());
        m_allPeaks.clear();
        m_allPeaksRun = 0;
    }
    publish(AllPeaks);
}

void IBI::clearIbis()
{
    {
        Lock lock(streamDataLock());
        m_ibis.clear();
        m_ibisRun = 0;
        m_lastDeviceBeatTime.reset();
    }
    publish(Ibis);
}

void IBI::trimIbis(std::uint32_t cutoff)
{
    {
        Lock lock(streamDataLock());
        if (m_ibis.isEmpty())
            return;
        qsizetype first = 0;
        while (first < m_ibis.size() && m_ibis.at(first).time < cutoff)
            ++first;
        m_ibis.remove(0, first);
        m_ibisRun = std::max<qsizetype>(0, m_ibisRun - first);
    }
    publish(Ibis);
}

namespace {

template<typename T>
bool keepLastRun(QList<T> &list, qsizetype &run, std::uint32_t newest)
{
    const qsizetype before = list.size();
    list.remove(0, std::min(run, list.size()));
    run = 0;
    while (!list.isEmpty() && list.constLast().time > newest)
        list.removeLast();
    return list.size() != before;
}

} // namespace

void IBI::trimHistory(std::uint32_t cutoff)
{
    Changes changes = 0;
    {
        Lock lock(streamDataLock());
        if (trimFront(m_allPeaks, m_allPeaksRun, cutoff))
            changes |= AllPeaks;
        if (trimFront(m_hrvHistory, m_hrvHistoryRun, cutoff))
            changes |= HrvHistory;
    }
    publish(changes);
}

void IBI::keepNewestRun(std::uint32_t newest)
{
    Changes changes = 0;
    {
        Lock lock(streamDataLock());
        if (keepLastRun(m_allPeaks, m_allPeaksRun, newest))
            changes |= AllPeaks;
        if (keepLastRun(m_ibis, m_ibisRun, newest))
            changes |= Ibis;
        if (keepLastRun(m_hrvHistory, m_hrvHistoryRun, newest))
            changes |= HrvHistory;
    }
    publish(changes);
}

void IBI::resetDeviceHeartRate()
{
    Changes changes = 0;
    {
        Lock lock(streamDataLock());
        write(m_hasValidDeviceHR, false, HasValidDeviceHR, changes);
        m_lastDeviceBeatTime.reset();
        write(m_lastDisplayedHR, std::optional<int>(), LastDisplayedHR, changes);
        write(m_hrSource, std::optional<HRSource>(), HrSource, changes);
        write(m_hrStatusText, std::optional<QString>(), HrStatusText, changes);
        write(m_averageHeartRate, notAvailable, AverageHeartRate, changes);
    }
    publish(changes);
}

void IBI::resetBeatTracking()
{
    Changes changes = 0;
    {
        Lock lock(streamDataLock());
        write(m_previousBeatTime, std::uint32_t(0), PreviousBeatTime, changes);
        write(m_previousIBI, initialPreviousIBI, PreviousIBI, changes);
        write(m_lastIBI, std::optional<int>(), LastIBI, changes);
        write(m_consecutiveRejects, 0, ConsecutiveRejects, changes);
    }
    publish(changes);
}

#define QV_IBI_GETTER(type, name, member) \
    type IBI::name() const                \
    {                                     \
        Lock lock(streamDataLock());      \
        return member;                    \
    }

QV_IBI_GETTER(double, previousIBI, m_previousIBI)
QV_IBI_GETTER(std::uint32_t, previousBeatTime, m_previousBeatTime)
QV_IBI_GETTER(std::optional<int>, lastIBI, m_lastIBI)
QV_IBI_GETTER(QString, averageHeartRate, m_averageHeartRate)
QV_IBI_GETTER(std::optional<double>, heartRateVariability, m_heartRateVariability)
QV_IBI_GETTER(QList<IBII>, allPeaks, m_allPeaks)
QV_IBI_GETTER(QList<IBII>, ibis, m_ibis)
QV_IBI_GETTER(QList<IBII>, graphDataIBI, m_graphDataIBI)
QV_IBI_GETTER(QList<IBII>, graphDataPeaks, m_graphDataPeaks)
QV_IBI_GETTER(QList<HRVPoint>, hrvHistory, m_hrvHistory)
QV_IBI_GETTER(QList<HRVPoint>, graphDataHRV, m_graphDataHRV)
QV_IBI_GETTER(bool, notBeat, m_notBeat)
QV_IBI_GETTER(bool, soundActive, m_soundActive)
QV_IBI_GETTER(int, consecutiveRejects, m_consecutiveRejects)
QV_IBI_GETTER(std::optional<QString>, hrStatusText, m_hrStatusText)
QV_IBI_GETTER(std::optional<HRSource>, hrSource, m_hrSource)
QV_IBI_GETTER(bool, hasValidDeviceHR, m_hasValidDeviceHR)
QV_IBI_GETTER(std::optional<int>, lastDisplayedHR, m_lastDisplayedHR)

#undef QV_IBI_GETTER

IBI::Graphs IBI::graphs() const
{
    Lock lock(streamDataLock());
    return Graphs{m_graphDataPeaks, m_graphDataIBI, m_graphDataHRV};
}

#define QV_IBI_SETTER(name, type, member, bit)  \
    void IBI::name(type value)                  \
    {                                           \
        Changes changes = 0;                    \
        {                                       \
            Lock lock(streamDataLock());        \
            write(member, value, bit, changes); \
        }                                       \
        publish(changes);                       \
    }

QV_IBI_SETTER(setAverageHeartRate, const QString &, m_averageHeartRate, AverageHeartRate)
QV_IBI_SETTER(setNotBeat, bool, m_notBeat, NotBeat)
QV_IBI_SETTER(setSoundActive, bool, m_soundActive, SoundActive)
QV_IBI_SETTER(setHrStatusText, const std::optional<QString> &, m_hrStatusText, HrStatusText)
QV_IBI_SETTER(setHrSource, std::optional<HRSource>, m_hrSource, HrSource)
QV_IBI_SETTER(setHasValidDeviceHR, bool, m_hasValidDeviceHR, HasValidDeviceHR)
QV_IBI_SETTER(setLastDisplayedHR, std::optional<int>, m_lastDisplayedHR, LastDisplayedHR)

#undef QV_IBI_SETTER

QVariant IBI::heartRateVariabilityVariant() const
{
    const auto v = heartRateVariability();
    return v ? QVariant(*v) : QVariant();
}

QVariant IBI::lastIBIVariant() const
{
    const auto v = lastIBI();
    return v ? QVariant(*v) : QVariant();
}

QVariant IBI::hrStatusTextVariant() const
{
    const auto v = hrStatusText();
    return v ? QVariant(*v) : QVariant();
}

QVariant IBI::hrSourceVariant() const
{
    const auto v = hrSource();
    if (!v)
        return {};
    return *v == HRSource::device ? QStringLiteral("device") : QStringLiteral("computed");
}

QVariant IBI::lastDisplayedHRVariant() const
{
    const auto v = lastDisplayedHR();
    return v ? QVariant(*v) : QVariant();
}

void IBI::setHoldForFrames(bool hold)
{
    if (m_holdForFrames.exchange(hold) && !hold)
        deliverHeld();
}

void IBI::deliverHeld()
{
    emitChanges(m_pendingChanges.exchange(0));
}

void IBI::publish(Changes changes)
{
    if (changes == 0)
        return;
    if (m_holdForFrames.load()) {
        m_pendingChanges.fetch_or(changes);
        if (m_holdForFrames.load())
            return;
        // The hold ended meanwhile: what waits goes out as without one (a second delivery of
        // the same changes finds nothing left).
        changes = m_pendingChanges.exchange(0);
        if (changes == 0)
            return;
    }
    if (QThread::currentThread() == thread()) {
        emitChanges(changes);
        return;
    }
    // Off the object's thread: observers (QML bindings among them) must hear of it on the
    // object's own thread. One delivery carries every change made until it runs.
    if (m_pendingChanges.fetch_or(changes) != 0)
        return;
    auto deliver = [self = QPointer<IBI>(this)] {
        if (self)
            self->emitChanges(self->m_pendingChanges.exchange(0));
    };
    if (Scheduler *scheduler = m_scheduler.load())
        scheduler->post(std::move(deliver));
    else
        QMetaObject::invokeMethod(this, std::move(deliver), Qt::QueuedConnection);
}

void IBI::emitChanges(Changes changes)
{
    if (changes & PreviousIBI) emit previousIBIChanged();
    if (changes & PreviousBeatTime) emit previousBeatTimeChanged();
    if (changes & LastIBI) emit lastIBIChanged();
    if (changes & AverageHeartRate) emit averageHeartRateChanged();
    if (changes & HeartRateVariability) emit heartRateVariabilityChanged();
    if (changes & AllPeaks) emit allPeaksChanged();
    if (changes & Ibis) emit ibisChanged();
    if (changes & GraphDataIBI) emit graphDataIBIChanged();
    if (changes & GraphDataPeaks) emit graphDataPeaksChanged();
    if (changes & HrvHistory) emit hrvHistoryChanged();
    if (changes & GraphDataHRV) emit graphDataHRVChanged();
    if (changes & NotBeat) emit notBeatChanged();
    if (changes & SoundActive) emit soundActiveChanged();
    if (changes & ConsecutiveRejects) emit consecutiveRejectsChanged();
    if (changes & HrStatusText) emit hrStatusTextChanged();
    if (changes & HrSource) emit hrSourceChanged();
    if (changes & HasValidDeviceHR) emit hasValidDeviceHRChanged();
    if (changes & LastDisplayedHR) emit lastDisplayedHRChanged();
}

IBI &sharedIbi()
{
    // Never destroyed: views and workers may reach it until the process ends.
    static IBI *instance = [] {
        auto *ibi = new IBI;
        if (auto *app = QCoreApplication::instance(); app && ibi->thread() != app->thread())
            ibi->moveToThread(app->thread());
        return ibi;
    }();
    return *instance;
}

} // namespace qv
