/*
 * Defines the log categories and the path console output takes. consoleLine hands the text to an
 * installed sink when there is one. Otherwise it formats the text with the current message pattern
 * and writes it to stdout.
 */
#include "Logging.h"

#include <atomic>
#include <cstdio>

namespace qv {

Q_LOGGING_CATEGORY(lcBleConnection, "ble.connection")
Q_LOGGING_CATEGORY(lcBleCommand, "ble.command")
Q_LOGGING_CATEGORY(lcBleParser, "ble.parser")
Q_LOGGING_CATEGORY(lcPlatform, "platform")
Q_LOGGING_CATEGORY(lcUpdate, "update")

namespace {
// Atomic so a sink can be swapped on one thread while another prints.
std::atomic<ConsoleSink> s_consoleSink{nullptr};
}

void installLogPattern() { qSetMessagePattern(QString::fromLatin1(LogPattern)); }

QString formattedConsoleLine(const QString &text)
{
    const QMessageLogContext context(nullptr, 0, nullptr, "console");
    return qFormatLogMessage(QtInfoMsg, context, text);
}

ConsoleSink setConsoleSink(ConsoleSink sink) { return s_consoleSink.exchange(sink); }

void consoleLine(const QString &text)
{
    if (ConsoleSink sink = s_consoleSink.load()) {
        sink(text);
        return;
    }
    const QByteArray utf8 = formattedConsoleLine(text).toUtf8();
    std::fprintf(stdout, "%s\n", utf8.constData());
    // Flushed after each line so output appears at once even when stdout is a pipe.
    std::fflush(stdout);
}

void debugLine(const QString &text) { consoleLine(QStringLiteral("DEBUG: ") + text); }

void flashLine(const QString &text) { consoleLine(QStringLiteral("⚡ ") + text); }

} // namespace qv
