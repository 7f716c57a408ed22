#pragma once

#include "BleCentral.h"
#include "Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace qv {

// What the Bluetooth notice says about the central's state. A phone's system puts up its own
// alert when Bluetooth is off or not allowed; a desktop has none, so the app says it itself.
// Nothing while the state is powered on, still unknown or resetting.
std::optional<QString> bluetoothNoticeText(ble::ManagerState state);

// The notice's model: the text to show for the central's state, empty when there is nothing to
// say. The central reports its state changes to its one delegate, the device service; this model
// stays out of that path and reads the state once a second on the scheduler (and at once on
// refresh()). The app entry builds one over the app's central; tests over a central whose state
// they set.
class BluetoothAvailability : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the app entry over the Bluetooth central")

    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(bool showsNotice READ showsNotice NOTIFY noticeChanged)

public:
    static constexpr double pollSeconds = 1.0;

    BluetoothAvailability(ble::BleCentral *central, Scheduler &scheduler, QObject *parent = nullptr);
    ~BluetoothAvailability() override;

    QString noticeText() const { return m_text; }
    bool showsNotice() const { return !m_text.isEmpty(); }

    Q_INVOKABLE void refresh();

signals:
    void noticeChanged();

private:
    QPointer<ble::BleCentral> m_central;
    QString m_text;
    std::unique_ptr<RepeatingTimer> m_poll;
};

} // namespace qv
