#pragma once

#include <QLoggingCategory>
#include <QString>

namespace qv {

Q_DECLARE_LOGGING_CATEGORY(lcBleConnection) // "ble.connection"
Q_DECLARE_LOGGING_CATEGORY(lcBleCommand)    // "ble.command"
Q_DECLARE_LOGGING_CATEGORY(lcBleParser)     // "ble.parser"
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)      // "platform": deployment settings, notifications, sounds, symbols
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)        // "update": app and firmware update checks

// Plain console lines: "DEBUG: " + text, "⚡ " + text, or the text alone.
void debugLine(const QString &text);
void flashLine(const QString &text);
void consoleLine(const QString &text);

} // namespace qv
