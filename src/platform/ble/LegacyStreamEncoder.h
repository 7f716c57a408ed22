#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

namespace qv::ble::sim {

// One sample of the fast analogue channels as the recorder measures it (raw units).
struct LegacyASample
{
    std::uint32_t time = 0;
    std::uint32_t status = 0;
    std::int32_t Z0 = 0;
    std::int32_t ECG2 = 0;
    std::int32_t V_source = 0;
    std::int32_t ECG1 = 0;
    std::int32_t temperatureRaw = 0;
};

struct LegacyMSample
{
    std::uint32_t time = 0;
    std::int16_t temperatureRaw = 0;
    std::int16_t ax = 0, ay = 0, az = 0;
    std::int16_t phix = 0, phiy = 0, phiz = 0;
};

// The recorder's side of the legacy block stream: builds blocks (a 32-bit little-endian header
// word with the letter in bits 0-7 and the total length in bits 8-19, then the payload) and packs
// the byte stream into notifications the way the link does, without regard for block borders.
class LegacyStreamEncoder
{
public:
    static constexpr int kALength = 32;
    static constexpr int kBLength = 12;
    static constexpr int kDLength = 16;
    static constexpr int kGLength = 16;
    static constexpr int kMLength = 24;

    // Header word; `upperBits` fills bits 20-31, which the recorder uses for its own purposes.
    static QByteArray header(char letter, int totalLength, std::uint16_t upperBits = 0);
    static QByteArray blockA(const LegacyASample &s);
    static QByteArray blockB(std::uint32_t time, std::int16_t voltageRaw);
    static QByteArray blockD(std::uint32_t time, std::int32_t rawDruk, std::int32_t rawTemperature);
    static QByteArray blockG(std::uint32_t time, std::int16_t gx, std::int16_t gy, std::int16_t gz);
    static QByteArray blockM(const LegacyMSample &s);
    // Marker: time, then the UTF-8 text with no terminator. Texts longer than a block can hold
    // are cut at 4087 bytes.
    static QByteArray blockI(std::uint32_t time, const QByteArray &utf8);

    // --- the outgoing byte stream
    void append(const QByteArray &bytes) { m_pending.append(bytes); }
    qsizetype pendingBytes() const { return m_pending.size(); }
    void clear() { m_pending.clear(); }
    // Cuts notifications of exactly `packetSize` bytes while that many are pending; with
    // `flushRest` the remainder goes out too, in one shorter notification.
    QList<QByteArray> takePackets(int packetSize, bool flushRest);

private:
    QByteArray m_pending;
};

} // namespace qv::ble::sim
