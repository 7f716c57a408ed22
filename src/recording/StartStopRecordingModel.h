#pragma once

#include "BluetoothService.h"
#include "ServiceSubscription.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The start/stop button: its label from the service's start/stop flags, and the checks before a
// start (required fields, battery, card space, in that order; the first that fails raises its one
// alert). A tap while recording stops at once.
class StartStopRecordingModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY serviceChanged)

    Q_PROPERTY(QString labelText READ labelText NOTIFY changed)
    // The spinning ring instead of the record symbol.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // Red fill while recording, the accent colour otherwise.
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    // Whether a press does anything: not while a start or a stop is being confirmed.
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)

    Q_PROPERTY(bool showMissingFieldsAlert READ showMissingFieldsAlert WRITE setShowMissingFieldsAlert NOTIFY alertsChanged)
    Q_PROPERTY(bool showLowBatteryAlert READ showLowBatteryAlert WRITE setShowLowBatteryAlert NOTIFY alertsChanged)
    Q_PROPERTY(bool showLowStorageAlert READ showLowStorageAlert WRITE setShowLowStorageAlert NOTIFY alertsChanged)
    Q_PROPERTY(QString missingFieldsMessage READ missingFieldsMessage NOTIFY changed)
    Q_PROPERTY(bool offersPreviousValues READ hasPreviousRecordingValues NOTIFY changed)

public:
    // Shared with the recording-info fields, which it opens behind the missing-fields alert.

    explicit StartStopRecordingModel(QObject *parent = nullptr);

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);

    QString labelText() const;
    bool busy() const;
    bool recording() const;
    bool enabled() const;

    bool showMissingFieldsAlert() const { return m_missingFields; }
    void setShowMissingFieldsAlert(bool show);
    bool showLowBatteryAlert() const { return m_lowBattery; }
    void setShowLowBatteryAlert(bool show);
    bool showLowStorageAlert() const { return m_lowStorage; }
    void setShowLowStorageAlert(bool show);
    QString missingFieldsMessage() const;

    bool hasMissingRequiredFields() const;
    bool hasPreviousRecordingValues() const;

    // The button's action.
    Q_INVOKABLE void startStopTapped();
    // Alert actions: both start at once, without the checks that follow.
    Q_INVOKABLE void startRecordingAnyway();
    Q_INVOKABLE void usePreviousValues();
    // "Fill In Manually" / "Cancel the recording": the alert closes, nothing else.
    Q_INVOKABLE void dismissAlerts();

signals:
    void serviceChanged();
    void changed();
    void alertsChanged();

private:
    void beginStart();

    QPointer<BluetoothService> m_service;
    ServiceSubscription m_connections;
    bool m_missingFields = false;
    bool m_lowBattery = false;
    bool m_lowStorage = false;
};

} // namespace qv
