#pragma once

#include "BluetoothService.h"
#include "PreferenceWatch.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The content view's rules. When it appears it loads the remembered recorder from the stored
// preferences into the device service (the stored values are the source at each appearance, so a
// new content view after signing in picks them up again); it chooses between the recording screen
// and device selection; it prints the console line each time device selection shows; and it closes
// the marker pop-up when it goes away.
class ContentViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(qv::Preferences *preferenceStore READ preferenceStore WRITE setPreferenceStore NOTIFY preferenceStoreChanged)
    Q_PROPERTY(bool showsRecordingScreen READ showsRecordingScreen NOTIFY showsRecordingScreenChanged)

public:
    explicit ContentViewModel(QObject *parent = nullptr);
    ~ContentViewModel() override;

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);
    Preferences *preferenceStore() const { return m_preferences; }
    void setPreferenceStore(Preferences *preferences);

    bool showsRecordingScreen() const { return m_showsRecordingScreen; }

    // The view appeared: what componentComplete does (C++ users call it themselves).
    void appear();
    // The view goes: the marker pop-up closes with it.
    void disappear();

    void classBegin() override {}
    void componentComplete() override { appear(); }

signals:
    void serviceChanged();
    void preferenceStoreChanged();
    void showsRecordingScreenChanged();

private:
    void updateRoute();
    void printDeviceSelectionLine() const;

    QPointer<BluetoothService> m_service;
    PreferenceWatch m_preferences;
    bool m_appeared = false;
    bool m_disappeared = false;
    bool m_showsRecordingScreen = false;
};

} // namespace qv
