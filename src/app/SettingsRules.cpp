/*
 * Stateless rules behind the settings page: LED brightness levels and their labels and percent
 * texts, checks on typed auto-stop minutes and LED field values, the two-byte auto-stop payload,
 * and the display strings for the header, Info rows, store notices, BLE debug figures and the
 * support phone link. Each reverse brightness lookup scans allBrightnessLevels through its forward
 * function, so the two directions cannot disagree. All digit checks share one bounded parser that
 * accepts ASCII digits only.
 */
#include "SettingsRules.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QtEndian>

#include <cmath>

namespace qv::settingsrules {

QString rawValue(LEDBrightness level)
{
    switch (level) {
    case LEDBrightness::none: return QStringLiteral("None");
    case LEDBrightness::low: return QStringLiteral("Low");
    case LEDBrightness::medium: return QStringLiteral("Medium");
    case LEDBrightness::high: return QStringLiteral("High");
    }
    // Reached only for a value outside the four enumerators.
    return QStringLiteral("None");
}

std::optional<LEDBrightness> brightnessFromRawValue(const QString &raw)
{
    // Exact, case-sensitive match against each label, so "low" or " Low" gives nothing.
    for (LEDBrightness level : allBrightnessLevels) {
        if (rawValue(level) == raw)
            return level;
    }
    return std::nullopt;
}

QString percentText(LEDBrightness level)
{
    switch (level) {
    case LEDBrightness::none: return QStringLiteral("0");
    case LEDBrightness::low: return QStringLiteral("20");
    case LEDBrightness::medium: return QStringLiteral("50");
    case LEDBrightness::high: return QStringLiteral("100");
    }
    return QStringLiteral("0");
}

LEDBrightness brightnessFromPercent(const QString &text)
{
    // Exact text match: "50" is medium, but "050" or "50 " falls through to none.
    for (LEDBrightness level : allBrightnessLevels) {
        if (percentText(level) == text)
            return level;
    }
    return LEDBrightness::none;
}

namespace {

bool allAsciiDigits(QStringView text)
{
    // An empty run counts as no number, so a blank field is refused.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // Only the code units '0' to '9' pass; other Unicode digits are refused.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The value of a run of ASCII digits, or nothing above `maximum` (long runs stop early, so no
// overflow).
std::optional<std::uint32_t> digitsValue(QStringView digits, std::uint32_t maximum)
{
    if (!allAsciiDigits(digits))
        return std::nullopt;
    // The 64-bit sum never exceeds maximum before the next multiply, so value * 10 + 9 always
    // fits; with maximum 65535, "65536" fails on its fifth digit and "0007" gives 7.
    std::uint64_t value = 0;
    for (const QChar c : digits) {
        value = value * 10 + std::uint64_t(c.unicode() - u'0');
        if (value > maximum)
            return std::nullopt;
    }
    return std::uint32_t(value);
}

} // namespace

std::optional<std::uint16_t> parseAutoStopMinutes(const QString &text)
{
    QStringView digits(text);
    bool negative = false;
    // Only one sign is taken off, so "+-5" leaves "-5", which the digit check refuses.
    if (digits.startsWith(QLatin1Char('+'))) {
        digits = digits.mid(1);
    } else if (digits.startsWith(QLatin1Char('-'))) {
        digits = digits.mid(1);
        negative = true;
    }
    const std::optional<std::uint32_t> value = digitsValue(digits, 65535);
    // A minus sign passes only before a zero value: "-0" and "-000" give 0, "-5" gives nothing.
    if (!value || (negative && *value != 0))
        return std::nullopt;
    return std::uint16_t(*value);
}

QByteArray autoStopBytes(std::uint16_t minutes)
{
    QByteArray bytes(2, '\0');
    // For example 300 minutes (0x012C) becomes the bytes 0x2C, 0x01.
    qToLittleEndian(minutes, bytes.data());
    return bytes;
}

bool isSendableLedValue(const QString &text, std::uint32_t maximum)
{
    // No sign or blanks are allowed here; with MaxLedPercent "100" passes and "101" does not.
    return digitsValue(text, maximum).has_value();
}

std::optional<QString> ledFieldText(const std::optional<QString> &reply, std::uint32_t maximum)
{
    // Absent reply gives "0"; a valid reply is returned as it came, leading zeros included.
    if (!reply)
        return QStringLiteral("0");
    if (!isSendableLedValue(*reply, maximum))
        return std::nullopt;
    return *reply;
}

QString headerDeviceName(const std::optional<QString> &selectedDeviceName)
{
    return selectedDeviceName.value_or(QStringLiteral("Device connection lost"));
}

QString modelBadge(bool isKaloDevice) { return isKaloDevice ? QStringLiteral("Kalo") : QStringLiteral("EDA"); }

QString roleBadge(bool isLeader) { return isLeader ? QStringLiteral("Study leader") : QStringLiteral("Participant"); }

QString roleTitle(bool isLeader)
{
    return isLeader ? QStringLiteral("Study Leader") : QStringLiteral("Study Participant");
}

QString appVersionText(const QString &version, const QString &build) { return version + QLatin1Char('b') + build; }

QString infoDeviceName(const std::optional<QString> &selectedDeviceName)
{
    return selectedDeviceName.value_or(QStringLiteral("Not connected"));
}

QString studyText(const QString &study) { return study.isEmpty() ? QStringLiteral("N/A") : study; }

QString storeNotice(bool storeWritable)
{
    return storeWritable ? QString() : QStringLiteral("Settings can't be saved. Changes last until the app quits.");
}

QString setAsideNotice(const Preferences::SetAside &setAside)
{
    // An empty keptAs means nothing was moved aside, so no notice whatever the other fields hold.
    if (setAside.keptAs.isEmpty())
        return {};
    // tooLarge wins over startedOn; otherwise starting on defaults means none of the file could be
    // read.
    const QString what = setAside.tooLarge ? QStringLiteral("The settings file was too large to read.")
                         : setAside.startedOn == Preferences::StartedOn::defaults
                             ? QStringLiteral("The settings file could not be read.")
                             : QStringLiteral("Part of the settings file could not be read.");
    const QString startedOn = setAside.startedOn == Preferences::StartedOn::defaults
                                  ? QStringLiteral("the app started on the default settings.")
                                  : QStringLiteral("the app started on the settings that could be read.");
    // Native separators, so the kept path shows with backslashes on Windows.
    return QStringLiteral("%1 It is kept as %2, and %3").arg(what, QDir::toNativeSeparators(setAside.keptAs), startedOn);
}

QString optionalNumberText(const std::optional<std::uint16_t> &value)
{
    return value ? QString::number(*value) : QStringLiteral("0");
}

QString connectionTitle(ConnectionStatus status)
{
    // Only the first character is raised, so a raw "connected" reads "Connected"; an empty raw
    // value stays empty.
    QString text = rawValue(status);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString rssiText(double rssi)
{
    // Whole dBm, the fraction cut off; a value no integer holds shows as 0.
    const long long whole = std::isfinite(rssi) && std::fabs(rssi) < 1e15 ? static_cast<long long>(rssi) : 0;
    return QString::number(whole) + QStringLiteral(" dBm");
}

QString rateText(double hz) { return QString::asprintf("%.1f Hz", hz); }

QString lagText(double ms) { return QString::asprintf("%.1f ms", ms); }

QString throughputText(double bytesPerSecond)
{
    // Negative, NaN, infinite and values past qint64 become 0; others are cut to whole bytes, so
    // 1536.7 becomes 1536 before the 1024-based formatting with two decimals.
    const qint64 bytes = std::isfinite(bytesPerSecond) && bytesPerSecond > 0 && bytesPerSecond < 9e18
                             ? static_cast<qint64>(bytesPerSecond)
                             : 0;
    return QLocale().formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat) + QStringLiteral("/s");
}

std::optional<QString> telephoneLink(const QString &number)
{
    QString compact;
    // Only whitespace is dropped; "+1 555 0100" becomes "+15550100", while dashes or brackets stay
    // and then fail the pattern.
    for (const QChar c : number) {
        if (!c.isSpace())
            compact.append(c);
    }
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9]+$"));
    if (!pattern.match(compact).hasMatch())
        return std::nullopt;
    return QStringLiteral("tel:") + compact;
}

} // namespace qv::settingsrules
