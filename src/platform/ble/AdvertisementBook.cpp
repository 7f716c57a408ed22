/*
 * Turns each heard advertisement into at most one discovery report per scan, keeping one record
 * per device identifier that gathers the services seen so far, the last non-empty name and the
 * latest RSSI. beginScan moves a scan counter forward, so every device's "reported in scan" mark
 * falls behind and the device can be reported again. record applies the filter to the merged
 * services, not only to what this advertisement carried. The lookups let the central map an
 * identifier back to its peripheral object and last RSSI.
 */
#include "AdvertisementBook.h"

#include "QtBluetoothMapping.h"

namespace qv::ble {

void AdvertisementBook::beginScan(const std::optional<QList<BleUuid>> &services, bool allowDuplicates)
{
    m_filter = services;
    m_allowDuplicates = allowDuplicates;
    // m_scan starts at 1 and a new Device has reportedInScan 0, so a device heard for the first
    // time never looks already reported.
    ++m_scan;
}

std::optional<DiscoveryReport> AdvertisementBook::record(const QString &identifier, const QString &name,
                                                         const QList<BleUuid> &services, int rssi)
{
    if (identifier.isEmpty())
        return std::nullopt;
    // operator[] creates the record on first sight. A device whose advertisement fails the filter
    // is still remembered, and its services count when a later advertisement of it arrives.
    Device &d = m_devices[identifier];
    for (const BleUuid &u : services) {
        if (!d.services.contains(u))
            d.services.append(u);
    }
    if (!name.isEmpty())
        d.name = name;
    d.rssi = rssi;

    // For example, with a filter on 180F, a device that named 180F only in an earlier scan
    // response still passes when a later packet carries no services.
    if (!passesServiceFilter(m_filter, d.services))
        return std::nullopt;
    if (!m_allowDuplicates && d.reportedInScan == m_scan)
        return std::nullopt;
    d.reportedInScan = m_scan;

    // The peripheral object is made only when the device first passes. After that the same object
    // is returned for this identifier.
    if (!d.peripheral)
        d.peripheral = std::make_shared<BlePeripheral>(identifier);
    if (!d.name.isEmpty())
        d.peripheral->name = d.name;

    DiscoveryReport report;
    report.peripheral = d.peripheral;
    report.advertisement.localName = d.name;
    // The Qt stacks do not say whether an advertisement is connectable; recorders always are.
    report.advertisement.connectable = true;
    report.advertisement.serviceUuids = d.services;
    report.rssi = rssi;
    return report;
}

PeripheralPtr AdvertisementBook::peripheral(const QString &identifier) const
{
    const auto it = m_devices.constFind(identifier);
    return it == m_devices.cend() ? nullptr : it->peripheral;
}

std::optional<int> AdvertisementBook::lastRssi(const QString &identifier) const
{
    const auto it = m_devices.constFind(identifier);
    return it == m_devices.cend() ? std::nullopt : it->rssi;
}

QList<BleUuid> AdvertisementBook::knownServices(const QString &identifier) const
{
    // For an unknown identifier, value() returns a default Device, so the list is empty.
    return m_devices.value(identifier).services;
}

} // namespace qv::ble
