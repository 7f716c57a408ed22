/*
 * Decodes raw characteristic bytes and reply strings from the recorder into typed values, and
 * builds a few outgoing values. The byte decoders read little-endian fields from the start of the
 * buffer and return nullopt when it is too short. The text helpers pull out digits, trim NUL
 * padding or split replies at markers. The functions do not depend on each other apart from the
 * small helpers in the anonymous namespace.
 */
#include "DeviceValueDecoding.h"

#include <QStringList>
#include <QTimeZone>

#include <cstdlib>
#include <limits>

namespace qv {

namespace {

// The byte is cast to unsigned so values above 0x7F read as 128..255 and not as negatives.
std::uint8_t byteAt(const QByteArray &value, qsizetype index) { return std::uint8_t(value.at(index)); }

// Only the ASCII digits of `text`, in order.
QString asciiDigits(QStringView text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

// Digits are collected from anywhere in the text, so "1a2" gives 12.
std::optional<int> digitNumber(QStringView text)
{
    const QString digits = asciiDigits(text);
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int number = digits.toInt(&ok);
    if (!ok)
        return std::nullopt; // more than an Int holds
    return number;
}

// Only NUL characters at the two ends are removed; NULs inside the text stay.
QString trimNuls(QString text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QChar(0))
        ++begin;
    while (end > begin && text.at(end - 1) == QChar(0))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

// Invalid UTF-8 turns into replacement characters instead of failing.
QString valueText(const QByteArray &value) { return QString::fromUtf8(value); }

std::optional<int> decodeBatteryPercent(const QByteArray &value)
{
    if (value.isEmpty())
        return std::nullopt;
    // 255 × 100 still fits 16 bits, so plain int arithmetic gives the same result.
    const std::int16_t scaled = std::int16_t(int(byteAt(value, 0)) * 100 - 2000);
    // Integer division truncates toward zero. Byte 0 gives -2000/80 = -25, byte 100 gives 8000/80
    // = 100 and byte 200 gives 225, so the result is not limited to 0..100.
    return int(scaled) / 80;
}

// Only negative values are clamped, to 0; values above 100 pass through.
int shownBatteryPercent(int decoded) { return decoded < 0 ? 0 : decoded; }

std::optional<int> decodeHeartRateMeasurement(const QByteArray &value)
{
    if (value.size() < 2)
        return std::nullopt;
    // The first two bytes form a little-endian word that is divided by 100 with truncation: bytes
    // 0x10 0x27 make 10000 and give 100.
    const int word = int(byteAt(value, 0)) | (int(byteAt(value, 1)) << 8);
    return word / 100;
}

std::optional<int> decodeTxPowerLevel(const QByteArray &value)
{
    if (value.isEmpty())
        return std::nullopt;
    // The first byte is read unsigned, so the result is in 0..255.
    return int(byteAt(value, 0));
}

std::optional<QDateTime> decodeCurrentTime(const QByteArray &value)
{
    if (value.size() < 8)
        return std::nullopt;
    // The layout is the year as little-endian 16 bits, then month, day, hour, minute and second.
    // The eighth byte is required but not read.
    const int year = int(byteAt(value, 0)) | (int(byteAt(value, 1)) << 8);
    const QDate date(year, byteAt(value, 2), byteAt(value, 3));
    const QTime time(byteAt(value, 4), byteAt(value, 5), byteAt(value, 6));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The fields are taken as the host's local time.
    const QDateTime local(date, time, Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt; // e.g. a time skipped by a daylight-saving change
    return local;
}

bool deviceClockInSync(const QDateTime &deviceTime, const QDateTime &now)
{
    // The clocks count as in sync when they differ by strictly less than two seconds in either
    // direction.
    return std::abs(deviceTime.msecsTo(now)) < 2000;
}

MemoryFigures parseMemoryText(const QString &text)
{
    const QString mb = QStringLiteral("MB");
    const QString of = QStringLiteral("(of");
    // For text like "120 MB free (of 512 MB)", the free space is the digits before the first MB
    // (120) and the size is the digits between "(of" and the second MB (512).
    const qsizetype firstMb = text.indexOf(mb);
    const qsizetype secondMb = firstMb < 0 ? -1 : text.indexOf(mb, firstMb + mb.size());
    const qsizetype firstOf = text.indexOf(of);
    // If any marker is missing, both figures are left empty.
    if (firstMb < 0 || secondMb < 0 || firstOf < 0)
        return {};

    MemoryFigures figures;
    figures.diskFree = digitNumber(QStringView(text).left(firstMb));
    const qsizetype sizeBegin = firstOf + of.size();
    // With "(of" after the second "MB" there is no size text to cut out.
    if (secondMb >= sizeBegin)
        figures.diskSize = digitNumber(QStringView(text).mid(sizeBegin, secondMb - sizeBegin));
    return figures;
}

std::optional<std::int64_t> storagePercent(int diskFree, int diskSize)
{
    if (diskSize < 1)
        return std::nullopt;
    // The value is widened to 64 bits so diskFree × 100 cannot overflow an int. Free space larger
    // than the size gives more than 100.
    return std::int64_t(diskFree) * 100 / diskSize;
}

std::optional<bool> decodeRunning(const QByteArray &value)
{
    if (value.isEmpty())
        return std::nullopt;
    const std::uint8_t first = byteAt(value, 0);
    // A first byte of 0x01 or ASCII '1' means running. Otherwise the whole value is read as text.
    if (first == 0x01 || first == 0x31)
        return true;
    // After trimming and lowering case, only "1", "true" and "on" count; any other text, such as
    // "0", is false.
    const QString text = trimNuls(valueText(value).trimmed()).toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("on");
}

std::optional<bool> decodeLooseElectrode(const QByteArray &value)
{
    if (value.isEmpty())
        return std::nullopt;
    return byteAt(value, 0) == 1;
}

std::optional<RunningStates> decodeRunningStates(const QByteArray &value)
{
    if (value.isEmpty())
        return std::nullopt;
    const std::uint8_t flags = byteAt(value, 0);
    // This is the inverse of encodeRunningStates: 0x04 is autoStart, 0x02 is autoStop, and other
    // bits are ignored.
    return RunningStates{(flags & 0x04) != 0, (flags & 0x02) != 0};
}

std::uint8_t encodeRunningStates(bool autoStart, bool autoStop)
{
    // Both flags set gives 6.
    return std::uint8_t((autoStart ? 4 : 0) + (autoStop ? 2 : 0));
}

std::optional<AutoStopValue> decodeAutoStop(const QByteArray &value)
{
    if (value.size() < 4)
        return std::nullopt;
    // The first four bytes form a little-endian 32-bit value. Its high half fills the first field
    // and its low half the second, so bytes 01 00 02 00 give 2 and 1.
    const std::uint32_t v = std::uint32_t(byteAt(value, 0)) | (std::uint32_t(byteAt(value, 1)) << 8)
                            | (std::uint32_t(byteAt(value, 2)) << 16) | (std::uint32_t(byteAt(value, 3)) << 24);
    return AutoStopValue{std::uint16_t(v >> 16), std::uint16_t(v & 0xFFFF)};
}

BlockSelection decodeBlockSelection(const QString &text)
{
    BlockSelection selection;
    // Pairs of characters as the user sees them, so a stray multi-unit character cannot shift the
    // pairs; walked in place, without a string per character.
    auto widthAt = [&text](qsizetype i) -> qsizetype { return (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1; };
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype letterWidth = widthAt(i);
        const qsizetype flag = i + letterWidth;
        // A final letter with no flag after it is ignored.
        if (flag >= text.size())
            break;
        const qsizetype flagWidth = widthAt(flag);
        // A flag is set only when it is a single 't'; anything else clears the field.
        const bool sent = flagWidth == 1 && text.at(flag) == QLatin1Char('t');
        // A two-unit letter, or a letter other than A, M, G or D, changes nothing but still uses
        // up its flag, which keeps the later pairs aligned. For example, "AtMf" sets a and clears
        // m.
        if (letterWidth == 1) {
            switch (text.at(i).unicode()) {
            case u'A':
                selection.a = sent;
                break;
            case u'M':
                selection.m = sent;
                break;
            case u'G':
                selection.g = sent;
                break;
            case u'D':
                selection.d = sent;
                break;
            default:
                break;
            }
        }
        i = flag + flagWidth;
    }
    return selection;
}

QString commandReplyText(const QByteArray &value) { return trimNuls(valueText(value)); }

std::optional<QString> ledReplyValue(const QString &reply, const QString &prefix)
{
    // The reply must both start with the prefix and contain an '='.
    if (!reply.startsWith(prefix) || !reply.contains(QLatin1Char('=')))
        return std::nullopt;
    const qsizetype eq = reply.indexOf(QLatin1Char('='));
    QStringList pieces;
    // The result is the text after the first '=', or the text before it when nothing follows:
    // "L=on" gives "on", and "L=" gives "L".
    if (eq > 0)
        pieces << reply.left(eq);
    if (eq + 1 < reply.size())
        pieces << reply.mid(eq + 1);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.last();
}

QString normalizedTextField(const std::optional<QString> &field)
{
    // A missing field and a blank one both become "unknown".
    if (!field)
        return QStringLiteral("unknown");
    const QString trimmed = field->trimmed();
    return trimmed.isEmpty() ? QStringLiteral("unknown") : trimmed;
}

QString digitFilter(const std::optional<QString> &field, const QString &fallback)
{
    if (!field)
        return fallback;
    // Only the first three digits are kept, so "v12.34" gives "123", and a field with no digits
    // gives the fallback.
    const QString digits = asciiDigits(*field).left(3);
    return digits.isEmpty() ? fallback : digits;
}

QString clockCommandText(std::int64_t epochSeconds)
{
    // Negative times are clamped to 0, and a value such as 42 gives "42T".
    return QString::number(epochSeconds < 0 ? 0 : epochSeconds) + QLatin1Char('T');
}

} // namespace qv
