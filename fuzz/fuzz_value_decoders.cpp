// Every decoder of a characteristic value and of the texts the recorder sends.
#include "DeviceValueDecoding.h"
#include "FuzzSupport.h"
#include "LegacyIngest.h"
#include "Qor7Frames.h"

#include <QDateTime>

using namespace qv;

// The same bytes go to every decoder and the results are thrown away. What is tested is that no
// decoder crashes on any value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray value(reinterpret_cast<const char *>(data), qsizetype(size));
    // The helpers that work on a decoded value run only when the decoder accepted the bytes, so
    // they see only values it produced.
    if (const auto percent = decodeBatteryPercent(value))
        (void)shownBatteryPercent(*percent);
    (void)decodeHeartRateMeasurement(value);
    (void)decodeTxPowerLevel(value);
    if (const auto time = decodeCurrentTime(value))
        (void)deviceClockInSync(*time, QDateTime::fromSecsSinceEpoch(1'800'000'000));
    (void)decodeRunning(value);
    (void)decodeLooseElectrode(value);
    (void)decodeRunningStates(value);
    (void)decodeAutoStop(value);
    // The text readers get valueText's conversion of the bytes, not the raw value.
    const QString text = valueText(value);
    const MemoryFigures memory = parseMemoryText(text);
    // storagePercent runs only when both memory figures were parsed from the text.
    if (memory.diskFree && memory.diskSize)
        (void)storagePercent(*memory.diskFree, *memory.diskSize);
    (void)decodeBlockSelection(text);
    // The LED reply reader gets commandReplyText's reading of the value, which is separate from
    // the text above.
    const QString reply = commandReplyText(value);
    (void)ledReplyValue(reply, QStringLiteral("LED"));
    (void)normalizedTextField(text);
    (void)digitFilter(text, QStringLiteral("0"));
    // The legacy record readers take any payload.
    const QByteArrayView payload(value);
    (void)readLegacyA(payload);
    (void)readLegacyB(payload);
    (void)readLegacyD(payload);
    (void)readLegacyG(payload);
    (void)readLegacyM(payload);
    (void)readLegacyMarker(payload);
    (void)decodeVitalsFrame(byteView(value));
    (void)decodeBeatFrame(byteView(value));
    return 0;
}
