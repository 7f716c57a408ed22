#pragma once

#include "Records.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace qv {

class PlotScaleSettings;
class Scheduler;

// One RMSSD computation: device time and value in ms.
struct HRVPoint
{
    std::uint32_t time = 0;
    double rmssd = 0.0;
    friend bool operator==(const HRVPoint &, const HRVPoint &) = default;
};

enum class HRSource { device, computed };

// Root mean square of successive differences; absent for fewer than two values.
std::optional<double> rmssd(std::span<const double> values);

// The heart-beat model: collects detected or device-reported beats, accepts or rejects their
// intervals, derives heart rate and RMSSD over the last ten seconds, slew-limits the shown heart
// rate and keeps the windowed lists the beat charts draw.
//
// Threads: the parser queue adds beats, the main thread reads and the device session writes the
// device heart rate. All state sits under the stream-data lock; every accessor returns a copy
// taken under it, so no reader ever sees a list being written. Change signals are emitted on the
// object's thread: a change made on another thread is posted there (through the scheduler when
// one is set, otherwise as a queued call), several changes coalescing into one delivery.
class IBI : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the app entry hands over the shared beat model")
    Q_PROPERTY(QString averageHeartRate READ averageHeartRate WRITE setAverageHeartRate NOTIFY averageHeartRateChanged)
    Q_PROPERTY(QVariant heartRateVariability READ heartRateVariabilityVariant NOTIFY heartRateVariabilityChanged)
    Q_PROPERTY(QVariant lastIBI READ lastIBIVariant NOTIFY lastIBIChanged)
    Q_PROPERTY(bool notBeat READ notBeat WRITE setNotBeat NOTIFY notBeatChanged)
    Q_PROPERTY(bool soundActive READ soundActive WRITE setSoundActive NOTIFY soundActiveChanged)
    Q_PROPERTY(QVariant hrStatusText READ hrStatusTextVariant NOTIFY hrStatusTextChanged)
    Q_PROPERTY(QVariant hrSource READ hrSourceVariant NOTIFY hrSourceChanged)
    Q_PROPERTY(bool hasValidDeviceHR READ hasValidDeviceHR WRITE setHasValidDeviceHR NOTIFY hasValidDeviceHRChanged)
    Q_PROPERTY(QVariant lastDisplayedHR READ lastDisplayedHRVariant NOTIFY lastDisplayedHRChanged)

public:
    explicit IBI(QObject *parent = nullptr);
    ~IBI() override;

    // Where change notifications made off the object's thread go (the app's main queue).
    void setScheduler(Scheduler *scheduler) { m_scheduler.store(scheduler); }
    // While the live charts draw frames, change notifications made on any thread wait for the
    // next frame (`deliverHeld`), so that a beat changes the heart symbols and figures in the
    // charts' own frame instead of drawing one of its own. The values change at once; only the
    // notifications wait. Ending the hold delivers what waits. Main thread only.
    void setHoldForFrames(bool hold);
    bool holdsForFrames() const { return m_holdForFrames.load(); }
    // Delivers the notifications waiting for this frame. Main thread only.
    void deliverHeld();
    // The chart windows (default: the process-wide fast and slow settings).
    void setPlotScales(PlotScaleSettings *fast, PlotScaleSettings *slow);
    // Where the console lines go (default: the console).
    void setLogSink(std::function<void(const QString &)> sink);

    // A beat found by the R-peak detector at detector time `time` with peak height `value`;
    // `buffer` is the complete A-record store before the current record, whose newest time ends
    // the chart windows.
    void addPeak(std::uint32_t time, std::span<const A_block> buffer, double value);
    // A beat interval the recorder reported, ending at device time `time`.
    void addDeviceIBI(std::uint16_t interval, std::uint32_t time);
    // Rebuilds the three graph lists after a change of either chart window.
    void refreshWindows(std::uint32_t peakFrom, std::uint32_t ibiFrom, std::uint32_t to);
    // Heart rate and RMSSD over the ten seconds before `now`.
    void computeStats(std::uint32_t now);
    // Shows a heart rate, moving at most 5 per call after a jump of 11 or more.
    void setDisplayedHR(int hr);

    // Signal-store maintenance (the caller may hold the stream-data lock).
    void clearAllPeaks();
    void clearIbis();
    // Removes the intervals before the first one at or after `cutoff` (all when none is).
    void trimIbis(std::uint32_t cutoff);
    // Bounds the beat history of a long recording: removes the peaks and RMSSD values before the
    // first one at or after `cutoff` (all when none is).
    void trimHistory(std::uint32_t cutoff);
    // After the recorder's clock went back: keeps of each list only its last run in time order,
    // without the elements newer than `newest`, so that two time bases never mix.
    void keepNewestRun(std::uint32_t newest);
    // The device heart-rate fields as a new connection starts them.
    void resetDeviceHeartRate();
    // Forgets the last beat as a new recording starts: its time, the interval the next one is
    // judged against, the last interval and the rejections in a row. Kept, the first beat of the
    // next recording (or recorder) would form an interval with the last beat of this one.
    void resetBeatTracking();

    // Copies taken under the stream-data lock.
    double previousIBI() const;
    std::uint32_t previousBeatTime() const;
    std::optional<int> lastIBI() const;
    QString averageHeartRate() const;
    std::optional<double> heartRateVariability() const;
    QList<IBII> allPeaks() const;
    QList<IBII> ibis() const;
    QList<IBII> graphDataIBI() const;
    QList<IBII> graphDataPeaks() const;
    QList<HRVPoint> hrvHistory() const;
    QList<HRVPoint> graphDataHRV() const;
    bool notBeat() const;
    bool soundActive() const;
    int consecutiveRejects() const;
    std::optional<QString> hrStatusText() const;
    std::optional<HRSource> hrSource() const;
    bool hasValidDeviceHR() const;
    std::optional<int> lastDisplayedHR() const;

    // The three chart lists in one consistent copy (the snapshot builder).
    struct Graphs
    {
        QList<IBII> peaks;
        QList<IBII> intervals;
        QList<HRVPoint> hrv;
    };
    Graphs graphs() const;

    void setAverageHeartRate(const QString &text);
    void setNotBeat(bool value);
    void setSoundActive(bool value);
    void setHrStatusText(const std::optional<QString> &text);
    void setHrSource(std::optional<HRSource> source);
    void setHasValidDeviceHR(bool value);
    void setLastDisplayedHR(std::optional<int> hr);

    // QML forms of the optional members: undefined when absent.
    QVariant heartRateVariabilityVariant() const;
    QVariant lastIBIVariant() const;
    QVariant hrStatusTextVariant() const;
    QVariant hrSourceVariant() const; // "device" or "computed"
    QVariant lastDisplayedHRVariant() const;

    static constexpr double initialPreviousIBI = 800.0;

signals:
    void previousIBIChanged();
    void previousBeatTimeChanged();
    void lastIBIChanged();
    void averageHeartRateChanged();
    void heartRateVariabilityChanged();
    void allPeaksChanged();
    void ibisChanged();
    void graphDataIBIChanged();
    void graphDataPeaksChanged();
    void hrvHistoryChanged();
    void graphDataHRVChanged();
    void notBeatChanged();
    void soundActiveChanged();
    void consecutiveRejectsChanged();
    void hrStatusTextChanged();
    void hrSourceChanged();
    void hasValidDeviceHRChanged();
    void lastDisplayedHRChanged();

private:
    using Changes = std::uint32_t;
    template<typename T>
    static void write(T &field, const T &value, Changes bit, Changes &changes);

    void computeStatsLocked(std::uint32_t now, Changes &changes);
    void boundLocked(std::uint32_t newest, Changes &changes);
    void setDisplayedHRLocked(int hr, Changes &changes);
    QList<IBII> intervalsInWindow(std::uint32_t from, std::uint32_t to) const;
    QList<IBII> peaksInWindow(std::uint32_t from, std::uint32_t to) const;
    QList<HRVPoint> hrvInWindow(std::uint32_t from, std::uint32_t to) const;
    const PlotScaleSettings &fastScale() const;
    const PlotScaleSettings &slowScale() const;
    void log(const QString &line) const;
    void publish(Changes changes);
    void emitChanges(Changes changes);

    double m_previousIBI = initialPreviousIBI;
    std::uint32_t m_previousBeatTime = 0;
    std::optional<int> m_lastIBI;
    QString m_averageHeartRate;
    std::optional<double> m_heartRateVariability;
    QList<IBII> m_allPeaks;
    QList<IBII> m_ibis;
    QList<IBII> m_graphDataIBI;
    QList<IBII> m_graphDataPeaks;
    QList<HRVPoint> m_hrvHistory;
    QList<HRVPoint> m_graphDataHRV;
    bool m_notBeat = true;
    bool m_soundActive = false;
    int m_consecutiveRejects = 0;
    std::optional<QString> m_hrStatusText;
    std::optional<HRSource> m_hrSource;
    bool m_hasValidDeviceHR = false;
    std::optional<int> m_lastDisplayedHR;
    // Device time of the recorder's last reported beat, while its beats are the intervals.
    std::optional<std::uint32_t> m_lastDeviceBeatTime;

    // Where the last run in time order begins in each list. Lists are in time order unless the
    // recorder's clock went back (a new recording may start its clock again), so the window
    // queries look at the elements before it one by one and find their range in the run by
    // binary search.
    qsizetype m_allPeaksRun = 0;
    qsizetype m_ibisRun = 0;
    qsizetype m_hrvHistoryRun = 0;

    PlotScaleSettings *m_fast = nullptr;
    PlotScaleSettings *m_slow = nullptr;
    std::function<void(const QString &)> m_logSink;
    std::atomic<Scheduler *> m_scheduler{nullptr};
    std::atomic<Changes> m_pendingChanges{0};
    std::atomic<bool> m_holdForFrames{false};
};

// The process-wide beat model, made on first use from any thread and kept for the process.
IBI &sharedIbi();

} // namespace qv
