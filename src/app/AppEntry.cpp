#include "AppEntry.h"

#include "AppInfo.h"
#include "AppRoutes.h"
#include "AppState.h"
#include "AutoUpdateChecker.h"
#include "BackgroundQueue.h"
#include "BeatPulse.h"
#include "BluetoothAvailability.h"
#include "BluetoothService.h"
#include "Breathcontroller.h"
#include "DeploymentSettings.h"
#include "DeviceIdiom.h"
#include "DeviceSettingsController.h"
#include "FirmwareUpdateChecker.h"
#include "IBI.h"
#include "ChartMarkerStyle.h"
#include "KeepAwake.h"
#include "KeyboardFocus.h"
#include "LineWidthSettings.h"
#include "Logging.h"
#include "ImageModel.h"
#include "MarkerStore.h"
#include "MarkerStyleRebuild.h"
#include "MarkerStyles.h"
#include "Notifier.h"
#include "PeakFinder.h"
#include "PlotScaleSettings.h"
#include "Preferences.h"
#include "QtBluetoothCentral.h"
#include "QuitRequest.h"
#include "RememberedDevice.h"
#include "Scheduler.h"
#include "SimulatedCentral.h"
#include "Symbols.h"
#include "ToneSystemSounds.h"
#include "UpdateBanners.h"
#include "WebViewController.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace qv {

namespace {
std::optional<DeviceIdiom::Idiom> idiomOption(AppOptions::Idiom idiom)
{
    switch (idiom) {
    case AppOptions::Idiom::Phone:
        return DeviceIdiom::Idiom::Phone;
    case AppOptions::Idiom::Tablet:
        return DeviceIdiom::Idiom::Tablet;
    case AppOptions::Idiom::Default:
        break;
    }
    return std::nullopt;
}

std::unique_ptr<ble::BleCentral> createCentral(const AppOptions &options, Scheduler &scheduler)
{
    // Only the automatic choice asks the system for an adapter.
    const bool adapter = options.ble == AppOptions::Ble::Automatic && ble::hasBluetoothAdapter();
    const BleBackend backend = approutes::chooseBleBackend(options.ble, adapter);
    qCInfo(lcBleConnection).noquote() << approutes::bleBackendLogLine(options.ble, backend);
    if (backend == BleBackend::Bluetooth)
        return std::make_unique<ble::QtBluetoothCentral>(scheduler);
    return ble::createSimulatedCentral(scheduler, options.simulatedRecording, options.simulatedAlarms);
}
} // namespace

AppEntry::AppEntry(const AppOptions &options, QObject *parent)
    : AppEntry(options, std::make_unique<QtScheduler>(), SerialQueue::Mode::Thread, parent)
{
}

AppEntry::AppEntry(const AppOptions &options, std::unique_ptr<Scheduler> scheduler, SerialQueue::Mode queueMode,
                   QObject *parent)
    : QObject(parent),
      m_scheduler(std::move(scheduler)),
      m_backgroundQueue(std::make_unique<BackgroundQueue>(*m_scheduler, queueMode)),
      m_preferences(std::make_unique<Preferences>()),
      m_deployment(std::make_unique<DeploymentSettings>()),
      m_appState(std::make_unique<AppState>()),
      m_idiom(std::make_unique<DeviceIdiom>(DeviceIdiom::resolve(idiomOption(options.idiom), *m_preferences))),
      m_notifier(createNotifier(*m_scheduler)),
      m_keepAwake(createKeepAwake()),
      m_sounds(std::make_unique<ToneSystemSounds>()),
      m_symbols(std::make_unique<Symbols>()),
      m_central(createCentral(options, *m_scheduler))
{
    m_deployment->load();
    // Interface tests start from the stored EDA layout's defaults; the readability values stay.
    if (options.resetEdaLayout)
        approutes::resetEdaLayout(*m_preferences);
    Symbols::setShared(m_symbols.get());
    // The style cache holds the built-in styles before anything can look one up, then the user's
    // markers (so their phase markers count as phases before any marker screen was shown), and
    // follows every change of the store; the charts read it too.
    loadBuiltInMarkerStyles();
    m_imageModel = std::make_unique<ImageModel>();
    m_breathController = std::make_unique<Breathcontroller>();
    m_markerStore = std::make_unique<MarkerStore>();
    followMarkerStore(*m_markerStore);
    installChartMarkerStyleLookup();
    // The beat model and the detector's beat sound belong to the app's clock and sounds.
    sharedIbi().setScheduler(m_scheduler.get());
    sharedBeatPulse().setScheduler(m_scheduler.get());
    setBeatSoundPlayer(m_sounds.get());
    m_service = std::make_unique<BluetoothService>(*m_scheduler, *m_central, *m_preferences, *m_keepAwake, *m_sounds,
                                                   *m_notifier, *m_appState, queueMode);
    if (const auto view = approutes::liveViewRequested(approutes::liveViewVariable()); view != approutes::LiveView::Default) {
        m_service->setViewProcessedActive(false);
        if (view == approutes::LiveView::RawEveryPane) {
            m_service->editPlotSelection([](SignalTable &table) {
                for (auto &row : table)
                    row.second.visible = true;
            });
        }
    }
    // The remembered recorder is loaded before the central's first report arrives (reports are
    // posted), so discovery can connect it automatically.
    m_rememberedDevice = std::make_unique<RememberedDeviceStore>(*m_preferences);
    m_rememberedDevice->attach(m_service.get());
    m_bluetoothAvailability = std::make_unique<BluetoothAvailability>(m_central.get(), *m_scheduler);
    m_deviceSettings = std::make_unique<DeviceSettingsController>(*m_scheduler, *m_service);
    // Both update checkers ask the deployment's update server (https only).
    m_network = std::make_unique<QNetworkAccessManager>();
    m_appUpdateChecker = std::make_unique<AutoUpdateChecker>(m_deployment->updateServer(), AppInfo::installedVersion(),
                                                             *m_network, *m_scheduler);
    m_firmwareChecker = std::make_unique<FirmwareUpdateChecker>(m_deployment->updateServer(), *m_network, *m_scheduler);
    m_updateBanners = std::make_unique<UpdateBanners>(*m_appUpdateChecker, *m_firmwareChecker, *m_service);
    // Until the window is up (trackWindow).
    m_updateBanners->holdAppCheck();
    qCInfo(lcPlatform, "Layout: %s", qUtf8Printable(m_idiom->name()));
    m_notifier->requestAuthorization([notifier = m_notifier.get()](bool granted) {
        for (const QString &line : approutes::notificationAuthorizationLines(granted, notifier->authorizationError()))
            consoleLine(line);
    });
}

AppEntry::~AppEntry()
{
    m_updateBanners.reset();
    m_firmwareChecker.reset();
    m_appUpdateChecker.reset();
    m_network.reset();
    m_bluetoothAvailability.reset();
    m_deviceSettings.reset();
    m_rememberedDevice.reset();
    m_service.reset();
    setBeatSoundPlayer(nullptr);
    sharedBeatPulse().setScheduler(nullptr);
    sharedIbi().setScheduler(nullptr);
    m_central.reset();
    Symbols::setShared(nullptr);
    setChartMarkerStyleLookup({});
}

void AppEntry::exposeTo(QQmlApplicationEngine &engine)
{
    // The QorView module (its qmldir and QML files) is compiled in under qrc:/QorView.
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties(rootProperties());
}

QVariantMap AppEntry::rootProperties() const
{
    return {
        {QStringLiteral("appScheduler"), QVariant::fromValue(m_scheduler.get())},
        {QStringLiteral("appState"), QVariant::fromValue(m_appState.get())},
        // Slow one-off work off the main thread: the leader password's hash.
        {QStringLiteral("backgroundQueue"), QVariant::fromValue(m_backgroundQueue.get())},
        // The heart views' beat pulse over the shared beat model.
        {QStringLiteral("beatPulse"), QVariant::fromValue(&sharedBeatPulse())},
        {QStringLiteral("bluetoothAvailability"), QVariant::fromValue(m_bluetoothAvailability.get())},
        {QStringLiteral("breathController"), QVariant::fromValue(m_breathController.get())},
        {QStringLiteral("deploymentSettings"), QVariant::fromValue(m_deployment.get())},
        {QStringLiteral("deviceIdiom"), QVariant::fromValue(m_idiom.get())},
        {QStringLiteral("deviceService"), QVariant::fromValue(m_service.get())},
        // The process-wide chart settings, which the ingest reads too.
        {QStringLiteral("fastPlotScale"), QVariant::fromValue(&fastPlotScale())},
        {QStringLiteral("deviceSettings"), QVariant::fromValue(m_deviceSettings.get())},
        // The reader reads the firmware checker; the app checker stays behind the banners.
        {QStringLiteral("firmwareChecker"), QVariant::fromValue(m_firmwareChecker.get())},
        {QStringLiteral("imageModel"), QVariant::fromValue(m_imageModel.get())},
        {QStringLiteral("keepAwake"), QVariant::fromValue(m_keepAwake.get())},
        {QStringLiteral("markerStore"), QVariant::fromValue(m_markerStore.get())},
        {QStringLiteral("preferences"), QVariant::fromValue(m_preferences.get())},
        {QStringLiteral("sharedIbi"), QVariant::fromValue(&sharedIbi())},
        {QStringLiteral("sharedLineWidthSettings"), QVariant::fromValue(&sharedLineWidthSettings())},
        {QStringLiteral("slowPlotScale"), QVariant::fromValue(&slowPlotScale())},
        {QStringLiteral("systemSounds"), QVariant::fromValue(m_sounds.get())},
        {QStringLiteral("updateBanners"), QVariant::fromValue(m_updateBanners.get())},
    };
}

QQuickWindow *AppEntry::loadWindow(QQmlApplicationEngine &engine)
{
    if (QuitRequest::asked())
        return nullptr;
    engine.load(QUrl(QStringLiteral("qrc:/QorView/app/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return nullptr;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (window)
        trackWindow(window);
    return window;
}

void AppEntry::trackWindow(QWindow *window)
{
    m_appState->track(window);
    // The root asks for the app check while it is being built; the request goes out once the
    // window has drawn its first frame, when the main thread is free to let its TLS handshake
    // finish. The frame is reported from the render thread.
    auto *quickWindow = qobject_cast<QQuickWindow *>(window);
    if (!quickWindow) {
        m_updateBanners->releaseAppCheck();
        return;
    }
    // An app that quits asks no server.
    QObject::connect(
        quickWindow, &QQuickWindow::frameSwapped, m_updateBanners.get(),
        [banners = m_updateBanners.get()] {
            if (!QuitRequest::asked())
                banners->releaseAppCheck();
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void AppEntry::shutDown(QQmlApplicationEngine &engine)
{
    // A web view is asked about its navigations by the web engine, which finishes its pending
    // work only as the application object goes, long after the QML engine: every view stops and
    // goes now, also one of a screen dropped a moment ago that still waits for its deletion.
    const int views = WebViewController::retireAllViews();
    // The screens a Repeater made are deleted later, from an event loop that no longer runs:
    // their deletion runs here, before the engine goes, so their handlers still find it.
    const QList<QObject *> roots = engine.rootObjects();
    for (QObject *root : roots) {
        // The focus follows no item of a window being torn down.
        KeyboardFocus::forget(qobject_cast<QQuickWindow *>(root));
        delete root;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Nothing made while the window went may outlive it either.
    const int late = WebViewController::retireAllViews();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qCInfo(lcPlatform, "Quit: %d web view(s) stopped; the window is closed", views + late);
}

} // namespace qv
