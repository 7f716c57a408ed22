/*
 * Turns the central's state into notice text and keeps that text current by polling. The
 * constructor reads the state once, then a repeating timer calls refresh each second;
 * noticeChanged fires only when the text differs.
 */
#include "BluetoothAvailability.h"

namespace qv {

std::optional<QString> bluetoothNoticeText(ble::ManagerState state)
{
    switch (state) {
    case ble::ManagerState::PoweredOff:
        return QStringLiteral("Bluetooth is off. Turn it on in the system settings.");
    case ble::ManagerState::Unauthorized:
        return QStringLiteral("QorView is not allowed to use Bluetooth. Allow it in the system settings.");
    case ble::ManagerState::Unsupported:
        return QStringLiteral("Bluetooth is not available on this computer.");
    case ble::ManagerState::Unknown:
    case ble::ManagerState::Resetting:
    case ble::ManagerState::PoweredOn:
        break;
    }
    // The unknown, resetting and powered-on states give no notice.
    return std::nullopt;
}

BluetoothAvailability::BluetoothAvailability(ble::BleCentral *central, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_central(central),
      m_poll(std::make_unique<RepeatingTimer>(scheduler, pollSeconds, [this] { refresh(); }))
{
    refresh();
    m_poll->resume();
}

// Releases the timer, whose callback captures this, before the rest of the object is torn down.
BluetoothAvailability::~BluetoothAvailability() { m_poll.reset(); }

void BluetoothAvailability::refresh()
{
    // An absent or destroyed central reads as no notice.
    const QString text = m_central ? bluetoothNoticeText(m_central->state()).value_or(QString()) : QString();
    if (text == m_text)
        return;
    m_text = text;
    emit noticeChanged();
}

} // namespace qv
