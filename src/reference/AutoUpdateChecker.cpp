/*
 * Fetches the install manifest and compares the version it names with the installed one,
 * publishing remoteVersion and updateAvailable. check starts an UpdateFetch whose outcome arrives
 * at apply; a failed fetch, or an answer without a version, only logs and reports
 * checkFinished(false). install hands the install link to the injected opener and, once it is
 * taken, arms a delayed exit through the terminator. A refusal sets a lasting unavailable state,
 * after which installProblem, openDownloadPage and downloadAddress offer the manifest's download
 * page instead.
 */
#include "AutoUpdateChecker.h"

#include "Logging.h"
#include "UpdateVersions.h"

#include <QCoreApplication>
#include <QDesktopServices>

namespace qv {

// The manifest URL is the server string with ManifestPath appended as it is; no slash is added or
// removed between them.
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
    // Strict parsing gives an invalid URL for a malformed server string rather than a guessed one.
    m_fetch.start(QUrl(m_manifestURLString, QUrl::StrictMode),
                  [this](const UpdateFetch::Outcome &outcome) { apply(outcome); });
}

void AutoUpdateChecker::apply(const UpdateFetch::Outcome &outcome)
{
    // On failure the previous remoteVersion, updateAvailable and download page all stay as they
    // were.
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
    // A manifest without a download page resets it to an empty QUrl, dropping any page from an
    // earlier check; the signal fires only when the page differs.
    const QUrl page = updates::manifestDownloadPage(outcome.body).value_or(QUrl());
    if (page != m_downloadPage) {
        m_downloadPage = page;
        emit installStateChanged();
    }
    setRemoteVersion(*version);
    // Only a version ordered after the installed one sets updateAvailable; an equal or older
    // version clears it.
    setUpdateAvailable(updates::isOrderedAfter(*version, m_installedVersion));
    emit checkFinished(true);
}

QUrl AutoUpdateChecker::installLink() const { return updates::appInstallLink(m_manifestURLString); }

bool AutoUpdateChecker::install()
{
    // The link names a phone's installer: a desktop would take it and fail later, out of sight,
    // and ending the app then would leave nothing installed and nothing said.
    if (!m_opensInstallLink) {
        qCInfo(lcUpdate).noquote() << "App install: this computer has no installer for the update manifest";
        markInstallUnavailable();
        return false;
    }
    const QUrl link = installLink();
    // An invalid link returns false without marking install unavailable, so installProblem stays
    // empty in this case.
    if (!link.isValid()) {
        qCInfo(lcUpdate).noquote() << "App install: no valid install link for" << m_manifestURLString;
        return false;
    }
    // Ending the app after a refused link would report an install that never started.
    if (!m_opener(link)) {
        qCInfo(lcUpdate).noquote() << "App install: the system did not open" << link.toString();
        markInstallUnavailable();
        return false;
    }
    // The app ends ExitDelaySeconds (0.5 s) later through m_exit, with exit status 0.
    m_exit.arm(ExitDelaySeconds, [this] { m_terminator(0); });
    return true;
}

void AutoUpdateChecker::markInstallUnavailable()
{
    // Never cleared once set, so installStateChanged fires for this at most once per run.
    if (m_installUnavailable)
        return;
    m_installUnavailable = true;
    emit installStateChanged();
}

QString AutoUpdateChecker::installProblem() const
{
    if (!m_installUnavailable)
        return {};
    // The first sentence says why: a link this device refused, or a computer that never hands the
    // link over.
    QString text = m_opensInstallLink ? QStringLiteral("The installer could not be opened.")
                                      : QStringLiteral("The installer cannot be opened on this computer.");
    if (!m_downloadPage.isValid())
        return text;
    // The suffix follows the page request: not yet asked, asked and refused, or asked and reported
    // opened, which does not prove a browser came up.
    if (!m_downloadPageAsked)
        text += QStringLiteral(" Download the new version from its page instead.");
    else if (m_downloadPageRefused)
        text += QStringLiteral(" No browser opened the download page. Copy its address:");
    else
        text += QStringLiteral(" If no browser opened the download page, copy its address:");
    return text;
}

bool AutoUpdateChecker::openDownloadPage()
{
    if (!m_downloadPage.isValid())
        return false;
    const bool opened = m_opener(m_downloadPage);
    if (!opened)
        qCInfo(lcUpdate).noquote() << "App download page: the system did not open" << m_downloadPage.toString();
    // Updates only on the first request or when the outcome flips. Refused and then opened: the
    // flag is true and opened is true, so it updates. Opened twice: false and true, so nothing is
    // emitted.
    if (!m_downloadPageAsked || m_downloadPageRefused == opened) {
        m_downloadPageAsked = true;
        m_downloadPageRefused = !opened;
        emit installStateChanged();
    }
    return opened;
}

QString AutoUpdateChecker::downloadAddress() const
{
    // FullyEncoded gives a copyable address with special characters percent-encoded; it stays
    // empty until the page was requested.
    return m_downloadPageAsked && m_downloadPage.isValid() ? m_downloadPage.toString(QUrl::FullyEncoded) : QString();
}

} // namespace qv
