#pragma once

#include "ChartRenderSnapshot.h"
#include "Records.h"

#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

namespace qv {

// The live EDA card's figures: the latest skin-conductance values of the published snapshot and
// their last minute of device time. Built on the main thread from an immutable snapshot.
struct EdaLiveSummary
{
    QDateTime timestamp; // wall-clock time of the build
    std::optional<double> latestSclUs;
    std::optional<double> latestConductanceUs;
    std::optional<double> latestQuality;
    std::optional<double> latestGamma2;
    std::optional<double> latestFreqHz;
    std::vector<DataBlock> sclTrend;
    std::vector<DataBlock> conductanceTrend;
    std::vector<DataBlock> qualityTrend;
    std::vector<DataBlock> gamma2Trend;
    std::vector<DataBlock> freqTrend;
    std::optional<double> sclDelta60s;
    std::optional<double> conductanceDelta60s;
    std::optional<double> qualityMean60s;
    std::optional<double> gamma2Mean60s;
    std::optional<double> freqMean60s;

    // The shared empty summary: made on first use, nothing but its timestamp.
    static std::shared_ptr<const EdaLiveSummary> empty();
};

// The trend window, in device milliseconds before the newest EDA point.
inline constexpr std::uint32_t kEdaTrendWindowMs = 60000;

EdaLiveSummary buildEdaLiveSummary(const ChartRenderSnapshot &snapshot, const QDateTime &now);

} // namespace qv
