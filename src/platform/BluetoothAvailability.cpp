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
    return std::nullopt;
}

BluetoothAvailability::BluetoothAvailability(ble::BleCentral *central, QObject *parent) : QObject(parent)
{
    setCentral(central);
}

void BluetoothAvailability::setCentral(ble::BleCentral *central)
{
    if (m_central == central)
        return;
    if (m_central)
        disconnect(m_central, nullptr, this, nullptr);
    m_central = central;
    if (central) {
        connect(central, &ble::BleCentral::stateChanged, this, [this] { update(); });
        connect(central, &QObject::destroyed, this, [this] { update(); });
    }
    update();
}

void BluetoothAvailability::update()
{
    const QString text = m_central ? bluetoothNoticeText(m_central->state()).value_or(QString()) : QString();
    if (text == m_text)
        return;
    m_text = text;
    emit noticeChanged();
}

} // namespace qv
