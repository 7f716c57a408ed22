#pragma once

#include "BluetoothService.h"
#include "PreferenceWatch.h"
#include "Scheduler.h"
#include "ServiceSubscription.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace qv {

// The record-info panel beside the live charts: the recorder's header (name, kind, connection
// line, battery, card), the device action buttons and the top-bar buttons (the version line is
// AppInfo.footerText, bound in QML), and what the panel does on its own: the alarm check when it
// appears, the metadata fetch of a Kalo whenever the device or the recording state changes, and
// the idle power-off 300 s after a recording ends.
class RecordInfoModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY serviceChanged)
    // The phone layout hides "Show Live Data " (the phone opens live data from its top bar).
    Q_PROPERTY(bool phoneLayout READ phoneLayout WRITE setPhoneLayout NOTIFY phoneLayoutChanged)

    Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed)
    Q_PROPERTY(QString profileBadge READ profileBadge NOTIFY changed) // "loading", "edaVorn", "kalo"
    Q_PROPERTY(QString profileBadgeText READ profileBadgeText NOTIFY changed)
    Q_PROPERTY(QString connectionLabelText READ connectionLabelText NOTIFY changed)
    Q_PROPERTY(bool showConnectingToLabel READ showConnectingToLabel NOTIFY showConnectingToLabelChanged)
    Q_PROPERTY(QString batteryText READ batteryText NOTIFY changed)
    Q_PROPERTY(QString batterySymbol READ batterySymbol NOTIFY changed)
    Q_PROPERTY(bool batteryLow READ batteryLow NOTIFY changed)
    Q_PROPERTY(QString storageText READ storageText NOTIFY changed)
    Q_PROPERTY(bool isStorageLow READ isStorageLow NOTIFY changed)
    Q_PROPERTY(bool fieldsEnabled READ fieldsEnabled NOTIFY changed)
    Q_PROPERTY(bool supportsMarkers READ supportsMarkers NOTIFY changed)
    Q_PROPERTY(bool showLiveDataButton READ showLiveDataButton NOTIFY changed)
    Q_PROPERTY(bool showSwitchOffButton READ showSwitchOffButton NOTIFY changed)
    Q_PROPERTY(bool timerViewShown READ timerViewShown NOTIFY timerViewShownChanged)
    Q_PROPERTY(bool idlePowerOffPending READ idlePowerOffPending NOTIFY idlePowerOffPendingChanged)

public:
    static constexpr double IdlePowerOffSeconds = 300.0;
    static constexpr double ConnectionLineSeconds = 5.0;

    explicit RecordInfoModel(QObject *parent = nullptr);
    ~RecordInfoModel() override;

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);
    bool phoneLayout() const { return m_phone; }
    void setPhoneLayout(bool phone);

    QString deviceName() const;
    QString profileBadge() const;
    QString profileBadgeText() const;
    QString connectionLabelText() const;
    bool showConnectingToLabel() const { return m_showConnectingToLabel; }
    QString batteryText() const;
    QString batterySymbol() const;
    bool batteryLow() const;
    QString storageText() const;
    bool isStorageLow() const;
    bool fieldsEnabled() const;
    bool supportsMarkers() const;
    bool showLiveDataButton() const;
    bool showSwitchOffButton() const;
    bool timerViewShown() const { return m_timerViewShown; }
    bool idlePowerOffPending() const;

    // The panel came on screen: alarm check at the next turn, connection line for 5 s, metadata.
    Q_INVOKABLE void appear();
    // The panel left the screen: the marker pop-up closes.
    Q_INVOKABLE void disappear();

    // Top bar and footer.
    Q_INVOKABLE void openTimer();
    Q_INVOKABLE void closeTimer();
    Q_INVOKABLE void toggleSettings();
    Q_INVOKABLE void toggleMarkers();

    // Device action buttons.
    Q_INVOKABLE void showLiveData();
    Q_INVOKABLE void powerOffDevice();
    Q_INVOKABLE void disconnectDevice();

signals:
    void serviceChanged();
    void phoneLayoutChanged();
    void changed();
    void showConnectingToLabelChanged();
    void timerViewShownChanged();
    void idlePowerOffPendingChanged();

private:
    void recordingWritten();
    void scheduleIdlePowerOff();
    void runMetadataTask();
    void setShowConnectingToLabel(bool show);
    void releaseTimerView();

    QPointer<BluetoothService> m_service;
    ServiceSubscription m_connections;
    QMetaObject::Connection m_powerOffConnection;
    PreferenceWatch m_preferences;
    bool m_phone = false;
    bool m_shown = false;
    bool m_showConnectingToLabel = true;
    bool m_timerViewShown = false;
    bool m_lastRecording = false;
    std::optional<QString> m_lastMetadataKey;
    std::unique_ptr<WorkItem> m_alarmCheck;
    std::unique_ptr<WorkItem> m_connectionLine;
};

} // namespace qv
