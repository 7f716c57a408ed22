#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qv {

class AutoUpdateChecker;
class BluetoothService;
class FirmwareUpdateChecker;

// What the app root does with the two update checkers: the app check when the root is shown, a
// firmware check on every new firmware revision of the device service (not on the one it starts
// with), which banners show, and the banners' buttons.
class UpdateBanners : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app entry owns the update banners.")

    Q_PROPERTY(bool appUpdateShown READ appUpdateShown NOTIFY appUpdateShownChanged)
    Q_PROPERTY(bool firmwareUpdateShown READ firmwareUpdateShown NOTIFY firmwareUpdateShownChanged)

public:
    UpdateBanners(AutoUpdateChecker &appChecker, FirmwareUpdateChecker &firmwareChecker, BluetoothService &service,
                  QObject *parent = nullptr);

    bool appUpdateShown() const;
    bool firmwareUpdateShown() const;

    // The root came into view: ask for a newer app.
    Q_INVOKABLE void rootShown();
    // "Install": hands the install link over and ends the app, except while a recording runs,
    // when nothing happens and the banner stays.
    Q_INVOKABLE void install();
    // "Later"
    Q_INVOKABLE void later();
    // "Update Now": hides the banner and asks for the reader's version log.
    Q_INVOKABLE void updateNow();
    // "Remind Me Later"
    Q_INVOKABLE void remindLater();

signals:
    void appUpdateShownChanged();
    void firmwareUpdateShownChanged();

private:
    AutoUpdateChecker &m_appChecker;
    FirmwareUpdateChecker &m_firmwareChecker;
    BluetoothService &m_service;
};

} // namespace qv
