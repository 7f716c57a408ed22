/*
 * Serialises the legacy recorder blocks and slices the resulting byte stream into notifications.
 * Each block builder starts from header(), then appends its fields in a fixed order, all
 * little-endian, and pads with zero 16-bit words so the total matches its length constant. append
 * collects blocks in m_pending. takePackets cuts whole packets from the front and keeps any
 * remainder for the next call unless flushing is asked for.
 */
#include "LegacyStreamEncoder.h"

#include <QtEndian>

#include <algorithm>

namespace qv::ble::sim {

namespace {

void putU32(QByteArray &out, std::uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// The signed value's two's-complement bits are written unchanged.
void putI32(QByteArray &out, std::int32_t v) { putU32(out, std::uint32_t(v)); }

void putI16(QByteArray &out, std::int16_t v)
{
    char b[2];
    qToLittleEndian(std::uint16_t(v), b);
    out.append(b, 2);
}

} // namespace

QByteArray LegacyStreamEncoder::header(char letter, int totalLength, std::uint16_t upperBits)
{
    // For example, letter 'B' (0x42) with length 12 gives 0x00000C42, written as 42 0C 00 00.
    // Length and upper bits are masked to 12 bits each, so neither can spill into the other's
    // field.
    const std::uint32_t word = std::uint32_t(std::uint8_t(letter)) | (std::uint32_t(totalLength & 0xFFF) << 8)
        | (std::uint32_t(upperBits & 0xFFF) << 20);
    QByteArray out;
    putU32(out, word);
    return out;
}

QByteArray LegacyStreamEncoder::blockA(const LegacyASample &s)
{
    QByteArray out = header('A', kALength);
    // Header 4 bytes plus seven 32-bit fields is 32, which is kALength.
    out.reserve(kALength);
    putU32(out, s.time);
    putU32(out, s.status);
    putI32(out, s.Z0);
    putI32(out, s.ECG2);
    putI32(out, s.V_source);
    putI32(out, s.ECG1);
    putI32(out, s.temperatureRaw);
    return out;
}

QByteArray LegacyStreamEncoder::blockB(std::uint32_t time, std::int16_t voltageRaw)
{
    QByteArray out = header('B', kBLength);
    putU32(out, time);
    putI16(out, voltageRaw);
    // Header 4, time 4, voltage 2 and pad 2 make kBLength, 12.
    putI16(out, 0); // padding to the word
    return out;
}

QByteArray LegacyStreamEncoder::blockD(std::uint32_t time, std::int32_t rawDruk, std::int32_t rawTemperature)
{
    QByteArray out = header('D', kDLength);
    putU32(out, time);
    putI32(out, rawDruk);
    putI32(out, rawTemperature);
    // Header 4, time 4 and two 32-bit values make kDLength, 16.
    return out;
}

QByteArray LegacyStreamEncoder::blockG(std::uint32_t time, std::int16_t gx, std::int16_t gy, std::int16_t gz)
{
    QByteArray out = header('G', kGLength);
    putU32(out, time);
    putI16(out, gx);
    putI16(out, gy);
    putI16(out, gz);
    // The zero pad brings 4 + 4 + 3×2 up to kGLength, 16.
    putI16(out, 0);
    return out;
}

QByteArray LegacyStreamEncoder::blockM(const LegacyMSample &s)
{
    QByteArray out = header('M', kMLength);
    putU32(out, s.time);
    putI16(out, s.temperatureRaw);
    putI16(out, s.ax);
    putI16(out, s.ay);
    putI16(out, s.az);
    putI16(out, s.phix);
    putI16(out, s.phiy);
    putI16(out, s.phiz);
    // Header 4, time 4 and seven 16-bit values (14 bytes) make 22; the pad brings it to kMLength,
    // 24.
    putI16(out, 0);
    return out;
}

QByteArray LegacyStreamEncoder::blockI(std::uint32_t time, const QByteArray &utf8)
{
    // 0xFFF (4095) is the largest length the 12-bit field holds. After 8 bytes of header and time,
    // at most 4087 text bytes fit.
    const QByteArray text = utf8.left(0xFFF - 8);
    QByteArray out = header('I', int(8 + text.size()));
    putU32(out, time);
    out.append(text);
    return out;
}

QList<QByteArray> LegacyStreamEncoder::takePackets(int packetSize, bool flushRest)
{
    QList<QByteArray> packets;
    // A size below 1 returns nothing and leaves the stream untouched. With size 0 the loop below
    // would never end.
    if (packetSize < 1)
        return packets;
    qsizetype offset = 0;
    // For example, 70 bytes pending with size 20 give three packets and offset 60. The last 10
    // bytes stay pending, or go out as a fourth, shorter packet when flushRest is set.
    while (m_pending.size() - offset >= packetSize) {
        packets.append(m_pending.mid(offset, packetSize));
        offset += packetSize;
    }
    if (flushRest && offset < m_pending.size()) {
        packets.append(m_pending.mid(offset));
        offset = m_pending.size();
    }
    // The bytes taken are removed in one step at the end, rather than once per packet.
    m_pending.remove(0, offset);
    return packets;
}

} // namespace qv::ble::sim
