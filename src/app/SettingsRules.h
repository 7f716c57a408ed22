#pragma once

#include "DeviceTypes.h"
#include "Preferences.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace qv {

// The recorder's LED brightness levels, in the order the picker lists them.
enum class LEDBrightness { none, low, medium, high };

namespace settingsrules {

inline constexpr std::array<LEDBrightness, 4> allBrightnessLevels{LEDBrightness::none, LEDBrightness::low,
                                                                  LEDBrightness::medium, LEDBrightness::high};

// "None", "Low", "Medium", "High": the picker's labels and the stored selection.
QString rawValue(LEDBrightness level);
std::optional<LEDBrightness> brightnessFromRawValue(const QString &raw);
// The percent text sent for a level and expected back: "0", "20", "50", "100".
QString percentText(LEDBrightness level);
// The level whose percent text is exactly `text`; any other text is none.
LEDBrightness brightnessFromPercent(const QString &text);

// The auto-stop minutes as typed: decimal digits with an optional "+" (or "-" before zeros only),
// 0 to 65535. Blanks, letters, negatives and larger numbers give nothing.
std::optional<std::uint16_t> parseAutoStopMinutes(const QString &text);
// The minutes as the auto-stop characteristic takes them: two bytes, least significant first.
QByteArray autoStopBytes(std::uint16_t minutes);

// The LED field texts that may follow "LED_DIM=" and "LED_LOW=": ASCII digits only, at most the
// maximum as a number. Anything else could carry a second command inside the frame.
inline constexpr std::uint32_t MaxLedDimSeconds = 65535;
inline constexpr std::uint32_t MaxLedPercent = 100;
bool isSendableLedValue(const QString &text, std::uint32_t maximum);
// What an LED field shows of the recorder's stored reply: "0" before any reply, the number when
// the reply is one, and nothing (the field keeps its text) when the reply is no such number.
std::optional<QString> ledFieldText(const std::optional<QString> &reply, std::uint32_t maximum);

// Header badges and titles.
QString headerDeviceName(const std::optional<QString> &selectedDeviceName); // "Device connection lost"
QString modelBadge(bool isKaloDevice);                                       // "Kalo" / "EDA"
QString roleBadge(bool isLeader);                                            // "Study leader" / "Participant"
QString roleTitle(bool isLeader);                                            // "Study Leader" / "Study Participant"

// The Info rows.
QString appVersionText(const QString &version, const QString &build); // "2.1b17"
QString infoDeviceName(const std::optional<QString> &selectedDeviceName); // "Not connected"
QString studyText(const QString &study);                                  // "N/A" when empty
QString optionalNumberText(const std::optional<std::uint16_t> &value);   // "0" when absent

// The line over the form while the preference store cannot be written (empty while it can).
QString storeNotice(bool storeWritable);
// The line that says the settings file was found unusable at this start and moved aside (empty
// when it was not): why, where it is kept, and what the app started on.
QString setAsideNotice(const Preferences::SetAside &setAside);

// The BLE debug rows.
QString connectionTitle(ConnectionStatus status); // "Connected", "Disconnected", ...
QString rssiText(double rssi);                    // "-58 dBm"
QString rateText(double hz);                      // "%.1f Hz"
QString lagText(double ms);                       // "%.1f ms"
// The whole bytes of a rate in the locale's traditional (1024-based) size, then "/s".
QString throughputText(double bytesPerSecond);

// The "tel:" address of a support number: digits with an optional leading "+", blanks dropped.
// Nothing when the number forms no such address (it is then shown as plain text).
std::optional<QString> telephoneLink(const QString &number);

} // namespace settingsrules
} // namespace qv
