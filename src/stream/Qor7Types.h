#pragma once

#include <cstdint>
#include <optional>

namespace qv {

// One decoded VITALS notification of a QOR7 recorder.
struct QOR7Vitals
{
    enum class HRStatus : std::uint8_t { noSignal = 0, valid = 1, held = 2, stale = 3, detached = 4, locking = 5 };
    // No status for raw values of 6 and above.
    static std::optional<HRStatus> hrStatusFromRaw(std::uint8_t raw)
    {
        if (raw > 5)
            return std::nullopt;
        return static_cast<HRStatus>(raw);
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

    friend bool operator==(const QOR7Vitals &a, const QOR7Vitals &b) = default;
};

// One decoded METRICS frame. A stored point never holds an infinity: non-finite values are NaN.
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

} // namespace qv
