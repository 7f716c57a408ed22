/*
 * Writes the QOR7 records the recorder sends, byte by byte, with every multi-byte field
 * little-endian. The frame builders call header() with the payload length and sample count, then
 * append their payload; metricsFrame joins header() and metricsPayload(). vitals and beat are
 * unframed. Each starts with the version byte, then fixed fields with zero fill up to its size.
 */
#include "Qor7FrameEncoder.h"

#include <QtEndian>

#include <cstring>

namespace qv::ble::sim {

namespace {

void putU16(QByteArray &out, std::uint16_t v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void putU32(QByteArray &out, std::uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// memcpy copies the float's bit pattern into an integer without changing it. The float then goes
// out as those 32 bits, little-endian.
void putFloat(QByteArray &out, float f)
{
    std::uint32_t bits;
    static_assert(sizeof bits == sizeof f);
    std::memcpy(&bits, &f, sizeof bits);
    putU32(out, bits);
}

} // namespace

QByteArray Qor7FrameEncoder::header(std::uint8_t type, std::uint16_t payloadLength, std::uint32_t sequence,
                                    std::uint64_t timestampUs, std::uint16_t sampleCount)
{
    // 1 type + 1 version + 2 length + 4 sequence + 8 time stamp + 2 sample count + 2 reserved =
    // 20, which is kHeaderLength.
    QByteArray out;
    out.reserve(kHeaderLength);
    out.append(char(type));
    out.append(char(kVersion));
    putU16(out, payloadLength);
    putU32(out, sequence);
    // The 64-bit time stamp goes out as its low word then its high word, which together form 8
    // little-endian bytes.
    putU32(out, std::uint32_t(timestampUs & 0xFFFFFFFFu));
    putU32(out, std::uint32_t(timestampUs >> 32));
    putU16(out, sampleCount);
    putU16(out, 0);
    return out;
}

QByteArray Qor7FrameEncoder::rawFrame(std::uint32_t sequence, std::uint64_t timestampUs,
                                      const QList<std::array<std::int16_t, 3>> &samples)
{
    // For example, 10 samples give a payload of 60 bytes and a sample count of 10.
    const auto payloadLength = std::uint16_t(samples.size() * kRawSampleLength);
    QByteArray out = header(kTypeRaw, payloadLength, sequence, timestampUs, std::uint16_t(samples.size()));
    for (const auto &s : samples)
        for (std::int16_t v : s)
            putU16(out, std::uint16_t(v));
    return out;
}

QByteArray Qor7FrameEncoder::metricsPayload(const Qor7MetricsValues &m)
{
    QByteArray out;
    out.reserve(kMetricsPayloadLength);
    // Ten channel floats (40 bytes), then twelve named floats (48 bytes), the quality byte and 3
    // zero bytes give 92, which is kMetricsPayloadLength.
    for (float f : m.lockinChannels)
        putFloat(out, f);
    for (float f : {m.lockinMag, m.lockinPhasic, m.gamma2, m.conductanceUs, m.conductanceRealUs,
                    m.conductanceImagUs, m.gInphase, m.phiDeg, m.gFastUs, m.sclUs, m.conductanceRatio, m.freqHz})
        putFloat(out, f);
    out.append(char(m.quality));
    out.append(3, '\0');
    return out;
}

QByteArray Qor7FrameEncoder::metricsFrame(std::uint32_t sequence, std::uint64_t timestampUs, const Qor7MetricsValues &m)
{
    // A METRICS frame always declares one sample.
    return header(kTypeMetrics, kMetricsPayloadLength, sequence, timestampUs, 1) + metricsPayload(m);
}

QByteArray Qor7FrameEncoder::vitals(const Qor7VitalsValues &v)
{
    QByteArray out;
    out.reserve(16);
    out.append(char(kVersion));
    // Bit 0 is hrValid, 1 hrHeld, 2 electrodeDetached, 3 is always zero, 4 acquisitionRunning, and
    // bits 5-7 hold the low three bits of status. For example, valid, running and status 2 give
    // 0x01 | 0x10 | 0x40 = 0x51.
    const std::uint8_t flags = (v.hrValid ? 0x01 : 0) | (v.hrHeld ? 0x02 : 0) | (v.electrodeDetached ? 0x04 : 0)
        | (v.acquisitionRunning ? 0x10 : 0) | std::uint8_t((v.status & 0x07) << 5);
    out.append(char(flags));
    out.append(char(v.hrBpm));
    putU16(out, v.rrMs);
    out.append(char(v.confidence));
    out.append(char(v.lockState));
    out.append(char(v.rejectRatioPct));
    // Version, flags, HR, RR (2 bytes), confidence, lock state and reject ratio come to 8 bytes.
    // The zero runs and the last four fields complete the 16 bytes.
    out.append(3, '\0');
    out.append(char(v.ecgSource));
    out.append(char(v.ecgQualityPct));
    out.append(2, '\0');
    out.append(char(v.fallbackReason));
    return out;
}

QByteArray Qor7FrameEncoder::beat(const Qor7BeatValues &b)
{
    QByteArray out;
    out.reserve(12);
    out.append(char(kVersion));
    // Flags: bit 0 valid, bit 1 rejectBit1, bit 2 rejectBit2. The whole record is 1 + 1 + 1 + 1 +
    // 2 + 4 + 2 = 12 bytes.
    out.append(char((b.valid ? 0x01 : 0) | (b.rejectBit1 ? 0x02 : 0) | (b.rejectBit2 ? 0x04 : 0)));
    out.append(char(b.field2));
    out.append(char(b.field3));
    putU16(out, b.ibiMs);
    putU32(out, b.beatTimeMs);
    putU16(out, b.sequence);
    return out;
}

} // namespace qv::ble::sim
