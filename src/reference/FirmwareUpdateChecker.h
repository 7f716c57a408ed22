#pragma once

#include "UpdateFetch.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;

namespace qv {

class Scheduler;

// Asks the update server whether newer firmware than the connected recorder's is out: fetches the
// version file, compares its version with the recorder's revision and takes its download link.
// Only the newest check counts: a new one drops the answer of the one before, so a slow reply
// about a previous recorder cannot raise or clear the banner. A failed check changes nothing and
// leaves one line in the "update" log.
class FirmwareUpdateChecker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app entry owns the firmware checker.")

    Q_PROPERTY(bool updateAvailable READ updateAvailable WRITE setUpdateAvailable NOTIFY updateAvailableChanged)
    Q_PROPERTY(QString versionURLString READ versionURLString CONSTANT)
    // As the server sent it; open it only through WebLink, which refuses anything but a web address.
    Q_PROPERTY(QString firmwareDownloadURL READ firmwareDownloadURL NOTIFY firmwareDownloadURLChanged)

public:
    static constexpr const char *VersionFilePath = "/firmware/latest_firmware";
    static constexpr const char *DefaultDownloadPath = "/firmware/v1.10/qor7_esp32.bin";

    // `server` is scheme and host; the fixed paths follow it.
    FirmwareUpdateChecker(const QString &server, QNetworkAccessManager &network, Scheduler &scheduler,
                          QObject *parent = nullptr);

    bool updateAvailable() const { return m_updateAvailable; }
    void setUpdateAvailable(bool value);
    const QString &versionURLString() const { return m_versionURLString; }
    const QString &firmwareDownloadURL() const { return m_firmwareDownloadURL; }

    // Starts a check for this revision, unless it is empty or one of the service's placeholders
    // ("x", "Zuzaduz") once trimmed. Returns at once; the result arrives later (checkFinished).
    Q_INVOKABLE void check(const QString &deviceRevision);
    bool checking() const { return m_fetch.running(); }
    // Connecting, or waiting for the server's answer (the log of a failed check says which).
    UpdateFetch::Stage fetchStage() const { return m_fetch.stage(); }
    // The revision texts that stand for "no recorder has reported one".
    static bool isPlaceholderRevision(const QString &trimmedRevision);

signals:
    void updateAvailableChanged();
    void firmwareDownloadURLChanged();
    void checkFinished(bool succeeded);

private:
    void setFirmwareDownloadURL(const QString &value);
    void apply(const QString &revision, const UpdateFetch::Outcome &outcome);

    bool m_updateAvailable = false;
    const QString m_versionURLString;
    QString m_firmwareDownloadURL;
    UpdateFetch m_fetch;
};

} // namespace qv
