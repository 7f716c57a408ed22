#pragma once

#include <QObject>
#include <QString>

namespace qv {
class BluetoothService;
class Scheduler;
}

namespace qv::test {

// Puts a device service into the EDA states the EDA views' tests and pictures need: the
// recorder's profile, transport and link, the metrics timestamps, and synthetic published
// snapshots with their live summary.
class EdaTestFeed : public QObject
{
    Q_OBJECT
public:
    EdaTestFeed(BluetoothService &service, Scheduler &scheduler, QObject *parent = nullptr);

    // "edaVorn"/"kalo"/"unknown", "qor7Stream"/"legacyQor"/"unknown", "connected"/"disconnected"/...
    Q_INVOKABLE void setDevice(const QString &profile, const QString &transport, const QString &status);
    // The last valid metrics frame `secondsAgo` before now; negative: none.
    Q_INVOKABLE void setLastValidMetrics(double secondsAgo);
    Q_INVOKABLE void setMalformedMetrics(int count);
    // Publishes a snapshot holding `seconds` of every EDA series (one point per 100 ms, device time
    // from 0) and the summary built from it. 0: the empty snapshot.
    Q_INVOKABLE void publish(double seconds);

private:
    BluetoothService &m_service;
    Scheduler &m_scheduler;
};

} // namespace qv::test
