#pragma once

#include "BleCentral.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qv {

// What the Bluetooth notice says about the central's state. A phone's system puts up its own
// alert when Bluetooth is off or not allowed; a desktop has none, so the app says it itself.
// Nothing while the state is powered on, still unknown or resetting.
std::optional<QString> bluetoothNoticeText(ble::ManagerState state);

// The notice's model: follows the central's state (BleCentral::stateChanged) and offers the text
// to show, empty when there is nothing to say. The app entry builds one over the app's central;
// tests build one over a central whose state they set.
class BluetoothAvailability : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the app entry over the Bluetooth central")

    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(bool showsNotice READ showsNotice NOTIFY noticeChanged)

public:
    explicit BluetoothAvailability(ble::BleCentral *central = nullptr, QObject *parent = nullptr);

    void setCentral(ble::BleCentral *central);
    ble::BleCentral *central() const { return m_central; }

    QString noticeText() const { return m_text; }
    bool showsNotice() const { return !m_text.isEmpty(); }

signals:
    void noticeChanged();

private:
    void update();

    QPointer<ble::BleCentral> m_central;
    QString m_text;
};

} // namespace qv
