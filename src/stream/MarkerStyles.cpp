#include "MarkerStyles.h"

#include <QHash>

#include <mutex>

namespace qv {

namespace {

// Reads a stored colour text ("#4A90D9"); none unless six characters remain after one "#".
// Like a text scanner, the hexadecimal digits are read up to the first one that is not.
std::optional<QColor> colorFromHexText(const QString &text)
{
    QString s = text.trimmed();
    if (s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    if (s.size() != 6)
        return std::nullopt;
    int i = 0;
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        i = 2;
    unsigned value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        unsigned digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        value = value * 16 + digit;
    }
    return QColor::fromRgbF(float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f,
                            float(value & 0xFF) / 255.0f, 1.0f);
}

QColor grey() { return QColor(0x80, 0x80, 0x80); }

MarkerStyle styleOf(const BuiltInMarker &m)
{
    MarkerStyle style;
    if (!m.emoji.isEmpty())
        style.emoji = m.emoji;
    style.color = colorFromHexText(m.colorHex).value_or(grey());
    style.isPhase = m.isPhase;
    return style;
}

struct StyleCache
{
    std::mutex mutex;
    QHash<QString, MarkerStyle> styles;
};

StyleCache &cache()
{
    static StyleCache c;
    return c;
}

QHash<QString, MarkerStyle> builtInTable()
{
    QHash<QString, MarkerStyle> table;
    for (const BuiltInMarker &m : builtInMarkers())
        table.insert(normalizedMarkerName(m.name), styleOf(m));
    return table;
}

} // namespace

const QList<BuiltInMarker> &builtInMarkers()
{
    static const QList<BuiltInMarker> markers{
        {QStringLiteral("sitting"), QStringLiteral("figure.seated.side"), QStringLiteral("#4A90D9"), true, true},
        {QStringLiteral("jump"), QStringLiteral("figure.jumprope"), QStringLiteral("#27AE60"), false, true},
    };
    return markers;
}

QString normalizedMarkerName(const QString &name)
{
    QString key = name.trimmed();
    key.remove(QChar(0));
    return key.toLower();
}

const MarkerStyle &defaultMarkerStyle()
{
    static const MarkerStyle style{std::nullopt, grey(), false};
    return style;
}

void loadBuiltInMarkerStyles()
{
    QHash<QString, MarkerStyle> table = builtInTable();
    std::lock_guard lock(cache().mutex);
    cache().styles = std::move(table);
}

MarkerStyle markerStyle(const QString &name)
{
    const QString key = normalizedMarkerName(name);
    std::lock_guard lock(cache().mutex);
    if (cache().styles.isEmpty())
        cache().styles = builtInTable();
    const auto it = cache().styles.constFind(key);
    return it == cache().styles.cend() ? defaultMarkerStyle() : *it;
}

} // namespace qv
