#pragma once

#include "AppOptions.h"
#include "SerialQueue.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

class QNetworkAccessManager;
class QQmlApplicationEngine;
class QQuickWindow;
class QWindow;

namespace qv {

namespace ble {
class BleCentral;
}

class AppState;
class AutoUpdateChecker;
class BackgroundQueue;
class BluetoothAvailability;
class Breathcontroller;
class BluetoothService;
class DeploymentSettings;
class DeviceIdiom;
class DeviceSettingsController;
class FirmwareUpdateChecker;
class KeepAwake;
class ImageModel;
class MarkerStore;
class Notifier;
class Preferences;
class RememberedDeviceStore;
class Scheduler;
class Symbols;
class SystemSounds;
class UpdateBanners;

// Creates the app-wide shared objects once, owns them for the life of the process and hands them
// to QML. Later subsystems add their shared objects here.
class AppEntry : public QObject
{
    Q_OBJECT
public:
    explicit AppEntry(const AppOptions &options, QObject *parent = nullptr);
    // On a clock and parser queues of the caller's: a test runs the whole app on a manual clock.
    AppEntry(const AppOptions &options, std::unique_ptr<Scheduler> scheduler, SerialQueue::Mode queueMode,
             QObject *parent = nullptr);
    ~AppEntry() override;

    // Puts the compiled-in QorView module on the import path and hands the shared objects to the
    // root object (Main.qml) as its required properties, typed: rootProperties().
    void exposeTo(QQmlApplicationEngine &engine);
    // Root property name -> shared object: appScheduler, appState, backgroundQueue, beatPulse, bluetoothAvailability,
    // breathController, deploymentSettings, deviceIdiom, deviceService, deviceSettings,
    // fastPlotScale, firmwareChecker, imageModel, keepAwake, markerStore, preferences, sharedIbi,
    // sharedLineWidthSettings, slowPlotScale, systemSounds, updateBanners. The app update checker stays behind
    // the banners.
    QVariantMap rootProperties() const;
    // Builds the window (Main.qml) and follows it (trackWindow), unless a quit was asked by then:
    // an app that quits builds no window. Null then, and when the engine made no root object.
    QQuickWindow *loadWindow(QQmlApplicationEngine &engine);
    // "The app is active" follows this window.
    void trackWindow(QWindow *window);
    // The app's quit, in one place, once the event loop has ended and before the engine and this
    // entry go: the web views stop and are deleted first, then the window and its screens (also
    // those the event loop was still to delete), all while the QML engine that runs their handlers
    // lives. The caller then destroys the engine, then this entry.
    void shutDown(QQmlApplicationEngine &engine);

    Scheduler &scheduler() const { return *m_scheduler; }
    BackgroundQueue &backgroundQueue() const { return *m_backgroundQueue; }
    Preferences &preferences() const { return *m_preferences; }
    DeploymentSettings &deploymentSettings() const { return *m_deployment; }
    AppState &appState() const { return *m_appState; }
    DeviceIdiom &deviceIdiom() const { return *m_idiom; }
    Notifier &notifier() const { return *m_notifier; }
    KeepAwake &keepAwake() const { return *m_keepAwake; }
    SystemSounds &systemSounds() const { return *m_sounds; }
    Symbols &symbols() const { return *m_symbols; }
    ble::BleCentral &central() const { return *m_central; }
    BluetoothService &deviceService() const { return *m_service; }
    DeviceSettingsController &deviceSettings() const { return *m_deviceSettings; }
    MarkerStore &markerStore() const { return *m_markerStore; }
    ImageModel &imageModel() const { return *m_imageModel; }
    Breathcontroller &breathController() const { return *m_breathController; }
    AutoUpdateChecker &appUpdateChecker() const { return *m_appUpdateChecker; }
    FirmwareUpdateChecker &firmwareChecker() const { return *m_firmwareChecker; }
    UpdateBanners &updateBanners() const { return *m_updateBanners; }

private:
    // Declared in the order of creation; destroyed in reverse, the scheduler last.
    std::unique_ptr<Scheduler> m_scheduler;
    // Posts its results through the scheduler: made after it, gone before it.
    std::unique_ptr<BackgroundQueue> m_backgroundQueue;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<DeploymentSettings> m_deployment;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<DeviceIdiom> m_idiom;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<KeepAwake> m_keepAwake;
    std::unique_ptr<SystemSounds> m_sounds;
    std::unique_ptr<Symbols> m_symbols;
    std::unique_ptr<MarkerStore> m_markerStore;
    std::unique_ptr<ImageModel> m_imageModel;
    std::unique_ptr<Breathcontroller> m_breathController;
    // The central outlives the service that is its delegate.
    std::unique_ptr<ble::BleCentral> m_central;
    std::unique_ptr<BluetoothService> m_service;
    std::unique_ptr<RememberedDeviceStore> m_rememberedDevice;
    std::unique_ptr<BluetoothAvailability> m_bluetoothAvailability;
    // The settings page's recorder work, which outlives the page.
    std::unique_ptr<DeviceSettingsController> m_deviceSettings;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<AutoUpdateChecker> m_appUpdateChecker;
    std::unique_ptr<FirmwareUpdateChecker> m_firmwareChecker;
    std::unique_ptr<UpdateBanners> m_updateBanners;
};

} // namespace qv
