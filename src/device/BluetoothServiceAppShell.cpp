/*
 * Asks for notification permission on each call until it is granted, and ignores the answer.
 */
#include "BluetoothService.h"

#include "Notifier.h"

namespace qv {

void BluetoothService::requestNotificationAuthorization()
{
    if (m_notifier.isAuthorized())
        return;
    m_notifier.requestAuthorization([](bool) {});
}

} // namespace qv
