#pragma once

#include <cstdint>
#include <optional>

namespace qv {

// The header of a RAW or METRICS notification (20 bytes, little-endian). Bytes 0 and 1 and the
// word at 4 are read but carry nothing we use; bytes 18 and 19 are not read.
struct Qor7FrameHeader
{
    std::uint8_t byte0 = 0;
    std::uint8_t byte1 = 0;
    std::uint16_t payloadLength = 0;
    std::uint32_t word4 = 0;
    std::uint64_t timestampUs = 0; // device time, microseconds
    std::uint16_t sampleCount = 0; // samples in a RAW payload
    friend bool operator==(const Qor7FrameHeader &, const Qor7FrameHeader &) = default;
};

// One decoded METRICS frame. A stored point never holds an infinity: a field the recorder sent
// as infinite or not-a-number is not-a-number here.
struct Qor7MetricsPoint
{
    std::uint32_t timeMs = 0; // device milliseconds
    double sclUs = 0;
    double conductanceUs = 0;
    double conductanceRealUs = 0;
    double conductanceImagUs = 0;
    double lockinMag = 0;
    double lockinPhasic = 0;
    double gamma2 = 0;
    double gInphase = 0;
    double phiDeg = 0;
    double gFastUs = 0;
    double conductanceRatio = 0;
    double quality = 0;
    double freqHz = 0;
};

// One VITALS notification: the recorder's own heart-rate figures.
struct QOR7Vitals
{
    enum class HRStatus : std::uint8_t {
        noSignal = 0,
        valid = 1,
        held = 2,
        stale = 3,
        detached = 4,
        locking = 5,
    };

    // The status with this raw value; none for 6 and above.
    static std::optional<HRStatus> statusFromRawValue(std::uint8_t rawValue)
    {
        if (rawValue > std::uint8_t(HRStatus::locking))
            return std::nullopt;
        return HRStatus(rawValue);
    }

    std::uint8_t version = 1;
    std::uint8_t hrBpm = 0;
    std::uint16_t rrMs = 0;
    std::uint8_t confidence = 0;
    std::uint8_t lockState = 0;
    std::uint8_t rejectRatioPct = 0;
    std::uint8_t ecgSource = 0;
    std::uint8_t ecgQualityPct = 0;
    std::uint8_t fallbackReason = 0;
    bool hrValid = false;
    bool hrHeld = false;
    bool electrodeDetached = false;
    bool acquisitionRunning = false;
    HRStatus status = HRStatus::noSignal;
    friend bool operator==(const QOR7Vitals &, const QOR7Vitals &) = default;
};

// One BEAT notification: a beat the recorder detected.
struct Qor7Beat
{
    bool valid = false;
    bool rejectBit1 = false;
    bool rejectBit2 = false;
    std::uint8_t field2 = 0; // carried, not used
    std::uint8_t field3 = 0; // carried, not used
    std::uint16_t ibiMs = 0;
    std::uint32_t beatTimeMs = 0;
    std::uint16_t sequence = 0;
    friend bool operator==(const Qor7Beat &, const Qor7Beat &) = default;
};

} // namespace qv
