#pragma once

#include "DebugRateSampler.h"
#include "DeviceSettingsController.h"
#include "DiscoveryAppearanceSettings.h"
#include "PreferenceWatch.h"
#include "Scheduler.h"
#include "ServiceSubscription.h"
#include "SettingsRules.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

Q_MOC_INCLUDE("BluetoothService.h")
Q_MOC_INCLUDE("DeploymentSettings.h")

namespace qv {

class BluetoothService;
class DeploymentSettings;

// The settings page laid over the recording screen: its header, the state of its sections (the
// auto-stop minutes, the LED texts and brightness, the manual command), the stream rates sampled
// once a second while it is shown, the texts of its rows, and "Cancel", "Save" and "Log Out".
// Who sees what follows the stored role (UserRole). Device work that must outlive the page runs
// in the app's DeviceSettingsController.
class SettingsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(qv::Preferences *preferenceStore READ preferenceStore WRITE setPreferenceStore NOTIFY preferenceStoreChanged)
    Q_PROPERTY(qv::DeviceSettingsController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(qv::DeploymentSettings *deploymentSettings READ deploymentSettings WRITE setDeploymentSettings NOTIFY deploymentSettingsChanged)
    // The theme and the discovery filter, shared with the device-selection screen's sheet.
    Q_PROPERTY(qv::DiscoveryAppearanceSettings *display READ display CONSTANT)

    // Header and gating.
    Q_PROPERTY(bool isLeader READ isLeader NOTIFY roleChanged)
    Q_PROPERTY(QString roleBadge READ roleBadge NOTIFY roleChanged)
    Q_PROPERTY(QString roleTitle READ roleTitle NOTIFY roleChanged)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY headerChanged)
    Q_PROPERTY(QString modelBadge READ modelBadge NOTIFY headerChanged)
    Q_PROPERTY(int maximumHeight READ maximumHeight NOTIFY autoStopInfoChanged)
    // Over the form while the preference store cannot be written.
    Q_PROPERTY(QString storeNotice READ storeNotice NOTIFY storeNoticeChanged)

    // Page state.
    Q_PROPERTY(QString timeString READ timeString WRITE setTimeString NOTIFY timeStringChanged)
    Q_PROPERTY(QString commandString READ commandString WRITE setCommandString NOTIFY commandStringChanged)
    Q_PROPERTY(QString ledDimString READ ledDimString WRITE setLedDimString NOTIFY ledDimStringChanged)
    Q_PROPERTY(QString ledPercent READ ledPercent WRITE setLedPercent NOTIFY ledPercentChanged)
    Q_PROPERTY(QString selectedBrightness READ selectedBrightness WRITE setSelectedBrightness NOTIFY selectedBrightnessChanged)
    Q_PROPERTY(QStringList brightnessLevels READ brightnessLevels CONSTANT)
    // The picker's segments: [{text, value}], both the level's name.
    Q_PROPERTY(QVariantList brightnessRows READ brightnessRows CONSTANT)

    // "Auto stop additional info".
    Q_PROPERTY(bool showsMinutesField READ showsMinutesField NOTIFY autoStopInfoChanged)
    Q_PROPERTY(bool showsMinutesLeft READ showsMinutesLeft NOTIFY autoStopInfoChanged)
    Q_PROPERTY(QString minutesLeftText READ minutesLeftText NOTIFY autoStopInfoChanged)

    // "Manual command".
    Q_PROPERTY(QString commandResultText READ commandResultText NOTIFY commandResultTextChanged)

    // "Debug (BLE)": the page's own rates, then the service's figures.
    Q_PROPERTY(QString streamRateText READ streamRateText NOTIFY ratesChanged)
    Q_PROPERTY(QString legacyRateText READ legacyRateText NOTIFY ratesChanged)
    Q_PROPERTY(QString rawRateText READ rawRateText NOTIFY ratesChanged)
    Q_PROPERTY(QString metricsRateText READ metricsRateText NOTIFY ratesChanged)
    Q_PROPERTY(QString throughputText READ throughputText NOTIFY ratesChanged)
    Q_PROPERTY(QString connectionText READ connectionText NOTIFY debugChanged)
    Q_PROPERTY(QString transportText READ transportText NOTIFY debugChanged)
    Q_PROPERTY(QString profileText READ profileText NOTIFY debugChanged)
    Q_PROPERTY(QString rssiText READ rssiText NOTIFY debugChanged)
    Q_PROPERTY(QString decodedSampleRateText READ decodedSampleRateText NOTIFY debugChanged)
    Q_PROPERTY(QString decodedMetricsRateText READ decodedMetricsRateText NOTIFY debugChanged)
    Q_PROPERTY(QString renderFpsText READ renderFpsText NOTIFY debugChanged)
    Q_PROPERTY(QString ingestLagText READ ingestLagText NOTIFY debugChanged)
    Q_PROPERTY(QString droppedFramesText READ droppedFramesText NOTIFY debugChanged)

    // "Marker sound".
    Q_PROPERTY(bool markerSoundTimer READ markerSoundTimer WRITE setMarkerSoundTimer NOTIFY markerSoundChanged)
    Q_PROPERTY(bool markerSoundQuestionnaire READ markerSoundQuestionnaire WRITE setMarkerSoundQuestionnaire NOTIFY markerSoundChanged)
    Q_PROPERTY(bool markerSoundOther READ markerSoundOther WRITE setMarkerSoundOther NOTIFY markerSoundChanged)

    // "Info" and "Contact".
    Q_PROPERTY(QString appVersionText READ appVersionText CONSTANT)
    Q_PROPERTY(QString firmwareText READ firmwareText NOTIFY infoChanged)
    Q_PROPERTY(QString infoDeviceText READ infoDeviceText NOTIFY infoChanged)
    Q_PROPERTY(QString studyText READ studyText NOTIFY infoChanged)
    Q_PROPERTY(QString supportPhone READ supportPhone NOTIFY deploymentSettingsChanged)
    Q_PROPERTY(bool supportPhoneIsLink READ supportPhoneIsLink NOTIFY deploymentSettingsChanged)
    Q_PROPERTY(QString supportEmail READ supportEmail NOTIFY deploymentSettingsChanged)

public:
    static constexpr double DebugTickSeconds = 1.0;
    static constexpr int RecordingMaximumHeight = 720;
    static constexpr int IdleMaximumHeight = 680;

    using LinkOpener = std::function<bool(const QUrl &)>;

    explicit SettingsViewModel(QObject *parent = nullptr);
    ~SettingsViewModel() override;

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);
    Preferences *preferenceStore() const { return m_preferences; }
    void setPreferenceStore(Preferences *preferences);
    DeviceSettingsController *controller() const { return m_controller; }
    void setController(DeviceSettingsController *controller);
    DeploymentSettings *deploymentSettings() const { return m_deployment; }
    void setDeploymentSettings(DeploymentSettings *settings);
    DiscoveryAppearanceSettings *display() const { return m_display; }

    bool isLeader() const;
    QString roleBadge() const { return settingsrules::roleBadge(isLeader()); }
    QString roleTitle() const { return settingsrules::roleTitle(isLeader()); }
    QString deviceName() const;
    QString modelBadge() const;
    int maximumHeight() const;
    QString storeNotice() const;

    QString timeString() const { return m_timeString; }
    void setTimeString(const QString &text);
    QString commandString() const { return m_commandString; }
    void setCommandString(const QString &text);
    QString ledDimString() const { return m_ledDimString; }
    void setLedDimString(const QString &text);
    QString ledPercent() const { return m_ledPercent; }
    void setLedPercent(const QString &text);
    QString selectedBrightness() const { return settingsrules::rawValue(m_selectedBrightness); }
    // Picking a level writes its percent text into the brightness field; an unknown text does nothing.
    void setSelectedBrightness(const QString &raw);
    LEDBrightness selectedBrightnessLevel() const { return m_selectedBrightness; }
    static QStringList brightnessLevels();
    static QVariantList brightnessRows();

    bool showsMinutesField() const;
    bool showsMinutesLeft() const;
    QString minutesLeftText() const;

    QString commandResultText() const;

    QString streamRateText() const { return settingsrules::rateText(m_sampler.rates().streamHz); }
    QString legacyRateText() const { return settingsrules::rateText(m_sampler.rates().legacyHz); }
    QString rawRateText() const { return settingsrules::rateText(m_sampler.rates().rawHz); }
    QString metricsRateText() const { return settingsrules::rateText(m_sampler.rates().metricsHz); }
    QString throughputText() const { return settingsrules::throughputText(m_sampler.rates().bytesPerSecond); }
    const DebugRateSampler::Rates &rates() const { return m_sampler.rates(); }
    QString connectionText() const;
    QString transportText() const;
    QString profileText() const;
    QString rssiText() const;
    QString decodedSampleRateText() const;
    QString decodedMetricsRateText() const;
    QString renderFpsText() const;
    QString ingestLagText() const;
    QString droppedFramesText() const;

    bool markerSoundTimer() const;
    void setMarkerSoundTimer(bool on);
    bool markerSoundQuestionnaire() const;
    void setMarkerSoundQuestionnaire(bool on);
    bool markerSoundOther() const;
    void setMarkerSoundOther(bool on);

    static QString appVersionText();
    QString firmwareText() const;
    QString infoDeviceText() const;
    QString studyText() const;
    QString supportPhone() const;
    bool supportPhoneIsLink() const;
    QString supportEmail() const;

    // The page came on screen: read the run states, fill the minutes, load the LED settings and
    // start the stream rates anew (ticking every second until disappear()).
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    bool isShown() const { return m_shown; }

    // "Cancel": close without sending or keeping anything.
    Q_INVOKABLE void cancel();
    // "Save": the lights and auto-stop settings go to the recorder, then the page closes.
    Q_INVOKABLE void save();
    // "Send command": a leader's non-empty text, as typed, through the service's checks. True
    // when the service sent it.
    Q_INVOKABLE bool sendCommand();
    // "Log Out": the role and study are forgotten and the onboarding comes back.
    Q_INVOKABLE void logOut();
    // Opens the support number's "tel:" address; false when it forms none or the opener refused.
    Q_INVOKABLE bool openSupportPhone();
    // Who opens links (the desktop by default; tests record).
    void setLinkOpener(LinkOpener opener) { m_linkOpener = std::move(opener); }

signals:
    void serviceChanged();
    void preferenceStoreChanged();
    void controllerChanged();
    void deploymentSettingsChanged();
    void roleChanged();
    void headerChanged();
    void autoStopInfoChanged();
    void timeStringChanged();
    void commandStringChanged();
    void ledDimStringChanged();
    void ledPercentChanged();
    void selectedBrightnessChanged();
    void commandResultTextChanged();
    void ratesChanged();
    void debugChanged();
    void markerSoundChanged();
    void infoChanged();
    void storeNoticeChanged();
    // "Cancel" or "Save" ended the page; the host removes it.
    void closed();

private:
    void followService();
    void onAutoStopTimeChanged();
    void onLedDimChanged();
    void onLedPercentChanged();
    void onAutoStartStopChanged();
    void debugTick();
    void setMarkerSound(const PreferenceKey<bool> &key, bool on);
    DeviceSettingsController::LightFields lightFields();

    QPointer<BluetoothService> m_service;
    PreferenceWatch m_preferences;
    QMetaObject::Connection m_storeProblem;
    QPointer<DeviceSettingsController> m_controller;
    QPointer<DeploymentSettings> m_deployment;
    DiscoveryAppearanceSettings *m_display;
    ServiceSubscription m_subscription;

    QString m_timeString;
    QString m_commandString;
    QString m_ledDimString;
    QString m_ledPercent;
    LEDBrightness m_selectedBrightness = LEDBrightness::none;

    bool m_shown = false;
    DebugRateSampler m_sampler;
    std::unique_ptr<RepeatingTimer> m_debugTimer;
    LinkOpener m_linkOpener;
};

} // namespace qv
