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
    // Why "Install" did nothing (no installer on this computer) and what to do instead; empty
    // until then.
    Q_PROPERTY(QString installProblem READ installProblem NOTIFY installStateChanged)
    // The app banner's primary button: "Install" until it found that no installer opens here,
    // then "Open Download Page" when the manifest named a download page, else none (no button
    // that can only fail again).
    Q_PROPERTY(AppAction appPrimaryAction READ appPrimaryAction NOTIFY installStateChanged)
    // The download page's address, shown for copying once it was asked for.
    Q_PROPERTY(QString downloadAddress READ downloadAddress NOTIFY installStateChanged)

public:
    enum class AppAction { Install, OpenDownloadPage, None };
    Q_ENUM(AppAction)

    UpdateBanners(AutoUpdateChecker &appChecker, FirmwareUpdateChecker &firmwareChecker, BluetoothService &service,
                  QObject *parent = nullptr);

    bool appUpdateShown() const;
    bool firmwareUpdateShown() const;
    QString installProblem() const;
    AppAction appPrimaryAction() const;
    QString downloadAddress() const;

    // The root came into view: ask for a newer app (once the hold below is released).
    Q_INVOKABLE void rootShown();
    // The app entry holds the app check that the root asks for until its window has drawn its
    // first frame. Qt's network thread finishes a TLS handshake only once the main thread has
    // taken its report, and while the window is being built the main thread has no time for it.
    void holdAppCheck();
    // Runs the app check asked for while held.
    void releaseAppCheck();
    // "Install": on a phone hands the install link over and ends the app; on a desktop says at
    // once that no installer opens here. While a recording runs nothing happens and the banner
    // stays.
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
    void installStateChanged();

private:
    AutoUpdateChecker &m_appChecker;
    FirmwareUpdateChecker &m_firmwareChecker;
    BluetoothService &m_service;
    bool m_appCheckHeld = false;
    bool m_appCheckWanted = false;
};

} // namespace qv
