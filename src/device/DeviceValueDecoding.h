#pragma once

// Pure decoders of the recorder's characteristic values and of the recording fields the app
// writes back. No state, no Qt objects: the device service calls them and applies the results.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace qv {

// A value as text: UTF-8 with invalid sequences replaced, no terminator looked for.
QString valueText(const QByteArray &value);

// Battery Level: (raw × 100 − 2000) / 80 in signed 16-bit arithmetic, truncated toward zero.
// Negative below raw 20 (the caller shows 0). None for an empty value.
std::optional<int> decodeBatteryPercent(const QByteArray &value);
// Battery percent as shown: negative readings count as 0.
int shownBatteryPercent(int decoded);

// Heart Rate Measurement: the first 16-bit word / 100 (integer division). None below 2 bytes.
std::optional<int> decodeHeartRateMeasurement(const QByteArray &value);

// Tx Power Level: byte 0 unsigned. None for an empty value.
std::optional<int> decodeTxPowerLevel(const QByteArray &value);

// Current Time: year (16-bit), month, day, hours, minutes, seconds as local time. None below
// 8 bytes or when the fields form no valid date and time.
std::optional<QDateTime> decodeCurrentTime(const QByteArray &value);
// Whether the device clock is within two seconds of `now`.
bool deviceClockInSync(const QDateTime &deviceTime, const QDateTime &now);

// The SD-card memory text, e.g. "1234MB (of 7600MB)".
struct MemoryFigures
{
    std::optional<int> diskFree; // MB
    std::optional<int> diskSize; // MB
    friend bool operator==(const MemoryFigures &, const MemoryFigures &) = default;
};
MemoryFigures parseMemoryText(const QString &text);

// Free space in whole percent (truncated). Computed in 64 bits so that large card figures cannot
// overflow. None when the size is below 1.
std::optional<std::int64_t> storagePercent(int diskFree, int diskSize);

// Running: on for byte 0x01 or 0x31 or the text "1", "true" or "on" (trimmed of white space and
// NULs, any case). None for an empty value.
std::optional<bool> decodeRunning(const QByteArray &value);

// Loose electrode: byte 0 equal to 1. None for an empty value.
std::optional<bool> decodeLooseElectrode(const QByteArray &value);

// Running states: bit 2 auto start, bit 1 auto stop. None for an empty value.
struct RunningStates
{
    bool autoStart = false;
    bool autoStop = false;
    friend bool operator==(const RunningStates &, const RunningStates &) = default;
};
std::optional<RunningStates> decodeRunningStates(const QByteArray &value);
// The byte written for the two flags: 4 for auto start plus 2 for auto stop.
std::uint8_t encodeRunningStates(bool autoStart, bool autoStop);

// Auto-stop: a 32-bit value, upper half the auto-stop time in minutes, lower half the time left.
struct AutoStopValue
{
    std::uint16_t autoStopTime = 0;
    std::uint16_t stopTimeLeft = 0;
    friend bool operator==(const AutoStopValue &, const AutoStopValue &) = default;
};
std::optional<AutoStopValue> decodeAutoStop(const QByteArray &value);

// Block selection: pairs of a block letter and "t" (sent) or anything else (not sent). Letters
// other than A, M, G, D are skipped; an unpaired last character is ignored. A block the text does
// not mention stays none.
struct BlockSelection
{
    std::optional<bool> a, m, g, d;
    friend bool operator==(const BlockSelection &, const BlockSelection &) = default;
};
BlockSelection decodeBlockSelection(const QString &text);

// A reply on the command characteristic: the text with NULs removed at both ends.
QString commandReplyText(const QByteArray &value);
// The value of a "LED_DIM=…" or "LED_LOW=…" reply: the reply split once at the first "=" with
// empty pieces dropped, last piece; none without "=" or without `prefix` at the start.
std::optional<QString> ledReplyValue(const QString &reply, const QString &prefix);

// Recording fields as the start writes them.
// Trimmed of blanks and line ends; "unknown" when nothing is left or the field is absent.
QString normalizedTextField(const std::optional<QString> &field);
// The first three digits of the field, in order; `fallback` when there are none.
QString digitFilter(const std::optional<QString> &field, const QString &fallback);

// The clock command: whole seconds since 1970 followed by "T" (negative times count as 0).
QString clockCommandText(std::int64_t epochSeconds);

} // namespace qv
