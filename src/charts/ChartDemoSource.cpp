/*
 * Makes made-up recorder data for the charts. A list of beat times drives an ECG built from
 * Gaussian bumps, and from the same list come peaks, intervals, heart rate and a variability value
 * over successive differences; impedance, acceleration and respiration are plain sine curves.
 * advance() extends every stream up to a new time, and publish() trims the streams to the fast and
 * slow windows and hands out a freshly built snapshot.
 */
#include "ChartDemoSource.h"

#include "ChartMarkerStyle.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

double gauss(double x, double centre, double width, double amplitude)
{
    const double d = (x - centre) / width;
    return amplitude * std::exp(-0.5 * d * d);
}

template <class T>
void dropBefore(std::vector<T> &v, std::uint32_t from)
{
    // Assumes the vector is sorted by time; everything before the first item at or after `from` is
    // erased.
    auto it = std::find_if(v.begin(), v.end(), [&](const T &d) { return d.time >= from; });
    v.erase(v.begin(), it);
}

} // namespace

ChartDemoSource::ChartDemoSource(QObject *parent) : QObject(parent)
{
    // Until the markers subsystem installs the real styles: a green rest phase and a blue start.
    if (!chartMarkerStyleLookupInstalled()) {
        // Matching ignores case and outer spaces, so "Rest" is green, and "Button" gets the
        // default style.
        setChartMarkerStyleLookup([](const QString &text) {
            const QString key = text.trimmed().toLower();
            if (key == QLatin1String("rest"))
                return ChartMarkerStyle{QColor(52, 199, 89), true};
            if (key == QLatin1String("start"))
                return ChartMarkerStyle{QColor(0, 122, 255), false};
            return defaultChartMarkerStyle();
        });
    }
    // A first beat ensures that advance() always finds a last beat to extend from.
    m_beats.push_back(m_start + 300);
    m_markers = {I_block{m_start + 12000, QStringLiteral("Rest"), 0}, I_block{m_start + 38000, QStringLiteral("Rest"), 1},
                 I_block{m_start + 47000, QStringLiteral("Start"), 0}, I_block{m_start + 56000, QStringLiteral("Rest"), 2},
                 I_block{m_start + 66500, QStringLiteral("Button"), 0}};
    publish();
}

double ChartDemoSource::ecgMillivolts(std::uint32_t t) const
{
    double v = 0;
    for (std::uint32_t beat : m_beats) {
        const double tau = (double(t) - double(beat)) / 1000.0;
        // Only beats from 0.4 s after t to 0.6 s before it add to the sample; each adds five
        // bumps, the tallest at the beat itself.
        if (tau < -0.4 || tau > 0.6)
            continue;
        v += gauss(tau, -0.16, 0.025, 0.12) + gauss(tau, -0.03, 0.01, -0.1) + gauss(tau, 0.0, 0.012, 1.1)
             + gauss(tau, 0.03, 0.012, -0.25) + gauss(tau, 0.25, 0.05, 0.3);
    }
    return v + 0.02 * std::sin(t * 0.0021);
}

void ChartDemoSource::advance(double seconds)
{
    // Rejects zero, negative and NaN steps.
    if (!(seconds > 0))
        return;
    // The step is capped at 600 s; for example, advance(0.5) from m_now 1000 gives an until of
    // 1500.
    const std::uint32_t until = m_now + std::uint32_t(std::min(seconds, 600.0) * 1000.0);
    // Beats are made up to 1 s past the end, because a beat up to 0.4 s ahead already shapes the
    // last samples.
    while (m_beats.back() < until + 1000) {
        // Breathing-paced heart-rate variability around 75 beats per minute.
        const double rr = 800 + 60 * std::sin(m_beats.back() * 0.0016) + 15 * std::sin(m_beatCounter * 2.3);
        m_beats.push_back(m_beats.back() + std::uint32_t(rr));
        ++m_beatCounter;
    }
    // Samples come every 2 ms after m_now; acceleration is sampled at times divisible by 10, and
    // respiration at times divisible by 22.
    for (std::uint32_t t = m_now + 2; t <= until; t += 2) {
        const double s = t / 1000.0;
        m_ecg.push_back(DataBlock{t, ecgMillivolts(t) * 10000});
        m_z0.push_back(DataBlock{t, 5700 + 234930 * (25 + 0.3 * std::sin(2 * M_PI * 0.25 * s) + 0.05 * std::sin(2 * M_PI * 1.25 * s))});
        if (t % 10 == 0) {
            m_ax.push_back(DataBlock{t, -2048 * (1 + 0.03 * std::sin(s * 3.1))});
            m_ay.push_back(DataBlock{t, 2048 * 0.1 * std::sin(s * 1.7)});
            m_az.push_back(DataBlock{t, 2048 * (0.2 + 0.05 * std::cos(s * 2.3))});
        }
        if (t % 22 == 0)
            m_resp.push_back(DataBlock{t, 0.5 * std::sin(2 * M_PI * 0.25 * s) + 0.05 * std::sin(s * 9)});
    }
    // Index 0 has no earlier beat for an interval, and beats already emitted or past until are
    // skipped, so each beat is emitted once.
    for (std::size_t i = 1; i < m_beats.size(); ++i) {
        const std::uint32_t beat = m_beats[i];
        if (beat <= m_lastBeatEmitted || beat > until)
            continue;
        const std::uint32_t rr = beat - m_beats[i - 1];
        m_peaks.push_back(IBII{beat, rr, ecgMillivolts(beat) * 10000});
        m_ibi.push_back(DataBlock{beat, double(rr)});
        m_hr.push_back(DataBlock{beat, 60000.0 / rr});
        double sum = 0;
        int count = 0;
        // Walks back over at most 10 successive interval differences; for example, intervals of
        // 800 and 830 give a difference of 30, a sum of 900, a count of 1 and a value of 30. A
        // single interval gives no point.
        for (std::size_t k = m_ibi.size() - 1; k > 0 && count < 10; --k, ++count) {
            const double d = m_ibi[k].data - m_ibi[k - 1].data;
            sum += d * d;
        }
        if (count > 0)
            m_hrv.push_back(DataBlock{beat, std::sqrt(sum / count)});
        m_lastBeatEmitted = beat;
    }
    m_now = until;
    // Keeps at least two beats, so that the last beat and one interval stay available.
    while (m_beats.size() > 2 && m_beats[1] + 1000 < m_now - kFastWindow)
        m_beats.pop_front();
    publish();
}

void ChartDemoSource::publish()
{
    // Clamped at zero, so that early times do not wrap below zero; the slow window keeps an extra
    // 2000 ms.
    const std::uint32_t fastFrom = m_now > kFastWindow ? m_now - kFastWindow : 0;
    const std::uint32_t slowFrom = m_now > kSlowWindow + 2000 ? m_now - kSlowWindow - 2000 : 0;
    for (auto *v : {&m_ecg, &m_z0, &m_ax, &m_ay, &m_az})
        dropBefore(*v, fastFrom);
    for (auto *v : {&m_resp, &m_ibi, &m_hr, &m_hrv})
        dropBefore(*v, slowFrom);
    dropBefore(m_peaks, fastFrom);

    auto snap = std::make_shared<ChartRenderSnapshot>();
    snap->timestamp = QDateTime::currentDateTimeUtc();
    snap->dataVersion = m_now;
    snap->recordingStartTime = m_start;
    snap->latestStreamTime = m_now;
    snap->ecg1 = m_ecg;
    snap->z0 = m_z0;
    snap->ax = m_ax;
    snap->ay = m_ay;
    snap->az = m_az;
    snap->respSlow = m_resp;
    snap->ibiIntervals = m_ibi;
    snap->heartRate = m_hr;
    snap->hrv = m_hrv;
    snap->graphDataPeaks = m_peaks;
    // Markers after the current time are not shown yet, and one marker can go into both lists.
    for (const I_block &m : m_markers) {
        if (m.time > m_now)
            continue;
        if (m.time >= fastFrom)
            snap->markersFast.push_back(m);
        if (m.time >= slowFrom)
            snap->markersSlow.push_back(m);
    }
    m_snapshot = SnapshotHandle(std::move(snap));
    emit snapshotChanged();
}

} // namespace qv
