/*
 * Decodes QOR7 byte frames. Each frame has a fixed header holding a little-endian payload length,
 * timestamp and sample count, followed by a payload. readQor7Frame routes that payload to metrics
 * storage or raw-sample counting, or reports it as malformed on the metrics channel. Separate
 * decoders turn metrics payloads, vitals frames and beat frames into plain structures, replacing
 * non-finite floats with NaN. A helper gives the cutoff time of the slow chart window.
 */
#include "Qor7Frames.h"

#include <bit>
#include <cmath>
#include <limits>

namespace qv {

namespace {

float readFloatLE(std::size_t offset, ByteView data)
{
    return std::bit_cast<float>(readUInt32LE(offset, data));
}

// Infinities would break the y-range of a chart; a not-a-number is skipped by every reader.
double finiteOrNaN(float value)
{
    return std::isfinite(value) ? double(value) : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

std::uint16_t readUInt16LE(std::size_t offset, ByteView data)
{
    // No bounds check here: callers must keep offset + 1 (offset + 3 in the 32-bit reader) inside
    // data.
    return std::uint16_t(data[offset] | (std::uint16_t(data[offset + 1]) << 8));
}

std::uint32_t readUInt32LE(std::size_t offset, ByteView data)
{
    return std::uint32_t(data[offset]) | (std::uint32_t(data[offset + 1]) << 8)
           | (std::uint32_t(data[offset + 2]) << 16) | (std::uint32_t(data[offset + 3]) << 24);
}

std::optional<Qor7FrameHeader> parseQor7Header(ByteView data)
{
    if (data.size() < kQor7HeaderSize)
        return std::nullopt;
    Qor7FrameHeader h;
    h.byte0 = data[0];
    h.byte1 = data[1];
    h.payloadLength = readUInt16LE(2, data);
    h.word4 = readUInt32LE(4, data);
    // The 64-bit microsecond timestamp is stored low word first, at bytes 8 and 12.
    h.timestampUs = std::uint64_t(readUInt32LE(8, data)) | (std::uint64_t(readUInt32LE(12, data)) << 32);
    h.sampleCount = readUInt16LE(16, data);
    return h;
}

QString qor7MalformedReasonText(Qor7MalformedReason reason)
{
    switch (reason) {
    case Qor7MalformedReason::headerParse:
        return QStringLiteral("header-parse");
    case Qor7MalformedReason::payloadLength:
        return QStringLiteral("payload-length");
    case Qor7MalformedReason::decodeFailed:
        return QStringLiteral("decode-failed");
    }
    // Reached only for a value outside the enumerators, giving an empty text.
    return {};
}

QString qor7MalformedMetricsLogText(Qor7MalformedReason reason, std::uint64_t count)
{
    return QStringLiteral("QOR7 malformed metrics frame (%1) count=%2")
        .arg(qor7MalformedReasonText(reason))
        .arg(qulonglong(count));
}

Qor7FrameResult readQor7Frame(Qor7Channel channel, ByteView data)
{
    Qor7FrameResult result;
    if (channel == Qor7Channel::other)
        return result;
    const bool metrics = channel == Qor7Channel::metrics;
    // Only the metrics channel reports a malformed frame; a failing raw frame returns with the
    // action it was default-constructed with.
    auto malformed = [&](Qor7MalformedReason reason) {
        if (metrics) {
            result.action = Qor7FrameResult::Action::reportMalformed;
            result.malformed = reason;
        }
        return result;
    };

    result.header = parseQor7Header(data);
    if (!result.header)
        return malformed(Qor7MalformedReason::headerParse);
    // Bytes past the declared payload are allowed and left out of the payload view.
    if (data.size() < kQor7HeaderSize + result.header->payloadLength)
        return malformed(Qor7MalformedReason::payloadLength);
    result.payload = data.subspan(kQor7HeaderSize, result.header->payloadLength);
    result.action = metrics ? Qor7FrameResult::Action::storeMetrics : Qor7FrameResult::Action::countRawSamples;
    return result;
}

std::uint64_t countQor7RawSamples(ByteView payload, std::uint16_t sampleCount)
{
    // The payload must hold every declared sample at its fixed size; a short payload counts zero,
    // not the samples that fit.
    if (sampleCount == 0 || payload.size() < kQor7RawSampleSize * sampleCount)
        return 0;
    return sampleCount;
}

std::uint32_t qor7TimeMs(std::uint64_t timestampUs)
{
    const std::uint64_t ms = timestampUs / 1000;
    // Saturates: 5,000,000,000,000 µs is 5,000,000,000 ms, above 4,294,967,295, so the result is
    // 4,294,967,295.
    return ms > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                          : std::uint32_t(ms);
}

std::optional<Qor7MetricsPoint> decodeQor7Metrics(ByteView payload, std::uint64_t timestampUs)
{
    if (payload.size() < kQor7MetricsMinPayload)
        return std::nullopt;
    Qor7MetricsPoint p;
    p.timeMs = qor7TimeMs(timestampUs);
    // Floats are read at fixed little-endian offsets from 40 to 84, four bytes apart, and bytes
    // before 40 are not read.
    p.lockinMag = finiteOrNaN(readFloatLE(40, payload));
    p.lockinPhasic = finiteOrNaN(readFloatLE(44, payload));
    p.gamma2 = finiteOrNaN(readFloatLE(48, payload));
    p.conductanceUs = finiteOrNaN(readFloatLE(52, payload));
    p.conductanceRealUs = finiteOrNaN(readFloatLE(56, payload));
    p.conductanceImagUs = finiteOrNaN(readFloatLE(60, payload));
    p.gInphase = finiteOrNaN(readFloatLE(64, payload));
    p.phiDeg = finiteOrNaN(readFloatLE(68, payload));
    p.gFastUs = finiteOrNaN(readFloatLE(72, payload));
    p.sclUs = finiteOrNaN(readFloatLE(76, payload));
    p.conductanceRatio = finiteOrNaN(readFloatLE(80, payload));
    p.freqHz = finiteOrNaN(readFloatLE(84, payload));
    // Quality is the single byte at offset 88, taken as 0 to 255.
    p.quality = double(payload[88]);
    return p;
}

std::optional<QOR7Vitals> decodeVitalsFrame(ByteView data)
{
    // Only version 1 at the exact frame size is accepted.
    if (data.size() != kQor7VitalsSize || data[0] != 1)
        return std::nullopt;
    QOR7Vitals v;
    v.version = data[0];
    const std::uint8_t flags = data[1];
    // Example: flags 0x35 set hrValid, electrodeDetached and acquisitionRunning, leave hrHeld
    // clear, and give status raw value 1 from the top three bits; bit 3 is not read.
    v.hrValid = flags & 0x01;
    v.hrHeld = flags & 0x02;
    v.electrodeDetached = flags & 0x04;
    v.acquisitionRunning = flags & 0x10;
    // A raw status the enumeration does not know falls back to noSignal.
    v.status = QOR7Vitals::statusFromRawValue(std::uint8_t(flags >> 5)).value_or(QOR7Vitals::HRStatus::noSignal);
    v.hrBpm = data[2];
    v.rrMs = readUInt16LE(3, data);
    v.confidence = data[5];
    v.lockState = data[6];
    v.rejectRatioPct = data[7];
    v.ecgSource = data[11];
    v.ecgQualityPct = data[12];
    v.fallbackReason = data[15];
    return v;
}

std::optional<Qor7Beat> decodeBeatFrame(ByteView data)
{
    // Same gate as the vitals frame: exact size and version byte 1.
    if (data.size() != kQor7BeatSize || data[0] != 1)
        return std::nullopt;
    Qor7Beat b;
    const std::uint8_t flags = data[1];
    b.valid = flags & 0x01;
    b.rejectBit1 = flags & 0x02;
    b.rejectBit2 = flags & 0x04;
    b.field2 = data[2];
    b.field3 = data[3];
    b.ibiMs = readUInt16LE(4, data);
    b.beatTimeMs = readUInt32LE(6, data);
    b.sequence = readUInt16LE(10, data);
    return b;
}

std::uint32_t qor7WindowCutoff(std::uint32_t timeMs, int slowWindowSeconds)
{
    // 64-bit arithmetic keeps a large window from overflowing, and a window below 1 ms counts as 1
    // ms. Example: 90,000 ms with 60 s gives 30,000, while 50,000 or exactly 60,000 gives 0.
    std::int64_t window = std::int64_t(slowWindowSeconds) * 1000;
    if (window < 1)
        window = 1;
    return std::int64_t(timeMs) > window ? std::uint32_t(std::int64_t(timeMs) - window) : 0;
}

} // namespace qv
