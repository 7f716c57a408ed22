/*
 * Forwards the app and firmware checkers' state to QML and turns the banners' buttons into calls
 * on them. The visibility and install properties read the checkers directly. The constructor
 * relays the checkers' change signals under the banners' own names. App checks can be held:
 * rootShown during a hold only records the request, and releaseAppCheck then runs at most one
 * check however many were asked for.
 */
#include "UpdateBanners.h"

#include "AutoUpdateChecker.h"
#include "BluetoothService.h"
#include "FirmwareUpdateChecker.h"

#include <utility>

namespace qv {

UpdateBanners::UpdateBanners(AutoUpdateChecker &appChecker, FirmwareUpdateChecker &firmwareChecker,
                             BluetoothService &service, QObject *parent)
    : QObject(parent), m_appChecker(appChecker), m_firmwareChecker(firmwareChecker), m_service(service)
{
    // Relays the checkers' signals so QML bindings on the banners re-read the checkers.
    connect(&m_appChecker, &AutoUpdateChecker::updateAvailableChanged, this, &UpdateBanners::appUpdateShownChanged);
    connect(&m_firmwareChecker, &FirmwareUpdateChecker::updateAvailableChanged, this,
            &UpdateBanners::firmwareUpdateShownChanged);
    connect(&m_appChecker, &AutoUpdateChecker::installStateChanged, this, &UpdateBanners::installStateChanged);
    // Only changes: the revision the service starts with asks for nothing.
    connect(&m_service, &BluetoothService::firmwareRevisionChanged, this,
            [this] { m_firmwareChecker.check(m_service.firmwareRevision()); });
}

bool UpdateBanners::appUpdateShown() const { return m_appChecker.updateAvailable(); }

bool UpdateBanners::firmwareUpdateShown() const { return m_firmwareChecker.updateAvailable(); }

QString UpdateBanners::installProblem() const { return m_appChecker.installProblem(); }

// Stays Install until the checker reports no installer; after that it depends on whether a valid
// download page is known.
UpdateBanners::AppAction UpdateBanners::appPrimaryAction() const
{
    if (!m_appChecker.installUnavailable())
        return AppAction::Install;
    return m_appChecker.downloadPage().isValid() ? AppAction::OpenDownloadPage : AppAction::None;
}

QString UpdateBanners::downloadAddress() const { return m_appChecker.downloadAddress(); }

void UpdateBanners::openDownloadPage() { m_appChecker.openDownloadPage(); }

void UpdateBanners::rootShown()
{
    // A request during the hold is remembered, not run.
    if (m_appCheckHeld) {
        m_appCheckWanted = true;
        return;
    }
    m_appChecker.check();
}

void UpdateBanners::holdAppCheck() { m_appCheckHeld = true; }

void UpdateBanners::releaseAppCheck()
{
    m_appCheckHeld = false;
    // std::exchange clears the flag as it reads it, so a second release runs no check.
    if (std::exchange(m_appCheckWanted, false))
        m_appChecker.check();
}

void UpdateBanners::install()
{
    // Ignored during a recording; the update flag is untouched, so the banner stays.
    if (m_service.recording())
        return;
    m_appChecker.install();
}

// Only clears the checker's flag; the relayed signal hides the banner.
void UpdateBanners::later() { m_appChecker.setUpdateAvailable(false); }

void UpdateBanners::updateNow()
{
    m_firmwareChecker.setUpdateAvailable(false);
    // Besides hiding the banner, asks the service to open the version log.
    m_service.setNavigateToVersionLog(true);
}

void UpdateBanners::remindLater() { m_firmwareChecker.setUpdateAvailable(false); }

} // namespace qv
