#include "Preferences.h"

#include "Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

#include <cmath>

namespace qv {

namespace {

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// A stored value as the log shows it: short, on one line.
QString shown(const QString &text)
{
    QString out = text.left(80);
    for (QChar &c : out) {
        if (c.category() == QChar::Other_Control)
            c = QChar(0xFFFD);
    }
    return text.size() > 80 ? out + QStringLiteral("...") : out;
}

// Copies the file to "<file><suffix>" (or "<suffix>.2" ... when an older copy is there).
// Returns the copy's path, empty when no copy could be made.
QString keepCopy(const QString &path, const QString &suffix)
{
    const QString base = path + suffix;
    for (int n = 1; n < 100; ++n) {
        const QString candidate = n == 1 ? base : base + QLatin1Char('.') + QString::number(n);
        if (QFileInfo::exists(candidate))
            continue;
        return QFile::copy(path, candidate) ? candidate : QString();
    }
    return {};
}

bool acceptedNumber(double v) { return std::isfinite(v) && std::abs(v) <= Preferences::MaxStoredMagnitude; }

template<typename T>
QString defaultText(const PreferenceKey<T> &key)
{
    if constexpr (std::is_same_v<T, bool>)
        return boolText(key.defaultValue);
    else if constexpr (std::is_same_v<T, const char *>)
        return QString::fromLatin1(key.defaultValue);
    else
        return QString::number(key.defaultValue);
}

} // namespace

QString settingsFileProblem(const QString &path, QSettings::Status status)
{
    if (status == QSettings::FormatError)
        return QStringLiteral("a format error");
    QFile file(path);
    if (status == QSettings::AccessError || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be opened");
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0'))
        return QStringLiteral("it holds binary data");
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QStringLiteral("it is not UTF-8 text");
    return {};
}

Preferences::Preferences(QObject *parent)
    : QObject(parent), m_settings(std::make_unique<QSettings>(QStringLiteral("QorView"), QStringLiteral("QorView")))
{
    checkStore();
}

Preferences::Preferences(const QString &iniPath, QObject *parent)
    : QObject(parent), m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

Preferences::~Preferences() = default;

bool Preferences::contains(const QString &key) const { return m_settings->contains(key); }

QVariant Preferences::value(const QString &key, const QVariant &defaultValue) const
{
    return m_settings->value(key, defaultValue);
}

void Preferences::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    emit changed(key);
}

void Preferences::remove(const QString &key)
{
    m_settings->remove(key);
    emit changed(key);
}

bool Preferences::boolValue(const QString &key, bool defaultValue) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return defaultValue;
    // INI files hand back text; accept the usual spellings.
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("1"))
        return true;
    if (s == QLatin1String("false") || s == QLatin1String("0"))
        return false;
    return defaultValue;
}

int Preferences::intValue(const QString &key, int defaultValue) const
{
    bool ok = false;
    const int v = m_settings->value(key).toString().trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

double Preferences::doubleValue(const QString &key, double defaultValue) const
{
    bool ok = false;
    const double v = m_settings->value(key).toString().trimmed().toDouble(&ok);
    return ok && acceptedNumber(v) ? v : defaultValue;
}

QString Preferences::stringValue(const QString &key, const QString &defaultValue) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return defaultValue;
    // An INI value with a bare comma comes back as a list, whose toString() is empty.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

QStringList Preferences::stringList(const QString &key, const QStringList &defaultValue) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return defaultValue;
    // QSettings may hand back a list for an INI value with commas; join it again first.
    const QString joined = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    QStringList out;
    for (const QString &part : joined.split(QLatin1Char(','))) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

void Preferences::setStringList(const QString &key, const QStringList &values)
{
    setValue(key, values.join(QLatin1Char(',')));
}

void Preferences::sync() { m_settings->sync(); }

QString Preferences::fileName() const { return m_settings->fileName(); }

QString Preferences::read(const PreferenceKey<const char *> &key) const
{
    const QString text = stringValue(key.key(), QString::fromLatin1(key.defaultValue));
    return refusal(key).isEmpty() ? text : QString::fromLatin1(key.defaultValue);
}

template<typename T>
QString Preferences::refusal(const PreferenceKey<T> &key) const
{
    if (!m_settings->contains(key.key()))
        return {};
    const QString text = stringValue(key.key(), QString());
    if constexpr (std::is_same_v<T, bool>) {
        const QString s = text.trimmed().toLower();
        if (s != QLatin1String("true") && s != QLatin1String("false") && s != QLatin1String("1") && s != QLatin1String("0"))
            return QStringLiteral("not true or false");
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok)
            return QStringLiteral("not a number");
        bool whole = true;
        if constexpr (std::is_same_v<T, int>)
            text.trimmed().toInt(&whole);
        if (!acceptedNumber(v) || !whole)
            return QStringLiteral("out of range");
    } else {
        if (key.choices) {
            const QStringList choices = QString::fromLatin1(key.choices).split(QLatin1Char('|'));
            if (!choices.contains(text.trimmed(), Qt::CaseInsensitive)) {
                QStringList named;
                for (const QString &c : choices)
                    named << (c.isEmpty() ? QStringLiteral("empty") : c);
                return QStringLiteral("not one of ") + named.join(QStringLiteral(", "));
            }
        }
        if (key.httpsLink && !text.isEmpty()) {
            const QUrl url(text, QUrl::StrictMode);
            if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
                return QStringLiteral("not an https address");
        }
    }
    return {};
}

QStringList Preferences::checkStore()
{
    QStringList lines;
    auto log = [&lines](const QString &line) {
        qCWarning(lcPlatform).noquote() << line;
        lines << line;
    };
    const QString file = m_settings->fileName();
    if (QFileInfo::exists(file)) {
        const QString why = settingsFileProblem(file, m_settings->status());
        if (!why.isEmpty()) {
            const QString copy = keepCopy(file, QStringLiteral(".unreadable"));
            if (copy.isEmpty()) {
                log(QStringLiteral("Preferences: cannot read %1 (%2), nor keep a copy of it; reading what it gives").arg(file, why));
            } else {
                m_settings->clear();
                log(QStringLiteral("Preferences: cannot read %1 (%2); kept it as %3 and started on the defaults").arg(file, why, copy));
            }
            return lines;
        }
        QString copy;
        for (const QString &key : m_settings->allKeys()) {
            if (m_settings->value(key).isValid())
                continue;
            // A rewrite would store it as "@Invalid()": keep the file as it was first.
            if (copy.isEmpty())
                copy = keepCopy(file, QStringLiteral(".unreadable"));
            if (copy.isEmpty()) {
                log(QStringLiteral("Preferences: stored %1 holds a value of a type this app does not know; the default stands").arg(key));
                continue;
            }
            m_settings->remove(key);
            log(QStringLiteral("Preferences: stored %1 holds a value of a type this app does not know; the default stands "
                               "(the file was kept as %2)").arg(key, copy));
        }
    }
    // The app may write the store as it starts, and a write rewrites the whole file: a file with
    // a refused value is kept as it was, once, before that.
    QString refusedCopy;
    auto logRefusal = [&](const QString &name, const QString &why, const QString &defaultValue) {
        if (refusedCopy.isEmpty() && QFileInfo::exists(file))
            refusedCopy = keepCopy(file, QStringLiteral(".refused"));
        QString line = QStringLiteral("Preferences: stored %1=\"%2\" refused (%3); keeping the default \"%4\"")
                           .arg(name, shown(stringValue(name, QString())), why, defaultValue);
        if (!refusedCopy.isEmpty())
            line += QStringLiteral("; the file is kept as ") + refusedCopy;
        log(line);
    };
    prefkeys::forEachKey([&](const auto &key) {
        const QString why = refusal(key);
        if (!why.isEmpty())
            logRefusal(key.key(), why, defaultText(key));
    });
    // The families of numbers: each member as a declared key of its own.
    for (const QString &name : m_settings->allKeys()) {
        if (!prefkeys::sidebarReopenPosition.is(name))
            continue;
        const QByteArray latin = name.toLatin1();
        const PreferenceKey<double> named{latin.constData(), prefkeys::sidebarReopenPosition.defaultValue};
        const QString why = refusal(named);
        if (!why.isEmpty())
            logRefusal(name, why, defaultText(named));
    }
    return lines;
}

} // namespace qv
