#pragma once

#include <QByteArray>
#include <QList>

#include <array>
#include <cstdint>

namespace qv::ble::sim {

// What one METRICS frame carries (the skin-conductance lock-in results).
struct Qor7MetricsValues
{
    float lockinMag = 0;
    float lockinPhasic = 0;
    float gamma2 = 0;
    float conductanceUs = 0;
    float conductanceRealUs = 0;
    float conductanceImagUs = 0;
    float gInphase = 0;
    float phiDeg = 0;
    float gFastUs = 0;
    float sclUs = 0;
    float conductanceRatio = 0;
    float freqHz = 0;
    std::uint8_t quality = 0;
    // The first 40 payload bytes carry the raw lock-in channels (I and Q per electrode pair,
    // in the device's units), which the app does not read.
    std::array<float, 10> lockinChannels{};
};

struct Qor7VitalsValues
{
    bool hrValid = false;
    bool hrHeld = false;
    bool electrodeDetached = false;
    bool acquisitionRunning = false;
    std::uint8_t status = 0; // 0 no signal, 1 valid, 2 held, 3 stale, 4 detached, 5 locking
    std::uint8_t hrBpm = 0;
    std::uint16_t rrMs = 0;
    std::uint8_t confidence = 0;
    std::uint8_t lockState = 0;
    std::uint8_t rejectRatioPct = 0;
    std::uint8_t ecgSource = 0;
    std::uint8_t ecgQualityPct = 0;
    std::uint8_t fallbackReason = 0;
};

struct Qor7BeatValues
{
    bool valid = true;
    bool rejectBit1 = false;
    bool rejectBit2 = false;
    std::uint8_t field2 = 0;
    std::uint8_t field3 = 0;
    std::uint16_t ibiMs = 0;
    std::uint32_t beatTimeMs = 0;
    std::uint16_t sequence = 0;
};

// The recorder's side of the QOR7 stream. RAW and METRICS notifications are frames: a 20-byte
// header (frame type, version, payload length, sequence number, time stamp in µs, sample count,
// two reserved bytes; little-endian) followed by the payload. VITALS (16 bytes) and BEAT
// (12 bytes) go unframed.
class Qor7FrameEncoder
{
public:
    static constexpr int kHeaderLength = 20;
    static constexpr int kRawSampleLength = 6;
    static constexpr int kMetricsPayloadLength = 92;
    static constexpr std::uint8_t kTypeRaw = 0x01;
    static constexpr std::uint8_t kTypeMetrics = 0x02;
    static constexpr std::uint8_t kVersion = 1;

    static QByteArray header(std::uint8_t type, std::uint16_t payloadLength, std::uint32_t sequence,
                             std::uint64_t timestampUs, std::uint16_t sampleCount);
    // A RAW sample is three signed 16-bit channels: ECG (µV), skin conductance (nS) and
    // acceleration magnitude (mg).
    static QByteArray rawFrame(std::uint32_t sequence, std::uint64_t timestampUs,
                               const QList<std::array<std::int16_t, 3>> &samples);
    static QByteArray metricsPayload(const Qor7MetricsValues &m);
    static QByteArray metricsFrame(std::uint32_t sequence, std::uint64_t timestampUs, const Qor7MetricsValues &m);
    static QByteArray vitals(const Qor7VitalsValues &v);
    static QByteArray beat(const Qor7BeatValues &b);
};

} // namespace qv::ble::sim
