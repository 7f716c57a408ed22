// The command channel: text commands framed for the transport, the choice of command
// characteristic, markers, and the block-selection requests that keep a legacy recorder
// streaming exactly the blocks the visible charts need.
#include "BluetoothService.h"

#include "Logging.h"

#include <QRegularExpression>
#include <QStringEncoder>
#include <QTextBoundaryFinder>

namespace qv {

namespace {

// Characters as a reader counts them: "é" written with a combining accent is one.
int userPerceivedLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

bool firstCharacterIsDigit(const QString &text)
{
    if (text.isEmpty())
        return false;
    const char32_t first = text.at(0).isHighSurrogate() && text.size() > 1
                               ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                               : char32_t(text.at(0).unicode());
    return QChar::isDigit(first);
}

// Framed as "!" + text + ";" on every transport but QOR7, except single letters, the clock
// command (it begins with a digit) and texts that already carry the frame.
QString frameCommand(const QString &text, DeviceTransport transport)
{
    if (transport == DeviceTransport::qor7Stream)
        return text;
    if (userPerceivedLength(text) == 1 || firstCharacterIsDigit(text) || text.startsWith(QLatin1Char('!')))
        return text;
    return QLatin1Char('!') + text + QLatin1Char(';');
}

// A lone surrogate has no UTF-8 form; it is refused rather than sent as a replacement mark.
std::optional<QByteArray> encodeUtf8(const QString &text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

const QList<char> kBlockLetters{'A', 'M', 'G', 'D'};

} // namespace

// ---- Text commands -----------------------------------------------------------------------------

ble::CharacteristicPtr BluetoothService::commandCharacteristic() const
{
    if (m_deviceTransport == DeviceTransport::qor7Stream)
        return qor7ControlChar ? qor7ControlChar : sendCommandChar;
    return sendCommandChar ? sendCommandChar : qor7ControlChar;
}

CommandRouteResult BluetoothService::sendCommand(const QString &text, const ble::CharacteristicPtr &characteristic)
{
    if (text.isEmpty())
        return CommandRouteResult::invalidInput;
    const std::optional<QByteArray> bytes = encodeUtf8(frameCommand(text, m_deviceTransport));
    if (!bytes) {
        qCCritical(lcBleCommand) << "Command rejected: text cannot be encoded";
        return CommandRouteResult::invalidInput;
    }
    const ble::CharacteristicPtr target = characteristic ? characteristic : commandCharacteristic();
    return writeCommandData(*bytes, QOR_WritePeripheral, target);
}

QString BluetoothService::sendCommand(const QVariant &text)
{
    return caseName(sendCommand(text.toString()));
}

// ---- Markers -----------------------------------------------------------------------------------

std::optional<QString> BluetoothService::markerTextRefusal(const QString &text, DeviceTransport transport)
{
    // Blanks only are a text like any other: framed they are harmless, bare they read as no
    // command.
    if (text.isEmpty())
        return QStringLiteral("empty");
    const QString trimmed = text.trimmed();
    // ";" ends the legacy frame: whatever followed would reach the recorder as a command of
    // its own. Control characters have no place in a marker name.
    if (text.contains(QLatin1Char(';')))
        return QStringLiteral("contains \";\"");
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("contains a control character");
    }
    if (transport != DeviceTransport::qor7Stream)
        return std::nullopt;
    // On QOR7 a marker is sent bare, so a marker that reads as one of the app's commands
    // would be obeyed ("s" stops a recording or switches the recorder off).
    static const QRegularExpression clockCommand(QStringLiteral("^[0-9]+T$"));
    if (userPerceivedLength(trimmed) == 1 || clockCommand.match(trimmed).hasMatch()
        || trimmed == QLatin1String("reset") || trimmed == QLatin1String("HW_SCL")
        || trimmed.startsWith(QLatin1String("LED_DIM=")) || trimmed.startsWith(QLatin1String("LED_LOW=")))
        return QStringLiteral("reads as a device command");
    return std::nullopt;
}

CommandRouteResult BluetoothService::sendMarker(const QString &text, std::optional<bool> silent)
{
    if (!supportsMarkers()) {
        consoleLine(QStringLiteral("marker rejected bc theyre not suported"));
        qCCritical(lcBleCommand) << "Marker rejected: unsupported on active device";
        return CommandRouteResult::unsupportedCapability;
    }
    if (const std::optional<QString> refusal = markerTextRefusal(text, m_deviceTransport)) {
        qCCritical(lcBleCommand).noquote() << QStringLiteral("Marker rejected: text %1").arg(*refusal);
        return CommandRouteResult::invalidInput;
    }
    if (m_deviceTransport == DeviceTransport::qor7Stream) {
        consoleLine(QStringLiteral("marker without !, qor7:    ") + text);
        return sendCommand(text);
    }
    if (silent.value_or(true)) {
        consoleLine(QStringLiteral("marker with a !, silent:      ") + text);
        return sendCommand(QStringLiteral("!MARKER=") + text + QLatin1Char(';'));
    }
    consoleLine(QStringLiteral("marker with a !, loud:      ") + text);
    return sendCommand(QStringLiteral("!MARKERA=") + text + QLatin1Char(';'));
}

QString BluetoothService::sendMarker(const QVariant &text, const QVariant &silent)
{
    // undefined or null from QML: absent, which counts as silent.
    std::optional<bool> flag;
    if (silent.isValid() && !silent.isNull())
        flag = silent.toBool();
    return caseName(sendMarker(text.toString(), flag));
}

// ---- Block selection ---------------------------------------------------------------------------

bool BluetoothService::legacyBlockNeeded(char letter) const
{
    const SignalTable &table = m_plotSelection;
    auto any = [&table](std::initializer_list<const char16_t *> keys) {
        for (const char16_t *key : keys) {
            if (table.isVisible(QString::fromUtf16(key)))
                return true;
        }
        return false;
    };
    switch (letter) {
    case 'A':
        return any({u"ECG1", u"ECG2", u"Z0", u"Z0_Filtered", u"Respiration", u"T_ADC"})
               || (m_deviceCapabilities.hasVSource && table.isVisible(QStringLiteral("V_source")))
               || (m_deviceCapabilities.hasSCL && table.isVisible(QStringLiteral("SCL")));
    case 'M': return any({u"ax", u"ay", u"az", u"\u03C6x", u"\u03C6y", u"\u03C6z", u"T_Motility"});
    case 'G': return any({u"Gx", u"Gy", u"Gz"});
    case 'D': return any({u"P_Air", u"T_Pressure", u"Elevation"});
    default: return false;
    }
}

CommandRouteResult BluetoothService::writeBlockRequest(char letter, bool send)
{
    QByteArray request;
    request.append(letter);
    request.append(send ? 't' : 'f');
    return writeDataIfLegacyBlockStreamingSupported(request, QOR_WritePeripheral, sendBlockChar);
}

void BluetoothService::updateLegacyBlockRequests()
{
    if (!m_deviceCapabilities.supportsLegacyBlockStreaming)
        return;
    const std::optional<bool> reported[] = {m_isASent, m_isMSent, m_isGSent, m_isDSent};
    for (int i = 0; i < kBlockLetters.size(); ++i) {
        const char letter = kBlockLetters.at(i);
        // The processed view needs block A only.
        const bool needed = m_viewProcessedActive ? letter == 'A' : legacyBlockNeeded(letter);
        // An unknown state (no report yet) always leads to a request.
        if (reported[i] != needed)
            writeBlockRequest(letter, needed);
    }
    // Then ask for the device's report. The device answers requests in order, so the report
    // tells the state after these writes; read before them, it would tell the state they change
    // and the next round would skip a request the device still needs.
    if (sendBlockChar && m_centralManager && QOR_WritePeripheral)
        m_centralManager->readValue(QOR_WritePeripheral, sendBlockChar);
}

void BluetoothService::viewProcessedActiveWritten(bool oldValue)
{
    if (oldValue == m_viewProcessedActive)
        return;
    // All four requests, whatever the device last reported; the writer refuses (and logs) on a
    // device without legacy block streaming.
    for (const char letter : kBlockLetters) {
        const bool needed = m_viewProcessedActive ? letter == 'A' : legacyBlockNeeded(letter);
        writeBlockRequest(letter, needed);
    }
}

} // namespace qv
