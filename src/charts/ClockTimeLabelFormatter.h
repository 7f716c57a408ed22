#pragma once

#include "ChartKit.h"

#include <QDateTime>
#include <QString>

#include <cmath>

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
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
        return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString();
    }
    QString formatCursorLabel(double value) const override { return formatLabel(value); }
};

} // namespace qv
