/*
 * Condenses the five EDA series of a render snapshot into a summary: the latest finite values, the
 * last minute of each series, and the change or mean over that minute. buildEdaLiveSummary finds
 * one cutoff for all series, trims each with it, then derives figures from the trimmed lists.
 * edaTrend looks up a trend by name, and empty() hands out one shared blank summary.
 */
#include "EdaLiveSummary.h"

#include "Decimation.h"

#include <algorithm>
#include <cmath>

namespace qv {

std::shared_ptr<const EdaLiveSummary> EdaLiveSummary::empty()
{
    // Built on the first call. Its timestamp is that call's time and stays the same for every
    // later caller.
    static const std::shared_ptr<const EdaLiveSummary> value = [] {
        auto s = std::make_shared<EdaLiveSummary>();
        s->timestamp = QDateTime::currentDateTimeUtc();
        return std::shared_ptr<const EdaLiveSummary>(std::move(s));
    }();
    return value;
}

namespace {

std::optional<double> lastFinite(const std::vector<DataBlock> &series)
{
    for (auto it = series.rbegin(); it != series.rend(); ++it) {
        // Skips NaN and infinite values from the end. The result is nullopt if the series holds
        // none.
        if (std::isfinite(it->data))
            return it->data;
    }
    return std::nullopt;
}

// The trends hold finite values only, so the ends are the values to compare.
std::optional<double> delta(const std::vector<DataBlock> &trend)
{
    if (trend.empty())
        return std::nullopt;
    return trend.back().data - trend.front().data;
}

} // namespace

EdaLiveSummary buildEdaLiveSummary(const ChartRenderSnapshot &s, const QDateTime &now)
{
    const std::vector<DataBlock> *series[] = {&s.edaScl, &s.edaConductanceTotal, &s.edaQuality, &s.edaGamma2,
                                              &s.edaFreqHz};
    std::optional<std::uint32_t> newest;
    for (const auto *list : series) {
        // The last element of each series is taken as its newest; empty series do not count.
        if (!list->empty())
            newest = std::max(newest.value_or(0), list->back().time);
    }
    // Example: a newest time of 90000 gives a cutoff of 30000. A newest time of 45000, or no data
    // at all, gives 0 and keeps everything.
    const std::uint32_t cutoff = newest && *newest > kEdaTrendWindowMs ? *newest - kEdaTrendWindowMs : 0;

    EdaLiveSummary out;
    // One cutoff for all five lists, so every trend covers the same span of device time.
    out.sclTrend = windowFilter(s.edaScl, cutoff);
    out.conductanceTrend = windowFilter(s.edaConductanceTotal, cutoff);
    out.qualityTrend = windowFilter(s.edaQuality, cutoff);
    out.gamma2Trend = windowFilter(s.edaGamma2, cutoff);
    out.freqTrend = windowFilter(s.edaFreqHz, cutoff);
    out.timestamp = now;
    // Latest values read the full series, so a value older than the window still shows.
    out.latestSclUs = lastFinite(s.edaScl);
    out.latestConductanceUs = lastFinite(s.edaConductanceTotal);
    out.latestQuality = lastFinite(s.edaQuality);
    out.latestGamma2 = lastFinite(s.edaGamma2);
    out.latestFreqHz = lastFinite(s.edaFreqHz);
    out.sclDelta60s = delta(out.sclTrend);
    out.conductanceDelta60s = delta(out.conductanceTrend);
    out.qualityMean60s = finiteMean(out.qualityTrend);
    out.gamma2Mean60s = finiteMean(out.gamma2Trend);
    out.freqMean60s = finiteMean(out.freqTrend);
    return out;
}

const std::vector<DataBlock> *edaTrend(const EdaLiveSummary &summary, QStringView name)
{
    if (name == u"sclTrend")
        return &summary.sclTrend;
    if (name == u"conductanceTrend")
        return &summary.conductanceTrend;
    if (name == u"qualityTrend")
        return &summary.qualityTrend;
    if (name == u"gamma2Trend")
        return &summary.gamma2Trend;
    if (name == u"freqTrend")
        return &summary.freqTrend;
    return nullptr;
}

} // namespace qv
