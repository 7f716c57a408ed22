/*
 * Runs one firmware check in two steps. check trims the recorder's revision, skips placeholder
 * revisions and starts the fetch with a callback. apply then reads the outcome, parses the version
 * file and sets the banner flag and the download link. Both setters notify only on a real change.
 */
#include "FirmwareUpdateChecker.h"

#include "Logging.h"
#include "UpdateVersions.h"

#include <QUrl>

namespace qv {

// Both addresses are plain concatenations, so a server text that ends in a slash would put a
// double slash into each path.
FirmwareUpdateChecker::FirmwareUpdateChecker(const QString &server, QNetworkAccessManager &network,
                                             Scheduler &scheduler, QObject *parent)
    : QObject(parent),
      m_versionURLString(server + QLatin1String(VersionFilePath)),
      m_firmwareDownloadURL(server + QLatin1String(DefaultDownloadPath)),
      m_fetch(network, scheduler)
{
}

void FirmwareUpdateChecker::setUpdateAvailable(bool value)
{
    if (m_updateAvailable == value)
        return;
    m_updateAvailable = value;
    emit updateAvailableChanged();
}

void FirmwareUpdateChecker::setFirmwareDownloadURL(const QString &value)
{
    if (m_firmwareDownloadURL == value)
        return;
    m_firmwareDownloadURL = value;
    emit firmwareDownloadURLChanged();
}

bool FirmwareUpdateChecker::isPlaceholderRevision(const QString &trimmedRevision)
{
    return trimmedRevision.isEmpty() || trimmedRevision == QLatin1String("x") || trimmedRevision == QLatin1String("Zuzaduz");
}

void FirmwareUpdateChecker::check(const QString &deviceRevision)
{
    const QString revision = deviceRevision.trimmed();
    if (isPlaceholderRevision(revision))
        return;
    // StrictMode rejects a malformed version address instead of repairing it. The lambda captures
    // the trimmed revision by value, so the comparison uses this call's revision.
    m_fetch.start(QUrl(m_versionURLString, QUrl::StrictMode),
                  [this, revision](const UpdateFetch::Outcome &outcome) { apply(revision, outcome); });
}

void FirmwareUpdateChecker::apply(const QString &revision, const UpdateFetch::Outcome &outcome)
{
    // A failed fetch leaves updateAvailable and the download link as they were.
    if (!outcome.ok()) {
        qCInfo(lcUpdate).noquote() << "Firmware update check failed:" << outcome.failure;
        emit checkFinished(false);
        return;
    }
    const std::optional<updates::FirmwareVersionFile> file = updates::parseFirmwareVersionFile(outcome.body);
    // A missing or empty version counts as a failure too. The log line tells an answer that could
    // not be parsed apart from one that names no version.
    if (!file || file->version.isEmpty()) {
        qCInfo(lcUpdate).noquote() << "Firmware update check failed:"
                                   << (file ? "the answer names no firmware version" : "the answer is not UTF-8 text");
        emit checkFinished(false);
        return;
    }
    // The flag follows each successful check both ways: when isNewerFirmware is false, a banner
    // raised by an earlier check is cleared.
    setUpdateAvailable(updates::isNewerFirmware(file->version, revision));
    // An answer without a link keeps the previous link, which starts as the default download path.
    if (!file->link.isEmpty())
        setFirmwareDownloadURL(file->link);
    emit checkFinished(true);
}

} // namespace qv
