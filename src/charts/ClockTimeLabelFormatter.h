#pragma once

#include "ChartKit.h"

#include <QDateTime>
#include <QString>

#include <cmath>
#include <unordered_map>

namespace qv {

// X labels of a moving window: the local wall-clock time "HH:mm:ss" of the axis value (seconds of
// stream time) plus wallClockOffset (Unix seconds of stream time 0).
class ClockTimeLabelFormatter final : public LabelFormatter
{
public:
    double wallClockOffset = 0;

    QString formatLabel(double value) const override
    {
        const double seconds = value + wallClockOffset;
        if (!std::isfinite(seconds))
            return QString();
        // Whole milliseconds first, so 599.9999999 does not show as the second before.
        const auto ms = static_cast<qint64>(std::llround(seconds * 1000.0));
        const qint64 second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
        // The same few seconds are labelled frame after frame; local time lookups are costly.
        if (auto it = m_cache.find(second); it != m_cache.end())
            return it->second;
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(second * 1000).toLocalTime();
        QString text = t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString();
        if (m_cache.size() > 512)
            m_cache.clear();
        m_cache.emplace(second, text);
        return text;
    }
    QString formatCursorLabel(double value) const override { return formatLabel(value); }
    // The local time zone is read once per second label as well (see formatLabel's cache).
    std::optional<double> textState() const override { return wallClockOffset; }

private:
    mutable std::unordered_map<qint64, QString> m_cache;
};

} // namespace qv
