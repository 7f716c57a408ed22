#include "Preferences.h"

namespace qv {

Preferences::Preferences(QObject *parent)
    : QObject(parent), m_settings(std::make_unique<QSettings>(QStringLiteral("QorView"), QStringLiteral("QorView")))
{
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
    return ok ? v : defaultValue;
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

} // namespace qv
