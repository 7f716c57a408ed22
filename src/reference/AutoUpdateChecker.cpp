#include "AutoUpdateChecker.h"

#include "Logging.h"
#include "UpdateVersions.h"

#include <QCoreApplication>
#include <QDesktopServices>

namespace qv {

AutoUpdateChecker::AutoUpdateChecker(const QString &server, const QString &installedVersion,
                                     QNetworkAccessManager &network, Scheduler &scheduler, QObject *parent)
    : QObject(parent),
      m_manifestURLString(server + QLatin1String(ManifestPath)),
      m_installedVersion(installedVersion),
      m_fetch(network, scheduler),
      m_exit(scheduler),
      m_opener([](const QUrl &url) { return QDesktopServices::openUrl(url); }),
      m_terminator([](int status) { QCoreApplication::exit(status); })
{
}

void AutoUpdateChecker::setUpdateAvailable(bool value)
{
    if (m_updateAvailable == value)
        return;
    m_updateAvailable = value;
    emit updateAvailableChanged();
}

void AutoUpdateChecker::setRemoteVersion(const QString &value)
{
    if (m_remoteVersion == value)
        return;
    m_remoteVersion = value;
    emit remoteVersionChanged();
}

void AutoUpdateChecker::check()
{
    m_fetch.start(QUrl(m_manifestURLString, QUrl::StrictMode),
                  [this](const UpdateFetch::Outcome &outcome) { apply(outcome); });
}

void AutoUpdateChecker::apply(const UpdateFetch::Outcome &outcome)
{
    if (!outcome.ok()) {
        qCInfo(lcUpdate).noquote() << "App update check failed:" << outcome.failure;
        emit checkFinished(false);
        return;
    }
    const std::optional<QString> version = updates::manifestBundleVersion(outcome.body);
    if (!version) {
        qCInfo(lcUpdate).noquote() << "App update check failed: the answer is not an install manifest";
        emit checkFinished(false);
        return;
    }
    m_downloadPage = updates::manifestDownloadPage(outcome.body).value_or(QUrl());
    setRemoteVersion(*version);
    setUpdateAvailable(updates::isOrderedAfter(*version, m_installedVersion));
    emit checkFinished(true);
}

QUrl AutoUpdateChecker::installLink() const { return updates::appInstallLink(m_manifestURLString); }

bool AutoUpdateChecker::install()
{
    const QUrl link = installLink();
    if (!link.isValid()) {
        qCInfo(lcUpdate).noquote() << "App install: no valid install link for" << m_manifestURLString;
        return false;
    }
    // Ending the app after a refused link would report an install that never started (a desktop
    // has no handler for it): the app runs on and the banner says so.
    if (!m_opener(link)) {
        qCInfo(lcUpdate).noquote() << "App install: the system did not open" << link.toString();
        const QString problem = m_downloadPage.isValid()
                                    ? QStringLiteral("The installer could not be opened on this computer. "
                                                     "Download the new version from its page instead.")
                                    : QStringLiteral("The installer could not be opened on this computer.");
        if (m_installProblem != problem) {
            m_installProblem = problem;
            emit installProblemChanged();
        }
        return false;
    }
    m_exit.arm(ExitDelaySeconds, [this] { m_terminator(0); });
    return true;
}

bool AutoUpdateChecker::openDownloadPage()
{
    if (!m_downloadPage.isValid())
        return false;
    if (m_opener(m_downloadPage))
        return true;
    qCInfo(lcUpdate).noquote() << "App download page: the system did not open" << m_downloadPage.toString();
    return false;
}

} // namespace qv
