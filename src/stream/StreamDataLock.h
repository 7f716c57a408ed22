#pragma once

#include <mutex>

namespace qv {

// The stream-data lock: guards the signal store, the decode counters, the data version, the
// processing generation, the ingest-lag average and the beat model's lists. Recursive, so the
// ingest can call helpers that take it again.
inline std::recursive_mutex &streamDataLock()
{
    static std::recursive_mutex lock;
    return lock;
}

} // namespace qv
