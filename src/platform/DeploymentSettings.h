#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QUrl>

#include <functional>

namespace qv {

// Settings of a deployment, not of the user: the update server, the default manual address, the
// leader password (as a salted hash only) and the support contacts. Read once at start-up from the
// shipped defaults (deployment-defaults.ini, compiled in as a resource) and then from the
// deployment file, whose values win. Nothing here is ever written by the app.
class DeploymentSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app loads its deployment settings")
    Q_PROPERTY(QString updateServer READ updateServer CONSTANT)
    Q_PROPERTY(QString manualAddress READ manualAddress CONSTANT)
    Q_PROPERTY(QString supportPhone READ supportPhone CONSTANT)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
    Q_PROPERTY(bool hasLeaderPassword READ hasLeaderPassword CONSTANT)
public:
    // The environment variable that names another deployment file.
    static constexpr const char *FileVariable = "QORVIEW_DEPLOYMENT_FILE";
    static constexpr const char *DefaultsResource = ":/QorView/platform/deployment-defaults.ini";
    static constexpr qint64 MaxFileBytes = 64 * 1024;

    // Key names in the INI file.
    static constexpr const char *UpdateServerKey = "updateServer";
    static constexpr const char *ManualAddressKey = "manualAddress";
    static constexpr const char *LeaderPasswordHashKey = "leaderPasswordHash";
    static constexpr const char *SupportPhoneKey = "supportPhone";
    static constexpr const char *SupportEmailKey = "supportEmail";

    // Holds the shipped defaults until load() is called.
    explicit DeploymentSettings(QObject *parent = nullptr);

    // QORVIEW_DEPLOYMENT_FILE when set, else <config dir>/QorView/deployment.ini.
    static QString filePath();

    // Reads the shipped defaults, then `path` (filePath() when empty) on top of them. A missing
    // file is no error: the defaults stand. A file that cannot be read, or that is larger than
    // MaxFileBytes (it holds a handful of keys), is named in the log and the defaults stand.
    void load(const QString &path = {});
    // Path of the file that load() read (empty when it was missing).
    QString loadedFile() const { return m_loadedFile; }

    // "https://host[:port]" without a trailing slash.
    QString updateServer() const { return m_updateServer; }
    // updateServer() followed by an absolute path ("/firmware/latest_firmware").
    QUrl updateUrl(const QString &path) const;
    QString manualAddress() const { return m_manualAddress; }
    QString supportPhone() const { return m_supportPhone; }
    QString supportEmail() const { return m_supportEmail; }

    // A leader password is configured in a form that can be checked.
    bool hasLeaderPassword() const { return verifyPasswordFormat(m_leaderPasswordHash); }
    // True only when a leader password is configured and `password` is it, exactly (letter case
    // and blanks count; canonically equivalent Unicode texts are equal).
    Q_INVOKABLE bool verifyLeaderPassword(const QString &password) const;
    // The same check, made to run later on another thread: it holds its own copies of the stored
    // form and of `password`. Hashing takes most of a second by design, too long for the main
    // thread (BackgroundQueue).
    std::function<bool()> leaderPasswordCheck(const QString &password) const;

    // The stored form "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>" of `password`,
    // with a fresh random salt.
    static constexpr int DefaultIterations = 310000;
    static QString hashPassword(const QString &password, int iterations = DefaultIterations);
    // Checks `password` against a stored form; false for a malformed one.
    static bool verifyPassword(const QString &stored, const QString &password);
    // Whether a stored form can be read at all.
    static bool verifyPasswordFormat(const QString &stored);

private:
    // False when the file could not be read as settings (nothing of it is applied).
    bool applyFile(const QString &path, bool shipped);

    QString m_updateServer;
    QString m_manualAddress;
    QString m_leaderPasswordHash;
    QString m_supportPhone;
    QString m_supportEmail;
    QString m_loadedFile;
};

} // namespace qv
