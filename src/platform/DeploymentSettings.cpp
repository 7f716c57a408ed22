/*
 * Reads deployment settings from an INI file layered over shipped defaults and hashes and verifies
 * the leader password with PBKDF2-SHA256. load clears everything and applies the defaults, then
 * applies the deployment file (the given path, else the environment variable, else the config
 * location) if it exists and is small enough. Each key present in a file overrides the value so
 * far, and a rejected value keeps the earlier one with a warning. The password is stored as
 * "pbkdf2-sha256$iterations$salt$hash" with base64 parts; verification derives a key of the stored
 * hash's length and compares every byte.
 */
#include "DeploymentSettings.h"

#include "Logging.h"
#include "Preferences.h"

#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace qv {

namespace {

// Bounds the work a stored form can demand: a larger count fails parsing, so verification fails
// instead of running for a long time.
constexpr int MaxIterations = 10'000'000; // a stored form asking for more is treated as malformed
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
const QLatin1String Scheme("pbkdf2-sha256");

QString settingText(const QSettings &ini, const char *key)
{
    const QVariant v = ini.value(QLatin1String(key));
    // An unquoted value with commas comes back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(',')).trimmed();
    return v.toString().trimmed();
}

// "https://host[:port]" from a server setting, or nothing when it is not a plain https origin.
std::optional<QString> httpsOrigin(const QString &text)
{
    // StrictMode makes malformed text invalid instead of repaired.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    if (!url.path().isEmpty() && url.path() != QLatin1String("/"))
        return std::nullopt;
    QString origin = QStringLiteral("https://") + url.host(QUrl::FullyEncoded);
    if (url.port() != -1)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

bool isHttpsPage(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    // Unlike an origin, a page may have a path, query and fragment; only user info is refused.
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && url.userInfo().isEmpty();
}

// A rejected address as it may be logged: without any user name or password in it.
QString forLog(const QString &text)
{
    const QUrl url(text);
    return url.isValid() ? url.toDisplayString(QUrl::RemoveUserInfo) : text;
}

std::optional<QByteArray> fromBase64(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // AbortOnBase64DecodingErrors makes a stray character fail instead of being skipped; empty
    // text or empty output counts as absent.
    auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r || r.decoded.isEmpty())
        return std::nullopt;
    return r.decoded;
}

QByteArray derive(const QString &password, const QByteArray &salt, int iterations, int length)
{
    // Canonically equivalent texts must give the same key.
    const QByteArray utf8 = password.normalized(QString::NormalizationForm_C).toUtf8();
    // The caller picks the key length: 32 bytes for a new hash, the stored hash's length when
    // verifying.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, utf8, salt, iterations, quint64(length));
}

// Ors together the differences of every byte instead of stopping at the first mismatch, so for
// equal lengths the time does not depend on where they differ.
bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// A key of the top level that a file gives more than once, with the lines that give it.
struct RepeatedKey
{
    QString key;
    QList<int> lines;
};

// The INI reader keeps the last of a repeated key without a word, also across several [General]
// groups (any letter case, like the keys before the first group): a deployer who added a line
// below an old one would not know which counts.
QList<RepeatedKey> repeatedKeys(const QString &path)
{
    // An unreadable file yields no repeat warnings; QSettings reports its own status separately.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    QList<RepeatedKey> keys;
    bool topLevel = true;
    int number = 0;
    // Numbers count from 1 and include blank and comment lines, so they match the file's own line
    // numbers; a '\r' left by the split is removed by trimmed().
    for (const QStringView raw : QStringView(text).split(QLatin1Char('\n'))) {
        ++number;
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A missing ']' takes the rest of the line as the name; e.g. "[ general ]" counts as
            // top level.
            const QStringView section = line.sliced(1, (close < 0 ? line.size() : close) - 1).trimmed();
            topLevel = section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals <= 0 skips lines without '=' and lines starting with '=', which have no key.
        if (!topLevel || equals <= 0)
            continue;
        const QString key = line.first(equals).trimmed().toString();
        // Keys compare as exact text, so "key" and "Key" are separate entries.
        auto it = std::find_if(keys.begin(), keys.end(), [&](const RepeatedKey &k) { return k.key == key; });
        if (it == keys.end())
            keys.append({key, {number}});
        else
            it->lines.append(number);
    }
    keys.removeIf([](const RepeatedKey &k) { return k.lines.size() < 2; });
    return keys;
}

} // namespace

DeploymentSettings::DeploymentSettings(QObject *parent) : QObject(parent)
{
    // The constructor applies only the shipped defaults; the deployment file is read by load().
    applyFile(QString::fromLatin1(DefaultsResource), true);
}

QString DeploymentSettings::filePath()
{
    // A non-empty environment variable takes precedence over the standard config location.
    const QString fromEnv = qEnvironmentVariable(FileVariable);
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/QorView/deployment.ini");
}

void DeploymentSettings::load(const QString &path)
{
    // Clearing before reapplying the defaults keeps a key removed from the file from lingering
    // after an earlier load.
    m_updateServer.clear();
    m_manualAddress.clear();
    m_leaderPasswordHash.clear();
    m_supportPhone.clear();
    m_supportEmail.clear();
    m_loadedFile.clear();
    applyFile(QString::fromLatin1(DefaultsResource), true);

    // An empty path means the default location.
    const QString file = path.isEmpty() ? filePath() : path;
    const QFileInfo info(file);
    if (!info.exists()) {
        qCInfo(lcPlatform, "Deployment settings: no file at %s; using the shipped defaults", qUtf8Printable(file));
    } else if (info.size() > MaxFileBytes) {
        // A deployment file holds a handful of keys: one this large is not one, and reading it
        // whole would cost memory far beyond its worth.
        qCWarning(lcPlatform, "Deployment settings: %s is %lld bytes, more than a deployment file may have (%lld); "
                              "using the shipped defaults",
                  qUtf8Printable(file), static_cast<long long>(info.size()), static_cast<long long>(MaxFileBytes));
    } else if (applyFile(file, false)) {
        // Stays empty when the file is missing, too large or unreadable, so it names only a file
        // that was applied.
        m_loadedFile = file;
        qCInfo(lcPlatform, "Deployment settings read from %s", qUtf8Printable(file));
    }
    if (!hasLeaderPassword())
        qCInfo(lcPlatform, "Deployment settings: no leader password configured; leader sign-in is off");
}

bool DeploymentSettings::applyFile(const QString &path, bool shipped)
{
    QSettings ini(path, QSettings::IniFormat);
    // An unreadable file is not applied at all, leaving the values it would have overridden.
    const QString why = settingsFileProblem(path, ini.status());
    if (!why.isEmpty()) {
        qCWarning(lcPlatform, "Deployment settings: cannot read %s (%s); using the shipped defaults", qUtf8Printable(path),
                  qUtf8Printable(why));
        return false;
    }
    const char *origin = shipped ? "shipped defaults" : "deployment file";
    // Repeats are only reported; the value used is the one QSettings returns.
    for (const RepeatedKey &repeated : repeatedKeys(path)) {
        QStringList lines;
        for (int line : repeated.lines)
            lines.append(QString::number(line));
        qCWarning(lcPlatform, "Deployment setting %s is given %lld times in the %s (lines %s): only the last one counts",
                  qUtf8Printable(repeated.key), static_cast<long long>(repeated.lines.size()), origin,
                  qUtf8Printable(lines.join(QStringLiteral(", "))));
    }

    // A key is applied only when present, so an absent key keeps the value from the defaults.
    if (ini.contains(QLatin1String(UpdateServerKey))) {
        const QString text = settingText(ini, UpdateServerKey);
        if (const auto server = httpsOrigin(text))
            m_updateServer = *server;
        else
            qCWarning(lcPlatform, "Deployment setting %s=\"%s\" in the %s rejected: it must be https://host[:port]; keeping %s",
                      UpdateServerKey, qUtf8Printable(forLog(text)), origin, qUtf8Printable(m_updateServer));
    }
    if (ini.contains(QLatin1String(ManualAddressKey))) {
        const QString text = settingText(ini, ManualAddressKey);
        if (isHttpsPage(text))
            m_manualAddress = text;
        else
            qCWarning(lcPlatform, "Deployment setting %s=\"%s\" in the %s rejected: it must be an https address; keeping %s",
                      ManualAddressKey, qUtf8Printable(forLog(text)), origin, qUtf8Printable(m_manualAddress));
    }
    if (ini.contains(QLatin1String(SupportPhoneKey)))
        m_supportPhone = settingText(ini, SupportPhoneKey);
    if (ini.contains(QLatin1String(SupportEmailKey)))
        m_supportEmail = settingText(ini, SupportEmailKey);
    // A clear-text leaderPassword is never read, only warned about.
    if (ini.contains(QStringLiteral("leaderPassword")))
        qCWarning(lcPlatform, "Deployment setting leaderPassword in the %s ignored: a password is never kept in clear text; "
                              "put the line printed by `qorview --hash-leader-password` there instead", origin);
    if (ini.contains(QLatin1String(LeaderPasswordHashKey))) {
        // The stored form is kept even when it is malformed: verification then fails, which is
        // safer than falling back to anything. Say so, so that the deployer can mend it.
        m_leaderPasswordHash = settingText(ini, LeaderPasswordHashKey);
        // An empty value draws no warning.
        if (!m_leaderPasswordHash.isEmpty() && !verifyPasswordFormat(m_leaderPasswordHash))
            qCWarning(lcPlatform, "Deployment setting %s in the %s is not of the form pbkdf2-sha256$<iterations>$<salt>$<hash>; leader sign-in will fail",
                      LeaderPasswordHashKey, origin);
    }
    return true;
}

QUrl DeploymentSettings::updateUrl(const QString &path) const
{
    return QUrl(m_updateServer + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path));
}

bool DeploymentSettings::verifyLeaderPassword(const QString &password) const { return leaderPasswordCheck(password)(); }

std::function<bool()> DeploymentSettings::leaderPasswordCheck(const QString &password) const
{
    // With no stored password or an empty password, the check is a constant false and derives
    // nothing.
    if (!hasLeaderPassword() || password.isEmpty())
        return [] { return false; };
    // The closure holds copies of the stored form and the password and does not refer back to this
    // object.
    return [stored = m_leaderPasswordHash, password] { return verifyPassword(stored, password); };
}

namespace {

struct StoredHash
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<StoredHash> parseStored(const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Requires exactly four '$'-separated parts with the scheme first.
    if (parts.size() != 4 || parts[0] != Scheme)
        return std::nullopt;
    StoredHash s;
    bool ok = false;
    s.iterations = parts[1].toInt(&ok);
    // toInt fails on non-digits and on overflow, and the count must lie between 1 and 10,000,000.
    if (!ok || s.iterations < 1 || s.iterations > MaxIterations)
        return std::nullopt;
    const auto salt = fromBase64(parts[2]);
    const auto hash = fromBase64(parts[3]);
    // The hash must decode to 16 to 64 bytes; the key derived for comparison uses that same
    // length.
    if (!salt || !hash || hash->size() < 16 || hash->size() > 64)
        return std::nullopt;
    s.salt = *salt;
    s.hash = *hash;
    return s;
}

} // namespace

bool DeploymentSettings::verifyPasswordFormat(const QString &stored) { return parseStored(stored).has_value(); }

QString DeploymentSettings::hashPassword(const QString &password, int iterations)
{
    // Sixteen bytes from the system generator, filled as four 32-bit words.
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), SaltBytes / int(sizeof(quint32)));
    const QByteArray hash = derive(password, salt, iterations, HashBytes);
    // Base64 without trailing '=' padding, which fromBase64 still decodes.
    const auto b64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;
    return QStringLiteral("%1$%2$%3$%4")
        .arg(Scheme, QString::number(iterations), QString::fromLatin1(salt.toBase64(b64)), QString::fromLatin1(hash.toBase64(b64)));
}

bool DeploymentSettings::verifyPassword(const QString &stored, const QString &password)
{
    const auto s = parseStored(stored);
    if (!s)
        return false;
    // The key is derived at the stored length, so a stored hash of any length in the accepted
    // range can verify.
    return constantTimeEqual(derive(password, s->salt, s->iterations, int(s->hash.size())), s->hash);
}

} // namespace qv
