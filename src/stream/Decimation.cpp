#include "Decimation.h"

namespace qv {

std::vector<DataBlock> windowFilter(std::span<const DataBlock> series, std::uint32_t cutoff)
{
    std::vector<DataBlock> out;
    out.reserve(series.size());
    for (const DataBlock &p : series) {
        if (p.time >= cutoff && std::isfinite(p.data))
            out.push_back(p);
    }
    return out;
}

std::optional<double> finiteMean(std::span<const DataBlock> series)
{
    double sum = 0;
    std::size_t count = 0;
    for (const DataBlock &p : series) {
        if (std::isfinite(p.data)) {
            sum += p.data;
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    return sum / double(count);
}

} // namespace qv
