#pragma once

#include "BleCentral.h"

#include <QHash>

#include <optional>

namespace qv::ble {

// What one heard advertisement turns into for the delegate.
struct DiscoveryReport
{
    PeripheralPtr peripheral;
    Advertisement advertisement;
    int rssi = 0;
};

// The scan bookkeeping of a central whose stack neither filters by service nor tells new
// advertisements from repeats: it keeps one peripheral object per device identifier for its
// whole life, merges the services a device advertised over time (advertising data and scan
// response may carry different parts), applies the scan's service filter, and reports a device
// once per scan unless duplicates were asked for. Plain C++, no Bluetooth needed.
class AdvertisementBook
{
public:
    // A new scan: its filter and duplicate policy; every device may be reported again.
    void beginScan(const std::optional<QList<BleUuid>> &services, bool allowDuplicates);

    // One advertisement heard. Returns the report to deliver, or nullopt when the device does
    // not pass the filter or has been reported in this scan and duplicates were not asked for.
    std::optional<DiscoveryReport> record(const QString &identifier, const QString &name,
                                          const QList<BleUuid> &services, int rssi);

    // The peripheral of an identifier reported before; null when never reported.
    PeripheralPtr peripheral(const QString &identifier) const;
    // The RSSI of the device's latest advertisement.
    std::optional<int> lastRssi(const QString &identifier) const;
    QList<BleUuid> knownServices(const QString &identifier) const;

private:
    struct Device
    {
        PeripheralPtr peripheral;
        QString name;
        QList<BleUuid> services;
        std::optional<int> rssi;
        quint64 reportedInScan = 0;
    };
    QHash<QString, Device> m_devices;
    std::optional<QList<BleUuid>> m_filter;
    bool m_allowDuplicates = false;
    quint64 m_scan = 1;
};

} // namespace qv::ble
