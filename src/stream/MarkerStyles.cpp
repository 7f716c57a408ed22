/*
 * Resolves marker names to drawing styles through one process-wide table behind a mutex. The table
 * is filled from the built-in markers on first lookup while empty and replaced whole by
 * replaceMarkerStyles. Lookups copy the shared pointer under the lock and search outside it, so a
 * replacement never disturbs a running lookup. Colours convert between stored hex text and QColor
 * so that a colour read in writes back the same digits.
 */
#include "MarkerStyles.h"

#include <QTextBoundaryFinder>

#include <mutex>
#include <utility>

namespace qv {

namespace {

int userPerceivedLength(const QString &text)
{
    // Counts grapheme boundaries after the start, so "abc" gives 3 while a letter with a combining
    // accent counts once.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

using SharedTable = std::shared_ptr<const MarkerStyleTable>;

struct StyleCache
{
    std::mutex mutex;
    SharedTable table; // null or empty: not filled yet
};

StyleCache &cache()
{
    static StyleCache c;
    return c;
}

SharedTable builtInShared()
{
    return std::make_shared<const MarkerStyleTable>(builtInMarkerStyleTable());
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

std::optional<QColor> colorFromHex(const QString &text)
{
    QString s = text.trimmed();
    if (s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    if (userPerceivedLength(s) != 6)
        return std::nullopt;
    qsizetype i = 0;
    // The prefix counts towards the six characters, so at most four digits follow it.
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
        // Reading stops at the first non-digit, so "12zzzz" yields 0x12: red 0, green 0, blue 18.
        value = value * 16 + digit;
    }
    // Exact 8-bit components: each byte is stored as byte * 257 in QColor's 16 bits.
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

std::optional<QString> hexString(const QColor &color)
{
    if (!color.isValid())
        return std::nullopt;
    const QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return std::nullopt;
    const QRgba64 c = rgb.rgba64();
    // Truncate from the 16-bit components in integers: no float rounding can turn 74 into 73.
    auto byte = [](quint16 v) { return (unsigned(v) * 255u) / 65535u; };
    return QStringLiteral("#%1%2%3")
        .arg(byte(c.red()), 2, 16, QLatin1Char('0'))
        .arg(byte(c.green()), 2, 16, QLatin1Char('0'))
        .arg(byte(c.blue()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QColor markerGrey() { return QColor(0x80, 0x80, 0x80); }

MarkerStyle markerStyleOf(const QString &emoji, const QString &colorHex, bool isPhase)
{
    MarkerStyle style;
    if (!emoji.isEmpty())
        style.emoji = emoji;
    // An unreadable colour text, including an empty one, gives grey rather than no colour.
    style.color = colorFromHex(colorHex).value_or(markerGrey());
    style.isPhase = isPhase;
    return style;
}

QString normalizedMarkerName(const QString &name)
{
    QString key = name.trimmed();
    key.remove(QChar(0));
    return key.toLower();
}

const MarkerStyle &defaultMarkerStyle()
{
    static const MarkerStyle style{std::nullopt, markerGrey(), false};
    return style;
}

MarkerStyleTable builtInMarkerStyleTable()
{
    MarkerStyleTable table;
    for (const BuiltInMarker &m : builtInMarkers())
        table.insert(normalizedMarkerName(m.name), markerStyleOf(m.emoji, m.colorHex, m.isPhase));
    return table;
}

void loadBuiltInMarkerStyles()
{
    replaceMarkerStyles(builtInMarkerStyleTable());
}

void replaceMarkerStyles(MarkerStyleTable table)
{
    // The new table is built before the lock, so the critical section is only a pointer swap.
    SharedTable next = std::make_shared<const MarkerStyleTable>(std::move(table));
    SharedTable previous;
    {
        std::lock_guard lock(cache().mutex);
        previous = std::exchange(cache().table, std::move(next));
    }
    // The old table is freed outside the lock (or by the last reader still holding it).
}

MarkerStyle markerStyle(const QString &name)
{
    const QString key = normalizedMarkerName(name);
    SharedTable table;
    {
        std::lock_guard lock(cache().mutex);
        // An empty table counts as unfilled, so replacing the styles with an empty table brings
        // the built-ins back on the next lookup.
        if (!cache().table || cache().table->isEmpty())
            cache().table = builtInShared();
        table = cache().table;
    }
    const auto it = table->constFind(key);
    // The style is returned by value, so the caller keeps it after the table it came from is
    // released.
    return it == table->cend() ? defaultMarkerStyle() : *it;
}

} // namespace qv
