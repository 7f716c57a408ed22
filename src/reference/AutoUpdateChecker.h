#pragma once

#include "DeviceIdiom.h"
#include "Scheduler.h"
#include "UpdateFetch.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QNetworkAccessManager;

namespace qv {

// Asks the update server whether a newer app version is offered: fetches the install manifest,
// reads the version it names and raises `updateAvailable` when that is newer than the installed
// one. A check that fails (no server, an answer that is not a manifest, whatever its status)
// changes nothing and leaves one line in the "update" log.
class AutoUpdateChecker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app entry owns the update checker.")

    Q_PROPERTY(bool updateAvailable READ updateAvailable WRITE setUpdateAvailable NOTIFY updateAvailableChanged)
    Q_PROPERTY(QString remoteVersion READ remoteVersion NOTIFY remoteVersionChanged)
    Q_PROPERTY(QString manifestURLString READ manifestURLString CONSTANT)

public:
    static constexpr const char *ManifestPath = "/appstore/QorAppPlist_mine.plist";
    static constexpr double ExitDelaySeconds = 0.5;

    // Hands a link to the desktop; false when the desktop refused it.
    using Opener = std::function<bool(const QUrl &)>;
    // Ends the app with an exit status.
    using Terminator = std::function<void(int)>;

    // `server` is scheme and host ("https://updates.example.org"); the manifest path follows it.
    AutoUpdateChecker(const QString &server, const QString &installedVersion, QNetworkAccessManager &network,
                      Scheduler &scheduler, QObject *parent = nullptr);

    bool updateAvailable() const { return m_updateAvailable; }
    void setUpdateAvailable(bool value);
    const QString &remoteVersion() const { return m_remoteVersion; }
    const QString &manifestURLString() const { return m_manifestURLString; }
    const QString &installedVersion() const { return m_installedVersion; }

    // The desktop's URL handler and QCoreApplication::exit unless replaced.
    void setOpener(Opener opener) { m_opener = std::move(opener); }
    void setTerminator(Terminator terminator) { m_terminator = std::move(terminator); }
    // Whether this system can open the install link at all: only a phone's or tablet's can (the
    // default follows the build's platform); a desktop never hands it over.
    bool opensInstallLink() const { return m_opensInstallLink; }
    void setOpensInstallLink(bool value) { m_opensInstallLink = value; }

    // One manifest check; the result arrives later (checkFinished).
    Q_INVOKABLE void check();
    bool checking() const { return m_fetch.running(); }
    // Connecting, or waiting for the server's answer (the log of a failed check says which).
    UpdateFetch::Stage fetchStage() const { return m_fetch.stage(); }

    // On a phone: hands the install link to the system and, once it took it, ends the app half a
    // second later; a refused link keeps the app running. On a desktop the link is never handed
    // over and the app never ends. Either way a link that cannot be opened is said at once
    // (installProblem). Returns whether the link was taken.
    Q_INVOKABLE bool install();
    QUrl installLink() const;
    // Why "Install" cannot work here and what to do instead; empty until "Install" found that out.
    QString installProblem() const;
    // Set once "Install" could not open the installer; it never can later in this run.
    bool installUnavailable() const { return m_installUnavailable; }
    // The manifest's download page (https), when it named one: offered instead of the installer.
    const QUrl &downloadPage() const { return m_downloadPage; }
    // Opens the download page in the browser; false when there is none or the system refused it.
    // From then on the page's address is shown for copying: a browser that was asked may still
    // fail to come up without telling.
    Q_INVOKABLE bool openDownloadPage();
    // The download page's address, once it was asked for; empty before.
    QString downloadAddress() const;

signals:
    void updateAvailableChanged();
    void remoteVersionChanged();
    // installProblem, downloadPage or downloadAddress changed.
    void installStateChanged();
    // After each check that ran to an end, whether it succeeded.
    void checkFinished(bool succeeded);

private:
    void setRemoteVersion(const QString &value);
    void apply(const UpdateFetch::Outcome &outcome);
    void markInstallUnavailable();

    bool m_updateAvailable = false;
    QString m_remoteVersion;
    bool m_installUnavailable = false;
    bool m_downloadPageAsked = false;
    bool m_downloadPageRefused = false;
    bool m_opensInstallLink = DeviceIdiom::isMobilePlatform();
    QUrl m_downloadPage;
    const QString m_manifestURLString;
    const QString m_installedVersion;
    UpdateFetch m_fetch;
    WorkItem m_exit;
    Opener m_opener;
    Terminator m_terminator;
};

} // namespace qv
