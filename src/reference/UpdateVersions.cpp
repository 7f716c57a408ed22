/*
 * Reads the version data that update checks download and orders version texts. XML property lists
 * become a small PlistValue tree that refuses any element outside the plist grammar, and the
 * manifest readers walk items[0].metadata of that tree. The firmware version file is decoded as
 * strict UTF-8, split into lines and searched for labelled lines. compareVersionText orders texts
 * by digit runs and characters; isNewerFirmware applies it to the first number pair of each text.
 */
#include "UpdateVersions.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>

#include <vector>

namespace qv::updates {

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// One value of a property list; only what the manifest walk needs is kept apart.
struct PlistValue
{
    enum class Kind { Dict, Array, String, Other };
    Kind kind = Kind::Other;
    QString text;
    QStringList keys;              // Dict: keys, in the order of values
    std::vector<PlistValue> items; // Dict: values; Array: elements

    // readPlistValue appends to keys and items together, so keys[i] names items[i]; an Array has
    // no keys, so a lookup in one yields nullptr.
    const PlistValue *value(const QString &key) const
    {
        // A repeated key: the last one counts.
        for (qsizetype i = keys.size() - 1; i >= 0; --i)
            if (keys[i] == key)
                return &items[std::size_t(i)];
        return nullptr;
    }
};

// Deeper nesting than any manifest has is refused rather than followed down the stack.
constexpr int MaxPlistDepth = 32;

// Reads the value whose start element the reader is at, up to and including its end element.
bool readPlistValue(QXmlStreamReader &xml, int depth, PlistValue &out)
{
    // The root is read at depth 0, so 33 levels of nesting are accepted and the 34th is refused.
    if (depth > MaxPlistDepth)
        return false;
    const QStringView name = xml.name();
    if (name == u"dict") {
        out.kind = PlistValue::Kind::Dict;
        // readNextStartElement returns false both at the dict's end element and on an error; the
        // hasError check after the loop tells the two apart.
        while (xml.readNextStartElement()) {
            if (xml.name() != u"key")
                return false;
            const QString key = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            // Markup inside a key is an XML error, and a key must be followed by a value element,
            // so a key just before the dict's end fails.
            if (xml.hasError() || !xml.readNextStartElement())
                return false;
            PlistValue value;
            if (!readPlistValue(xml, depth + 1, value))
                return false;
            out.keys.append(key);
            out.items.push_back(std::move(value));
        }
        return !xml.hasError();
    }
    if (name == u"array") {
        out.kind = PlistValue::Kind::Array;
        while (xml.readNextStartElement()) {
            PlistValue value;
            if (!readPlistValue(xml, depth + 1, value))
                return false;
            out.items.push_back(std::move(value));
        }
        return !xml.hasError();
    }
    static const QStringList scalars{QStringLiteral("string"), QStringLiteral("integer"), QStringLiteral("real"),
                                     QStringLiteral("date"),   QStringLiteral("data"),    QStringLiteral("true"),
                                     QStringLiteral("false")};
    if (!scalars.contains(name))
        return false;
    // Only strings keep their kind; an integer, date or boolean is Other, so callers that demand a
    // String refuse a field given that way.
    out.kind = name == u"string" ? PlistValue::Kind::String : PlistValue::Kind::Other;
    out.text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    return !xml.hasError();
}

std::optional<PlistValue> readPlist(const QByteArray &body)
{
    QXmlStreamReader xml(body);
    // The first element must be plist and must hold a value element; an empty plist element gives
    // nothing.
    if (!xml.readNextStartElement() || xml.name() != u"plist" || !xml.readNextStartElement())
        return std::nullopt;
    PlistValue root;
    if (!readPlistValue(xml, 0, root))
        return std::nullopt;
    // Exactly one value, then the end of the document.
    if (xml.readNextStartElement())
        return std::nullopt;
    // Reading on to the end turns malformed XML after the value into an error instead of leaving
    // it unread.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return std::nullopt;
    return root;
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// The value of the first line that starts with `label` (any letter case): the text after the
// line's first colon, trimmed.
QString labelledValue(const QList<QStringView> &lines, QLatin1String label)
{
    // Both labels end in a colon, so on a matching line the first colon is the label's own;
    // "Latest Firmware Version:  2.10 " gives "2.10".
    for (QStringView line : lines) {
        if (!line.startsWith(label, Qt::CaseInsensitive))
            continue;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        return line.mid(colon + 1).trimmed().toString();
    }
    return {};
}

} // namespace

int compareVersionText(const QString &a, const QString &b)
{
    // Walks both texts together; for "1.10" against "1.9" the runs "1" tie, the dots tie, then
    // "10" is two digits long against one for "9", so the result is 1.
    qsizetype i = 0, j = 0;
    const qsizetype na = a.size(), nb = b.size();
    while (i < na && j < nb) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            // Compare the two runs by value without converting them: skip leading zeros, then the
            // longer run is larger, else the first differing digit decides.
            while (i < na && a[i] == QLatin1Char('0') && i + 1 < na && isAsciiDigit(a[i + 1]))
                ++i;
            // A zero is skipped only when another digit follows, so "007" compares as "7", "000"
            // as "0", and "1.01" equals "1.1".
            while (j < nb && b[j] == QLatin1Char('0') && j + 1 < nb && isAsciiDigit(b[j + 1]))
                ++j;
            qsizetype ei = i, ej = j;
            while (ei < na && isAsciiDigit(a[ei]))
                ++ei;
            while (ej < nb && isAsciiDigit(b[ej]))
                ++ej;
            if (ei - i != ej - j)
                return ei - i < ej - j ? -1 : 1;
            for (; i < ei; ++i, ++j)
                if (a[i] != b[j])
                    return a[i] < b[j] ? -1 : 1;
            continue;
        }
        // Other characters, and a digit met by a non-digit, compare by UTF-16 code unit: "1.9a"
        // comes before "1.9b", and a digit before any ASCII letter.
        if (a[i] != b[j])
            return a[i].unicode() < b[j].unicode() ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < na)
        return 1;
    if (j < nb)
        return -1;
    return 0;
}

bool isOrderedAfter(const QString &a, const QString &b) { return compareVersionText(a, b) > 0; }

std::optional<QString> manifestBundleVersion(const QByteArray &body)
{
    const std::optional<PlistValue> root = readPlist(body);
    // The root must be a dict whose "items" is a non-empty array; only the first element's
    // metadata is read.
    if (!root || root->kind != PlistValue::Kind::Dict)
        return std::nullopt;
    const PlistValue *items = root->value(QStringLiteral("items"));
    if (!items || items->kind != PlistValue::Kind::Array || items->items.empty())
        return std::nullopt;
    // "items" is a list of dictionaries: one element of another kind spoils the list.
    for (const PlistValue &item : items->items)
        if (item.kind != PlistValue::Kind::Dict)
            return std::nullopt;
    const PlistValue *metadata = items->items.front().value(QStringLiteral("metadata"));
    if (!metadata || metadata->kind != PlistValue::Kind::Dict)
        return std::nullopt;
    const PlistValue *version = metadata->value(QStringLiteral("bundle-version"));
    if (!version || version->kind != PlistValue::Kind::String)
        return std::nullopt;
    return version->text;
}

std::optional<QUrl> manifestDownloadPage(const QByteArray &body)
{
    const std::optional<PlistValue> root = readPlist(body);
    if (!root || root->kind != PlistValue::Kind::Dict)
        return std::nullopt;
    const PlistValue *items = root->value(QStringLiteral("items"));
    if (!items || items->kind != PlistValue::Kind::Array || items->items.empty()
        || items->items.front().kind != PlistValue::Kind::Dict)
        return std::nullopt;
    const PlistValue *metadata = items->items.front().value(QStringLiteral("metadata"));
    if (!metadata || metadata->kind != PlistValue::Kind::Dict)
        return std::nullopt;
    const PlistValue *page = metadata->value(QStringLiteral("download-page"));
    if (!page || page->kind != PlistValue::Kind::String)
        return std::nullopt;
    // StrictMode makes stray characters invalid instead of repairing them; only an https address
    // with a host is returned.
    const QUrl url(page->text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<FirmwareVersionFile> parseFirmwareVersionFile(const QByteArray &body)
{
    // A stateless decoder takes the whole body in one call; any invalid UTF-8 sequence sets
    // hasError.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    QList<QStringView> lines;
    qsizetype start = 0;
    // Running to i == size closes the last line even without a final break; a CR LF pair yields an
    // empty line between, which no label matches. The views point into text, which outlives them
    // because labelledValue copies its result.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineBreak(text[i])) {
            lines.append(QStringView(text).mid(start, i - start));
            start = i + 1;
        }
    }
    return FirmwareVersionFile{labelledValue(lines, QLatin1String("latest firmware version:")),
                               labelledValue(lines, QLatin1String("link:"))};
}

bool isNewerFirmware(const QString &latestVersion, const QString &deviceRevision)
{
    // The first digits-dot-digits run of each text counts: latest "2.10" against revision "rev
    // 2.3b" compares "2.10" with "2.3", which it comes after.
    static const QRegularExpression pattern(QStringLiteral("(\\d+\\.\\d+)"));
    if (!pattern.isValid())
        return false;
    const QRegularExpressionMatch latest = pattern.match(latestVersion);
    if (!latest.hasMatch())
        return false;
    const QRegularExpressionMatch device = pattern.match(deviceRevision);
    if (!device.hasMatch())
        return false;
    return isOrderedAfter(latest.captured(1), device.captured(1));
}

QUrl appInstallLink(const QString &manifestAddress)
{
    // The characters a URL query may hold stay as they are.
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(manifestAddress, QByteArrayLiteral("!$&'()*+,-./:;=?@_~")));
    if (encoded.isEmpty())
        encoded = manifestAddress;
    const QUrl link(QStringLiteral("itms-services://?action=download-manifest&url=") + encoded, QUrl::StrictMode);
    return link.isValid() ? link : QUrl();
}

} // namespace qv::updates
