/*
 * Decides whether a recorder streams EDA metrics, from the typed transport and profile or from
 * their raw text forms.
 */
#include "EdaRules.h"

namespace qv {

bool streamsEdaMetrics(DeviceTransport transport, DeviceProfile profile)
{
    return transport == DeviceTransport::qor7Stream || profile == DeviceProfile::edaVorn;
}

bool EdaRules::streamsEdaMetrics(const QString &transport, const QString &profile)
{
    return transport == rawValue(DeviceTransport::qor7Stream) || profile == rawValue(DeviceProfile::edaVorn);
}

} // namespace qv
