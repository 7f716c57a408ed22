/*
 * Chooses between the recording and device-selection screens from the Bluetooth service's selected
 * name and peripheral status. It prints the device-selection console line each time that screen
 * shows while the view is on screen. appear loads the remembered device and runs once. disappear
 * runs once, only after appear, and turns the marker view off; the destructor calls it as well.
 */
#include "ContentViewModel.h"

#include "AppRoutes.h"
#include "BluetoothService.h"
#include "Logging.h"
#include "RememberedDevice.h"

namespace qv {

ContentViewModel::ContentViewModel(QObject *parent) : QObject(parent) {}

ContentViewModel::~ContentViewModel() { disappear(); }

void ContentViewModel::setService(BluetoothService *service)
{
    if (m_service == service)
        return;
    // Drops every connection from the old service to this object, so only the current service
    // drives updateRoute.
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    m_service = service;
    if (service) {
        connect(service, &BluetoothService::selectedDeviceNameChanged, this, &ContentViewModel::updateRoute);
        connect(service, &BluetoothService::peripheralStatusChanged, this, &ContentViewModel::updateRoute);
    }
    emit serviceChanged();
    updateRoute();
}

void ContentViewModel::setPreferenceStore(Preferences *preferences)
{
    // No key is watched; the store is only read when the view appears.
    if (m_preferences.follow(this, preferences, [](const QString &) {}))
        emit preferenceStoreChanged();
}

void ContentViewModel::appear()
{
    if (m_appeared)
        return;
    m_appeared = true;
    // Loading can change the selected name, so the route is recomputed right after.
    if (m_service && m_preferences)
        remembereddevice::loadInto(*m_service, *m_preferences);
    updateRoute();
    // updateRoute prints only when the route flips, so appear prints itself when selection was
    // already the current screen.
    if (!m_showsRecordingScreen)
        printDeviceSelectionLine();
}

void ContentViewModel::disappear()
{
    if (!m_appeared || m_disappeared)
        return;
    m_disappeared = true;
    if (m_service)
        m_service->setMarkerViewActive(false);
}

void ContentViewModel::updateRoute()
{
    // Without a service the selection screen is chosen.
    const bool recording = m_service && approutes::showsRecordingScreen(m_service->selectedDeviceName(),
                                                                        m_service->peripheralStatusQml());
    if (recording == m_showsRecordingScreen)
        return;
    m_showsRecordingScreen = recording;
    emit showsRecordingScreenChanged();
    // Device selection shows again.
    if (!recording && m_appeared && !m_disappeared)
        printDeviceSelectionLine();
}

void ContentViewModel::printDeviceSelectionLine() const
{
    if (m_service)
        consoleLine(approutes::deviceSelectionLine(m_service->peripheralStatusQml(), m_service->selectedDeviceName()));
}

} // namespace qv
