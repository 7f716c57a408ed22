/*
 * Runs the real device service on a fake central for Qt Quick tests. The constructor powers the
 * central on, runs the work that queues, refreshes the availability model and then calls reset().
 * reset() puts the service back into a plain scanning state and re-arms a static message handler.
 * That handler copies "ble.connection" lines into the current rig's log and passes every line on.
 * The device-list setters change the service's list only through editPeripheralsNames.
 */
#include "QmlServiceRig.h"

#include <cstdio>

namespace qv::test {

namespace {
// A null variant and an invalid one (QML null or undefined) both become no text; any other value
// is turned into a string.
std::optional<QString> optionalText(const QVariant &text)
{
    if (text.isNull() || !text.isValid())
        return std::nullopt;
    return text.toString();
}
} // namespace

QmlServiceRig::QmlServiceRig(QObject *parent) : QObject(parent)
{
    m_rig.central.setState(ble::ManagerState::PoweredOn);
    m_rig.scheduler.runPending();
    m_availability.refresh();
    reset();
}

QmlServiceRig::~QmlServiceRig()
{
    // Only the rig that last armed the handler puts the old one back.
    if (s_current != this)
        return;
    // Put back what was there before, unless someone has replaced this handler since.
    const QtMessageHandler current = qInstallMessageHandler(m_previousHandler);
    // qInstallMessageHandler returns the handler it replaces; if that is not this one, another was
    // installed since, so it goes back in.
    if (current != &QmlServiceRig::handler)
        qInstallMessageHandler(current);
    s_current = nullptr;
}

void QmlServiceRig::watchLog()
{
    // Every line still reaches the handler before (the test's); the connection lines are kept as
    // well. A test runner installs its own handler when it starts, so this is renewed on reset().
    s_current = this;
    const QtMessageHandler current = qInstallMessageHandler(&QmlServiceRig::handler);
    // Arming again while this handler is already in place returns this handler; keeping it as the
    // previous one would make the handler forward to itself without end.
    if (current != &QmlServiceRig::handler)
        m_previousHandler = current;
}

void QmlServiceRig::handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The category can be null, so it is checked before the compare.
    if (s_current && context.category && qstrcmp(context.category, "ble.connection") == 0)
        s_current->m_connectionLog << text;
    if (s_current && s_current->m_previousHandler)
        s_current->m_previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, text)));
}

void QmlServiceRig::clearCalls()
{
    m_rig.central.clear();
    m_connectionLog.clear();
}

void QmlServiceRig::reset()
{
    watchLog();
    // The scheduler run and the refresh after a state change let the availability model read the
    // powered-on state.
    if (m_rig.central.state() != ble::ManagerState::PoweredOn) {
        m_rig.central.setState(ble::ManagerState::PoweredOn);
        m_rig.scheduler.runPending();
        m_availability.refresh();
    }
    BluetoothService &s = *m_rig.service;
    s.setPeripheralsNames({});
    s.setPeripheralStatus(ConnectionStatus::scanning);
    s.setDiscoveryStatusMessage(std::nullopt);
    s.setScanRecoveryCount(0);
    s.setLastScanRecoveryReason(std::nullopt);
    s.setSelectedDeviceName(QStringLiteral("none"));
    s.setSelectedDeviceIdentifier(std::nullopt);
    s.setMarkerViewActive(false);
    // The scan is stopped before clearCalls(), so whatever the stop records on the central is
    // cleared with the rest.
    m_rig.central.stopScan();
    clearCalls();
}

int QmlServiceRig::countCalls(const QString &call) const
{
    int n = 0;
    for (const QString &c : m_rig.central.calls)
        n += c == call || c.startsWith(call + QLatin1Char(' '));
    return n;
}

void QmlServiceRig::setStatus(const QString &status)
{
    if (const auto value = connectionStatusFromRawValue(status))
        m_rig.service->setPeripheralStatus(*value);
    else
        qWarning("QmlServiceRig: no connection status \"%s\"", qUtf8Printable(status));
}

void QmlServiceRig::setDiscoveryStatusMessage(const QVariant &text)
{
    m_rig.service->setDiscoveryStatusMessage(optionalText(text));
}

void QmlServiceRig::setLastScanRecoveryReason(const QVariant &text)
{
    m_rig.service->setLastScanRecoveryReason(optionalText(text));
}

void QmlServiceRig::setScanRecoveryCount(int count) { m_rig.service->setScanRecoveryCount(count); }

void QmlServiceRig::addDevice(const QString &name, int signalStrength, const QString &identifier, double secondsAgo)
{
    // For example, secondsAgo 2.5 gives the clock's now minus 2500 ms.
    const QDateTime seen = m_rig.scheduler.now().addMSecs(-qint64(secondsAgo * 1000.0));
    m_rig.service->editPeripheralsNames([&](std::vector<PeripheralsNamesEntry> &list) {
        list.push_back({name, signalStrength, seen, makePeripheral(identifier, name)});
    });
}

void QmlServiceRig::setSignalStrength(int row, int signalStrength)
{
    m_rig.service->editPeripheralsNames([&](std::vector<PeripheralsNamesEntry> &list) {
        // A row outside the list changes nothing.
        if (row >= 0 && size_t(row) < list.size())
            list[size_t(row)].signalStrength = signalStrength;
    });
}

void QmlServiceRig::moveDevice(int from, int to)
{
    m_rig.service->editPeripheralsNames([&](std::vector<PeripheralsNamesEntry> &list) {
        const auto n = list.size();
        if (from < 0 || to < 0 || size_t(from) >= n || size_t(to) >= n)
            return;
        // The entry is copied because erase would leave a reference to it dangling. In [A,B,C],
        // from 0 to 2 gives [B,C,A].
        PeripheralsNamesEntry entry = list[size_t(from)];
        list.erase(list.begin() + from);
        list.insert(list.begin() + to, entry);
    });
}

void QmlServiceRig::setCentralState(const QString &state)
{
    using ble::ManagerState;
    for (ManagerState s : {ManagerState::Unknown, ManagerState::Resetting, ManagerState::Unsupported,
                           ManagerState::Unauthorized, ManagerState::PoweredOff, ManagerState::PoweredOn}) {
        if (ble::toString(s) == state) {
            m_rig.central.setState(s);
            // Advancing by the poll interval lets the availability model's next poll run.
            m_rig.scheduler.advance(BluetoothAvailability::pollSeconds);
            return;
        }
    }
    // An unknown name leaves the central's state as it was.
    qWarning("QmlServiceRig: no central state \"%s\"", qUtf8Printable(state));
}

} // namespace qv::test
