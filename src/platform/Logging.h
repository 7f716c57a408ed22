#pragma once

#include <QLoggingCategory>
#include <QString>

namespace qv {

Q_DECLARE_LOGGING_CATEGORY(lcBleConnection) // "ble.connection"
Q_DECLARE_LOGGING_CATEGORY(lcBleCommand)    // "ble.command"
Q_DECLARE_LOGGING_CATEGORY(lcBleParser)     // "ble.parser"
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)      // "platform": deployment settings, notifications, sounds, symbols
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)        // "update": app and firmware update checks

// Every log line starts with its local time and category, so that a log sent to support tells
// when a disconnect or a refused command happened:
// "2026-12-15 10:57:46.123 [ble.command] Command rejected: missing peripheral".
// Console lines carry the category "console", Qt's own lines theirs ("default", "qml", ...).
// QT_MESSAGE_PATTERN, when set, still wins.
inline constexpr const char *LogPattern = "%{time yyyy-MM-dd HH:mm:ss.zzz} [%{category}] %{message}";
void installLogPattern();
// A console line as it is printed: the log pattern applied to the text.
QString formattedConsoleLine(const QString &text);

// Plain console lines: "DEBUG: " + text, "⚡ " + text, or the text alone.
void debugLine(const QString &text);
void flashLine(const QString &text);
void consoleLine(const QString &text);
// Where console lines go instead of stdout (tests collect them); nullptr prints. Returns the
// previous sink.
using ConsoleSink = void (*)(const QString &line);
ConsoleSink setConsoleSink(ConsoleSink sink);

} // namespace qv
