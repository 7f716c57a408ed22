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
    // Why "Install" did nothing (no installer on this computer); empty until then.
    Q_PROPERTY(QString installProblem READ installProblem NOTIFY installProblemChanged)
    // The manifest named a download page: the banner offers "Open Download Page".
    Q_PROPERTY(bool offersDownloadPage READ offersDownloadPage NOTIFY installProblemChanged)

public:
    UpdateBanners(AutoUpdateChecker &appChecker, FirmwareUpdateChecker &firmwareChecker, BluetoothService &service,
                  QObject *parent = nullptr);

    bool appUpdateShown() const;
    bool firmwareUpdateShown() const;
    QString installProblem() const;
    bool offersDownloadPage() const;

    // The root came into view: ask for a newer app.
    Q_INVOKABLE void rootShown();
    // "Install": hands the install link over and ends the app, except while a recording runs,
    // when nothing happens and the banner stays.
    Q_INVOKABLE void install();
    // "Open Download Page", offered once the installer could not be opened.
    Q_INVOKABLE void openDownloadPage();
    // "Later"
    Q_INVOKABLE void later();
    // "Update Now": hides the banner and asks for the reader's version log.
    Q_INVOKABLE void updateNow();
    // "Remind Me Later"
    Q_INVOKABLE void remindLater();

signals:
    void appUpdateShownChanged();
    void firmwareUpdateShownChanged();
    void installProblemChanged();

private:
    AutoUpdateChecker &m_appChecker;
    FirmwareUpdateChecker &m_firmwareChecker;
    BluetoothService &m_service;
};

} // namespace qv
