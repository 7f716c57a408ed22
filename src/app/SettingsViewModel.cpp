/*
 * Backs the settings page with texts and states drawn from a BluetoothService, a Preferences
 * store, a DeviceSettingsController and DeploymentSettings; any of them may be absent, and each
 * getter then falls back to a default. followService folds the service's many signals into the
 * page's coarser change signals, and preference changes are sorted by key. The editable field
 * strings live here: appear() fills them, service replies overwrite them only while the page is
 * shown, and save() hands them to the controller. A repeating timer, made in appear() and
 * destroyed in disappear(), samples the debug rates. cancel() and save() both end the service's
 * running view and emit closed.
 */
#include "SettingsViewModel.h"

#include "AppInfo.h"
#include "BluetoothService.h"
#include "DeploymentSettings.h"
#include "Logging.h"
#include "Preferences.h"
#include "UserRole.h"

#include <QDesktopServices>

namespace qv {

// m_display has this page as parent, so Qt deletes it with the page; links open through
// QDesktopServices unless a test replaces the opener.
SettingsViewModel::SettingsViewModel(QObject *parent)
    : QObject(parent), m_display(new DiscoveryAppearanceSettings(this)),
      m_linkOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    m_display->setRestartReason(QStringLiteral("settings-device-filter-toggle"));
}

SettingsViewModel::~SettingsViewModel() = default;

void SettingsViewModel::setService(BluetoothService *service)
{
    // Re-setting the same service does nothing; a new one re-announces every group, since all of
    // them read m_service.
    if (m_service == service)
        return;
    m_service = service;
    m_display->setDeviceService(service);
    followService();
    emit serviceChanged();
    emit headerChanged();
    emit autoStopInfoChanged();
    emit commandResultTextChanged();
    emit debugChanged();
    emit infoChanged();
}

void SettingsViewModel::followService()
{
    // Starts from an empty subscription each time, so only the current service feeds the page; a
    // null service leaves none.
    m_subscription.clear();
    BluetoothService *s = m_service;
    if (!s)
        return;
    m_subscription.onAny(s,
                         {&BluetoothService::selectedDeviceNameChanged, &BluetoothService::identityAnswersChanged,
                          &BluetoothService::deviceTransportChanged, &BluetoothService::deviceProfileChanged},
                         this, &SettingsViewModel::headerChanged);
    m_subscription.onAny(s,
                         {&BluetoothService::recordingChanged, &BluetoothService::autoStopChanged,
                          &BluetoothService::stopTimeLeftChanged},
                         this, &SettingsViewModel::autoStopInfoChanged);
    m_subscription.onAny(s, {&BluetoothService::commandResultChanged}, this,
                         &SettingsViewModel::commandResultTextChanged);
    // The transport and profile signals feed both the header and the debug rows, and the name
    // signal feeds both the header and Info; a new group must list every signal its getters read.
    m_subscription.onAny(s,
                         {&BluetoothService::peripheralStatusChanged, &BluetoothService::deviceTransportChanged,
                          &BluetoothService::deviceProfileChanged, &BluetoothService::rssiChanged,
                          &BluetoothService::decodedSampleRateHzChanged, &BluetoothService::metricsFrameRateHzChanged,
                          &BluetoothService::renderFPSChanged, &BluetoothService::ingestQueueLagMsChanged,
                          &BluetoothService::droppedRenderFramesChanged},
                         this, &SettingsViewModel::debugChanged);
    m_subscription.onAny(s, {&BluetoothService::firmwareRevisionChanged, &BluetoothService::selectedDeviceNameChanged},
                         this, &SettingsViewModel::infoChanged);
    m_subscription.onAny(s, {&BluetoothService::autoStopTimeChanged}, this, &SettingsViewModel::onAutoStopTimeChanged);
    m_subscription.onAny(s, {&BluetoothService::ledDimChanged}, this, &SettingsViewModel::onLedDimChanged);
    m_subscription.onAny(s, {&BluetoothService::ledPercentChanged}, this, &SettingsViewModel::onLedPercentChanged);
    // autoStopChanged also feeds autoStopInfoChanged above, so one change reaches both.
    m_subscription.onAny(s, {&BluetoothService::autoStartChanged, &BluetoothService::autoStopChanged}, this,
                         &SettingsViewModel::onAutoStartStopChanged);
}

void SettingsViewModel::setPreferenceStore(Preferences *preferences)
{
    // Keys the callback does not name raise no page signal.
    const bool changed = m_preferences.follow(this, preferences, [this](const QString &key) {
        if (prefkeys::userRole.is(key))
            emit roleChanged();
        else if (prefkeys::userStudy.is(key))
            emit infoChanged();
        else if (prefkeys::markerSoundTimer.is(key) || prefkeys::markerSoundQuestionnaire.is(key)
                 || prefkeys::markerSoundOther.is(key))
            emit markerSoundChanged();
    });
    // When follow reports no change, the store connections and signals stay as they are.
    if (!changed)
        return;
    // The old store's connection is dropped first, so a replaced store no longer raises
    // storeNoticeChanged.
    disconnect(m_storeProblem);
    m_storeProblem = {};
    if (preferences)
        m_storeProblem = connect(preferences, &Preferences::writeProblemChanged, this, &SettingsViewModel::storeNoticeChanged);
    m_display->setPreferenceStore(preferences);
    emit preferenceStoreChanged();
    emit roleChanged();
    emit infoChanged();
    emit markerSoundChanged();
    emit storeNoticeChanged();
}

void SettingsViewModel::setController(DeviceSettingsController *controller)
{
    if (m_controller == controller)
        return;
    m_controller = controller;
    emit controllerChanged();
}

void SettingsViewModel::setDeploymentSettings(DeploymentSettings *settings)
{
    if (m_deployment == settings)
        return;
    m_deployment = settings;
    emit deploymentSettingsChanged();
}

// ---- Header and gating

bool SettingsViewModel::isLeader() const
{
    // Without a store the role is the stored default's: a leader.
    return !m_preferences || currentUserRole(*m_preferences) == UserRole::leader;
}

QString SettingsViewModel::deviceName() const
{
    // A null service, or one with no selected name, shows "Device connection lost".
    return settingsrules::headerDeviceName(m_service ? m_service->selectedDeviceName() : std::nullopt);
}

// No service gives the "EDA" badge.
QString SettingsViewModel::modelBadge() const { return settingsrules::modelBadge(m_service && m_service->isKaloDevice()); }

QString SettingsViewModel::storeNotice() const
{
    // Both may hold: a file set aside at this start, and a store that cannot be written now.
    QStringList lines;
    if (m_preferences)
        lines << settingsrules::setAsideNotice(m_preferences->setAside());
    lines << settingsrules::storeNotice(!m_preferences || m_preferences->writeProblem().isEmpty());
    // Empty lines are removed before joining, so one notice has no stray newline and none at all
    // gives an empty text.
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

int SettingsViewModel::maximumHeight() const
{
    // Recording gets the taller 720 limit; no service counts as idle.
    return m_service && m_service->recording() ? RecordingMaximumHeight : IdleMaximumHeight;
}

// ---- Page state

void SettingsViewModel::setTimeString(const QString &text)
{
    // Unchanged text raises no signal; each field setter here follows the same rule.
    if (m_timeString == text)
        return;
    m_timeString = text;
    emit timeStringChanged();
}

void SettingsViewModel::setCommandString(const QString &text)
{
    if (m_commandString == text)
        return;
    m_commandString = text;
    emit commandStringChanged();
}

void SettingsViewModel::setLedDimString(const QString &text)
{
    if (m_ledDimString == text)
        return;
    m_ledDimString = text;
    emit ledDimStringChanged();
}

void SettingsViewModel::setLedPercent(const QString &text)
{
    if (m_ledPercent == text)
        return;
    m_ledPercent = text;
    emit ledPercentChanged();
}

void SettingsViewModel::setSelectedBrightness(const QString &raw)
{
    const std::optional<LEDBrightness> level = settingsrules::brightnessFromRawValue(raw);
    // An unknown label or the level already selected does nothing, so the percent field is not
    // rewritten.
    if (!level || *level == m_selectedBrightness)
        return;
    m_selectedBrightness = *level;
    emit selectedBrightnessChanged();
    // A new selection, picked or derived from a reply, writes its own percent.
    setLedPercent(settingsrules::percentText(*level));
}

QStringList SettingsViewModel::brightnessLevels()
{
    // Labels in allBrightnessLevels order: None, Low, Medium, High.
    QStringList levels;
    for (LEDBrightness level : settingsrules::allBrightnessLevels)
        levels << settingsrules::rawValue(level);
    return levels;
}

void SettingsViewModel::onAutoStopTimeChanged()
{
    // The read started on appearing is answered after the field was filled; without this the
    // field would keep "0" and "Save" would write it over the recorder's minutes.
    if (m_shown && m_service)
        setTimeString(settingsrules::optionalNumberText(m_service->autoStopTime()));
}

QVariantList SettingsViewModel::brightnessRows()
{
    QVariantList rows;
    for (const QString &level : brightnessLevels())
        rows << QVariantMap{{QStringLiteral("text"), level}, {QStringLiteral("value"), level}};
    return rows;
}

void SettingsViewModel::onLedDimChanged()
{
    // Replies that arrive while the page is hidden are ignored; appear() fills the fields afresh.
    if (!m_shown || !m_service)
        return;
    // A reply that is not a number (a stray text after "LED_DIM=") leaves the field as it is.
    if (const auto seconds = settingsrules::ledFieldText(m_service->ledDim(), settingsrules::MaxLedDimSeconds))
        setLedDimString(*seconds);
}

void SettingsViewModel::onLedPercentChanged()
{
    if (!m_shown || !m_service)
        return;
    // An absent reply gives "0"; a reply that is not a number up to 100 leaves both the field and
    // the selection as they are.
    const auto percent = settingsrules::ledFieldText(m_service->ledPercent(), settingsrules::MaxLedPercent);
    if (!percent)
        return;
    setLedPercent(*percent);
    // For example a reply "50" sets the field to "50" and selects Medium, whose own percent text
    // "50" then changes nothing.
    setSelectedBrightness(settingsrules::rawValue(settingsrules::brightnessFromPercent(m_ledPercent)));
}

void SettingsViewModel::onAutoStartStopChanged()
{
    // The flags are written while the leader's "Auto start/stop" section is on screen.
    if (m_shown && isLeader() && m_controller)
        m_controller->autoStartStopChanged();
}

DeviceSettingsController::LightFields SettingsViewModel::lightFields()
{
    // The load may finish after the page has gone; then its values go nowhere.
    QPointer<SettingsViewModel> page(this);
    return {
        [page](const QString &text) {
            // The first callback fills the dim field; the second fills the percent field and picks
            // the matching level, with none for any other text.
            if (page)
                page->setLedDimString(text);
        },
        [page](const QString &text) {
            if (!page)
                return;
            page->setLedPercent(text);
            page->setSelectedBrightness(settingsrules::rawValue(settingsrules::brightnessFromPercent(text)));
        },
    };
}

// ---- Auto stop additional info

bool SettingsViewModel::showsMinutesField() const { return m_service && m_service->autoStop(); }

bool SettingsViewModel::showsMinutesLeft() const { return m_service && m_service->autoStop() && m_service->recording(); }

QString SettingsViewModel::minutesLeftText() const
{
    // A null service or an absent time left shows "0".
    return settingsrules::optionalNumberText(m_service ? m_service->stopTimeLeft() : std::nullopt);
}

QString SettingsViewModel::commandResultText() const
{
    // No service and no result both show an empty text.
    return m_service ? m_service->commandResult().value_or(QString()) : QString();
}

// ---- Debug (BLE)

QString SettingsViewModel::connectionText() const
{
    return settingsrules::connectionTitle(m_service ? m_service->peripheralStatus() : ConnectionStatus::disconnected);
}

QString SettingsViewModel::transportText() const
{
    return rawValue(m_service ? m_service->deviceTransport() : DeviceTransport::unknown);
}

QString SettingsViewModel::profileText() const
{
    return rawValue(m_service ? m_service->deviceProfile() : DeviceProfile::unknown);
}

// Without a service the row reads "100 dBm".
QString SettingsViewModel::rssiText() const { return settingsrules::rssiText(m_service ? m_service->rssi() : 100.0); }

QString SettingsViewModel::decodedSampleRateText() const
{
    return settingsrules::rateText(m_service ? m_service->decodedSampleRateHz() : 0.0);
}

QString SettingsViewModel::decodedMetricsRateText() const
{
    return settingsrules::rateText(m_service ? m_service->metricsFrameRateHz() : 0.0);
}

QString SettingsViewModel::renderFpsText() const
{
    return settingsrules::rateText(m_service ? m_service->renderFPS() : 0.0);
}

QString SettingsViewModel::ingestLagText() const
{
    return settingsrules::lagText(m_service ? m_service->ingestQueueLagMs() : 0.0);
}

QString SettingsViewModel::droppedFramesText() const
{
    return QString::number(m_service ? m_service->droppedRenderFrames() : 0);
}

void SettingsViewModel::debugTick()
{
    // The controller is needed for its scheduler's clock, so without one nothing is sampled.
    if (!m_service || !m_controller)
        return;
    const double now = m_controller->scheduler().monotonicSeconds();
    // Only when the sampler reports new rates does the page announce them and pass the same
    // timestamp to the service's telemetry.
    if (!m_sampler.sample(now, DebugRateSampler::countersOf(*m_service)))
        return;
    emit ratesChanged();
    m_service->updateTelemetry(now);
}

// ---- Marker sound

bool SettingsViewModel::markerSoundTimer() const
{
    // Without a store each marker sound reads as its key's default.
    return m_preferences ? m_preferences->get(prefkeys::markerSoundTimer) : prefkeys::markerSoundTimer.defaultValue;
}

void SettingsViewModel::setMarkerSoundTimer(bool on) { setMarkerSound(prefkeys::markerSoundTimer, on); }

bool SettingsViewModel::markerSoundQuestionnaire() const
{
    return m_preferences ? m_preferences->get(prefkeys::markerSoundQuestionnaire)
                         : prefkeys::markerSoundQuestionnaire.defaultValue;
}

void SettingsViewModel::setMarkerSoundQuestionnaire(bool on) { setMarkerSound(prefkeys::markerSoundQuestionnaire, on); }

bool SettingsViewModel::markerSoundOther() const
{
    return m_preferences ? m_preferences->get(prefkeys::markerSoundOther) : prefkeys::markerSoundOther.defaultValue;
}

void SettingsViewModel::setMarkerSoundOther(bool on) { setMarkerSound(prefkeys::markerSoundOther, on); }

void SettingsViewModel::setMarkerSound(const PreferenceKey<bool> &key, bool on)
{
    // Writes only a value that differs; without a store the toggle writes nothing and the getter
    // keeps returning the default.
    if (m_preferences && m_preferences->get(key) != on)
        m_preferences->set(key, on);
}

// ---- Info, contact, account

QString SettingsViewModel::appVersionText()
{
    return settingsrules::appVersionText(AppInfo::appVersion(), AppInfo::appBuild());
}

QString SettingsViewModel::firmwareText() const { return m_service ? m_service->firmwareRevision() : QString(); }

QString SettingsViewModel::infoDeviceText() const
{
    return settingsrules::infoDeviceName(m_service ? m_service->selectedDeviceName() : std::nullopt);
}

QString SettingsViewModel::studyText() const
{
    return settingsrules::studyText(m_preferences ? m_preferences->get(prefkeys::userStudy) : QString());
}

QString SettingsViewModel::supportPhone() const { return m_deployment ? m_deployment->supportPhone() : QString(); }

// False keeps the number shown as plain text.
bool SettingsViewModel::supportPhoneIsLink() const { return settingsrules::telephoneLink(supportPhone()).has_value(); }

QString SettingsViewModel::supportEmail() const { return m_deployment ? m_deployment->supportEmail() : QString(); }

bool SettingsViewModel::openSupportPhone()
{
    const std::optional<QString> link = settingsrules::telephoneLink(supportPhone());
    // No link or no opener returns false without calling anything.
    return link && m_linkOpener && m_linkOpener(QUrl(*link));
}

void SettingsViewModel::logOut()
{
    // Without a store logging out changes nothing.
    if (!m_preferences)
        return;
    m_preferences->set(prefkeys::userRole, QString());
    m_preferences->set(prefkeys::userStudy, QString());
    m_preferences->set(prefkeys::onboardingCompleted, false);
}

// ---- Lifecycle and actions

void SettingsViewModel::appear()
{
    // A second appear() while shown does nothing; without a service the page is not marked shown,
    // so replies stay ignored until an appear() with a service.
    if (m_shown || !m_service)
        return;
    m_shown = true;
    m_service->readRunningStates();
    // Until the read answers this may be "0"; onAutoStopTimeChanged replaces it.
    setTimeString(settingsrules::optionalNumberText(m_service->autoStopTime()));
    if (m_controller) {
        m_controller->loadLightSettings(lightFields());
        Scheduler &scheduler = m_controller->scheduler();
        // The reset takes the current counters, so the first rates cover only the time since
        // appearing; ratesChanged shows the reset values at once.
        m_sampler.reset(scheduler.monotonicSeconds(), DebugRateSampler::countersOf(*m_service));
        emit ratesChanged();
        // Assigning a new timer destroys any earlier one; without a controller no timer runs and
        // the rates stay as they were.
        m_debugTimer = std::make_unique<RepeatingTimer>(scheduler, DebugTickSeconds, [this] { debugTick(); });
        m_debugTimer->resume();
    }
}

void SettingsViewModel::disappear()
{
    // Dropping the timer ends the ticks; the field strings are kept as they are.
    m_shown = false;
    m_debugTimer.reset();
}

void SettingsViewModel::cancel()
{
    if (m_service)
        m_service->setRunningViewActive(false);
    emit closed();
}

void SettingsViewModel::save()
{
    // The three field strings go as typed; this class does not check them.
    if (m_controller)
        m_controller->saveSettings({m_timeString, m_ledDimString, m_ledPercent});
    if (m_service)
        m_service->setRunningViewActive(false);
    emit closed();
}

bool SettingsViewModel::sendCommand()
{
    // An empty command or no service returns false without logging.
    if (m_commandString.isEmpty() || !m_service)
        return false;
    if (!isLeader()) {
        qCWarning(lcBleCommand) << "Manual command refused: only a study leader sends commands";
        return false;
    }
    // The service refuses what it cannot send (and logs why); the line is printed all the same.
    const CommandRouteResult result = m_service->sendCommand(m_commandString);
    // Printed after the attempt, whatever the service answered.
    consoleLine(QStringLiteral("SEND COMMAND STRING: ") + m_commandString);
    return result == CommandRouteResult::sent;
}

} // namespace qv
