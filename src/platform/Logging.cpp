#include "Logging.h"

#include <cstdio>

namespace qv {

Q_LOGGING_CATEGORY(lcBleConnection, "ble.connection")
Q_LOGGING_CATEGORY(lcBleCommand, "ble.command")
Q_LOGGING_CATEGORY(lcBleParser, "ble.parser")
Q_LOGGING_CATEGORY(lcPlatform, "platform")
Q_LOGGING_CATEGORY(lcUpdate, "update")

void consoleLine(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fprintf(stdout, "%s\n", utf8.constData());
    std::fflush(stdout);
}

void debugLine(const QString &text) { consoleLine(QStringLiteral("DEBUG: ") + text); }

void flashLine(const QString &text) { consoleLine(QStringLiteral("⚡ ") + text); }

} // namespace qv
