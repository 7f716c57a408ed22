#pragma once

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace qv {

// Window arithmetic on device times: a window of `seconds` ending at `end` (device ms) starts at
// end - seconds x 1000, or at 0 when end is not past the window's length. Never wraps.
std::uint32_t windowStart(std::uint32_t end, double seconds);
std::uint32_t windowStartMs(std::uint32_t end, std::uint64_t windowMs);

// The difference a - b of two device times read as a signed 32-bit count: the wrapping
// difference, so that it equals the signed subtraction wherever that does not overflow and never
// overflows itself.
constexpr std::int32_t deviceTimeDelta(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(a - b);
}

// How much time a group of live charts shows: the choices offered, the chosen window in seconds
// and a counter that moves on every change of the choice, so that workers that keep derived
// arrays know when to rebuild them. The interface writes it on the main thread; the ingest reads
// it on the parser queue, so the values a worker reads are atomic.
class PlotScaleSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the app entry hands over the shared instances")
    Q_PROPERTY(QList<int> intervalChoices READ intervalChoices WRITE setIntervalChoices NOTIFY intervalChoicesChanged)
    Q_PROPERTY(quint64 changeCount READ changeCount NOTIFY changeCountChanged)
    Q_PROPERTY(int selectedInterval READ selectedInterval WRITE setSelectedInterval NOTIFY selectedIntervalChanged)

public:
    PlotScaleSettings(QList<int> intervalChoices, int selectedInterval, QObject *parent = nullptr);

    QList<int> intervalChoices() const;
    void setIntervalChoices(const QList<int> &choices);

    quint64 changeCount() const { return m_changeCount.load(); }

    int selectedInterval() const { return m_selectedInterval.load(); }
    // Storing a different value raises changeCount by one (wrapping); an equal value changes and
    // notifies nothing.
    void setSelectedInterval(int seconds);

    // The selected window in device milliseconds.
    std::uint64_t windowMs() const;
    // Start of the selected window when it ends at `end`.
    std::uint32_t windowStart(std::uint32_t end) const;
    // The largest choice, or the selection when it is larger (or the list is empty), in seconds.
    int largestInterval() const;

    static QList<int> fastChoices() { return {5, 10, 30, 60, 120}; }
    static QList<int> slowChoices() { return {30, 60, 180, 240, 300, 600, 1200}; }
    static constexpr int fastDefault = 5;
    static constexpr int slowDefault = 60;

signals:
    void intervalChoicesChanged();
    void changeCountChanged();
    void selectedIntervalChanged();

private:
    mutable std::mutex m_choicesMutex;
    QList<int> m_intervalChoices;
    std::atomic<quint64> m_changeCount{0};
    std::atomic<int> m_selectedInterval;
};

// The process-wide windows, made on first use from any thread and kept for the process: the fast
// one (raw charts, R-peak window) and the slow one (processed and EDA charts, interval and RMSSD
// windows).
PlotScaleSettings &fastPlotScale();
PlotScaleSettings &slowPlotScale();

} // namespace qv
