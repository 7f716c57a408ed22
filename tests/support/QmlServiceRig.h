#pragma once

#include "BluetoothAvailability.h"
#include "ServiceRig.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

namespace qv::test {

// The real device service on a FakeCentral, for Qt Quick tests and screenshots: the views get
// the service itself (typed), and the cases put it into the states they need through its C++
// setters. The central is powered on, so discovery restarts show up as scans in `centralCalls`.
class QmlServiceRig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qv::BluetoothService *service READ service CONSTANT)
    Q_PROPERTY(qv::Preferences *preferences READ preferences CONSTANT)
    Q_PROPERTY(qv::Scheduler *scheduler READ scheduler CONSTANT)
    // The Bluetooth notice's model over the rig's central.
    Q_PROPERTY(qv::BluetoothAvailability *availability READ availability CONSTANT)
    // What the service asked of the central since the last clearCalls(): "scan", "stopScan",
    // "connect <identifier>", ...
    Q_PROPERTY(QStringList centralCalls READ centralCalls)
    // The service's "ble.connection" log lines since the last clearCalls(), e.g.
    // "Start broad scan (select-view-appear-pad)".
    Q_PROPERTY(QStringList connectionLog READ connectionLog)
    Q_PROPERTY(bool notificationsAuthorized READ notificationsAuthorized)

public:
    explicit QmlServiceRig(QObject *parent = nullptr);
    ~QmlServiceRig() override;

    BluetoothService *service() const { return m_rig.service.get(); }
    Preferences *preferences() { return &m_rig.preferences; }
    Scheduler *scheduler() { return &m_rig.scheduler; }
    BluetoothAvailability *availability() { return &m_availability; }
    QStringList centralCalls() const { return m_rig.central.calls; }
    QStringList connectionLog() const { return m_connectionLog; }
    bool notificationsAuthorized() const { return m_rig.notifier.isAuthorized(); }

    // A powered-on central and a scanning service with no devices, no remembered recorder, no messages and no calls; the
    // central's scan is stopped, so the next discovery start shows as a scan.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void clearCalls();
    // The calls that are exactly `call` or start with `call` and a space.
    Q_INVOKABLE int countCalls(const QString &call) const;

    // "connected", "disconnected", "scanning", "connecting" or "error".
    Q_INVOKABLE void setStatus(const QString &status);
    // Optional texts: undefined or null clear them.
    Q_INVOKABLE void setDiscoveryStatusMessage(const QVariant &text);
    Q_INVOKABLE void setLastScanRecoveryReason(const QVariant &text);
    Q_INVOKABLE void setScanRecoveryCount(int count);

    // A discovered device at the end of the list, last seen `secondsAgo` before now.
    Q_INVOKABLE void addDevice(const QString &name, int signalStrength, const QString &identifier,
                               double secondsAgo = 0);
    Q_INVOKABLE int deviceCount() const { return int(m_rig.service->PeripheralsNames().size()); }
    Q_INVOKABLE void setSignalStrength(int row, int signalStrength);
    // Moves a listed device, as a re-sort does.
    Q_INVOKABLE void moveDevice(int from, int to);

    // "poweredOn", "poweredOff", "unauthorized", "unsupported", "resetting" or "unknown": the
    // central tells the service, and the notice reads it on its next poll, which this runs.
    Q_INVOKABLE void setCentralState(const QString &state);

    Q_INVOKABLE void advance(double seconds) { m_rig.scheduler.advance(seconds); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text);
    void watchLog();

    ServiceRig m_rig{SerialQueue::Mode::Inline};
    BluetoothAvailability m_availability{&m_rig.central, m_rig.scheduler};
    QStringList m_connectionLog;
    QtMessageHandler m_previousHandler = nullptr;
    inline static QmlServiceRig *s_current = nullptr;
};

} // namespace qv::test
