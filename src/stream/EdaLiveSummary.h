#pragma once

#include "ChartRenderSnapshot.h"
#include "Records.h"

#include <QDateTime>
#include <QMetaType>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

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

// A trend of the summary by its field name ("sclTrend", "conductanceTrend", "qualityTrend",
// "gamma2Trend", "freqTrend"); null for any other name.
const std::vector<DataBlock> *edaTrend(const EdaLiveSummary &summary, QStringView name);

// What QML passes to a sparkline instead of arrays: a copyable handle on one published summary.
class EdaSummaryHandle
{
    Q_GADGET
    QML_VALUE_TYPE(edaSummaryHandle)

public:
    EdaSummaryHandle() = default;
    explicit EdaSummaryHandle(std::shared_ptr<const EdaLiveSummary> summary) : m_summary(std::move(summary)) {}

    // Null for a default handle.
    const std::shared_ptr<const EdaLiveSummary> &summary() const { return m_summary; }

    friend bool operator==(const EdaSummaryHandle &a, const EdaSummaryHandle &b) { return a.m_summary == b.m_summary; }
    friend bool operator!=(const EdaSummaryHandle &a, const EdaSummaryHandle &b) { return !(a == b); }

private:
    std::shared_ptr<const EdaLiveSummary> m_summary;
};

} // namespace qv

Q_DECLARE_METATYPE(qv::EdaSummaryHandle)
