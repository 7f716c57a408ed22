#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace qv::test {

// The discovered-device list as the device-selection screen reads it: roles name, signalStrength
// and identifier.
class StubDeviceListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    // The roles start past `Qt::UserRole` so they do not collide with Qt's built-in roles, and the
    // three values are consecutive.
    enum Role { NameRole = Qt::UserRole + 1, SignalStrengthRole, IdentifierRole };

    explicit StubDeviceListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    // The default invalid parent gives the row count, which the `count` property also reads.
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void append(const QString &name, int signalStrength, const QString &identifier);
    // Moves the entry at `from` to the top, as a re-sort by signal strength does.
    Q_INVOKABLE void moveToTop(int from);
    // Rows out of range are ignored.
    Q_INVOKABLE void setSignalStrength(int row, int signalStrength);
    Q_INVOKABLE void clear();

signals:
    // Emitted by `append` and `clear` only, since the other changes keep the row count.
    void countChanged();

private:
    struct Entry
    {
        QString name;
        int signalStrength;
        QString identifier;
    };
    // The vector order is the row order the view shows.
    std::vector<Entry> m_entries;
};

// A device service with the members the device-selection screen uses; it records every call.
class StubDeviceService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString peripheralStatus MEMBER m_peripheralStatus NOTIFY peripheralStatusChanged)
    Q_PROPERTY(QVariant discoveryStatusMessage MEMBER m_discoveryStatusMessage NOTIFY discoveryStatusMessageChanged)
    Q_PROPERTY(int scanRecoveryCount MEMBER m_scanRecoveryCount NOTIFY scanRecoveryCountChanged)
    Q_PROPERTY(QVariant lastScanRecoveryReason MEMBER m_lastScanRecoveryReason NOTIFY lastScanRecoveryReasonChanged)
    Q_PROPERTY(QVariant selectedDeviceName MEMBER m_selectedDeviceName NOTIFY selectedDeviceNameChanged)
    Q_PROPERTY(QVariant selectedDeviceIdentifier MEMBER m_selectedDeviceIdentifier NOTIFY selectedDeviceIdentifierChanged)
    Q_PROPERTY(bool MarkerViewActive MEMBER m_markerViewActive NOTIFY MarkerViewActiveChanged)
    Q_PROPERTY(QObject *deviceList READ deviceList CONSTANT)
    // Every call, in order: "startDiscovery:select-view-appear-pad:false", "connectToDevice:<id>:<name then>".
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)

public:
    explicit StubDeviceService(QObject *parent = nullptr);

    // Both accessors return the same embedded model: typed for C++ tests, and as a `QObject` for
    // the constant QML property.
    StubDeviceListModel *list() { return &m_list; }
    QObject *deviceList() { return &m_list; }
    QStringList calls() const { return m_calls; }
    Q_INVOKABLE void clearCalls();
    // Counts recorded calls that start with `prefix`.
    Q_INVOKABLE int countCalls(const QString &prefix) const;

    Q_INVOKABLE void pruneDiscoveredPeripherals();
    Q_INVOKABLE void startDiscovery(const QString &reason, bool preferQor7);
    Q_INVOKABLE void restartDiscovery(const QString &reason);
    Q_INVOKABLE void requestNotificationAuthorization();
    Q_INVOKABLE void connectToDevice(const QString &identifier);

signals:
    // These signals are emitted by Qt whenever QML writes the matching MEMBER property.
    void peripheralStatusChanged();
    void discoveryStatusMessageChanged();
    void scanRecoveryCountChanged();
    void lastScanRecoveryReasonChanged();
    void selectedDeviceNameChanged();
    void selectedDeviceIdentifierChanged();
    void MarkerViewActiveChanged();
    // Emitted after each recorded call and after `clearCalls`.
    void callsChanged();

private:
    void record(const QString &call);

    // The stub starts disconnected, with the selected name "none" and no selected identifier.
    QString m_peripheralStatus = QStringLiteral("disconnected");
    QVariant m_discoveryStatusMessage;
    int m_scanRecoveryCount = 0;
    QVariant m_lastScanRecoveryReason;
    QVariant m_selectedDeviceName = QStringLiteral("none");
    QVariant m_selectedDeviceIdentifier;
    bool m_markerViewActive = false;
    StubDeviceListModel m_list;
    // The calls are kept in the order they were made, and only `clearCalls` empties the list.
    QStringList m_calls;
};

} // namespace qv::test
