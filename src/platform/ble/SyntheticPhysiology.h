#pragma once

#include <QList>

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace qv::ble::sim {

// Body signals of one simulated wearer, as functions of time in milliseconds (the recorder's
// own running time, which never jumps). Deterministic for a given seed and query order: beats and
// skin-conductance responses are drawn forward as time moves on, noise is a hash of the time.
// Queries should move forward; a look back of a few seconds is fine.
class SyntheticPhysiology
{
public:
    struct Beat
    {
        double timeMs = 0;   // R-peak
        double rrMs = 0;     // interval since the previous R-peak
        double amplitude = 1; // relative R amplitude (breathing moves the heart's axis)
    };
    struct Ecg
    {
        double lead1Mv = 0; // lead II
        double lead2Mv = 0; // lead aVF
    };
    struct Motion
    {
        double upG = 0, rightG = 0, forwardG = 0;    // acceleration
        double rollDps = 0, pitchDps = 0, yawDps = 0; // rotation rate
    };
    struct Field
    {
        double x = 0, y = 0, z = 0; // Gauss
    };

    explicit SyntheticPhysiology(std::uint64_t seed = 1);

    // Takes effect from the next beat on.
    void setHeartRate(double bpm);
    double heartRate() const { return m_heartRateBpm; }
    // Standard deviation of the random beat-to-beat change, as a fraction of the mean interval;
    // breathing adds its own sinus arrhythmia on top.
    void setHeartRateVariability(double fraction) { m_hrvFraction = fraction; }
    // R-wave amplitude of lead II in mV.
    void setEcgAmplitude(double mv) { m_rAmplitudeMv = mv; }
    double ecgAmplitude() const { return m_rAmplitudeMv; }
    void setRespirationRate(double perMinute, double fromMs);
    void setSkinConductanceLevel(double microSiemens) { m_sclBaseUs = microSiemens; }
    // Spontaneous skin-conductance responses per minute (0: none).
    void setSkinResponseRate(double perMinute) { m_scrPerMinute = perMinute; }
    void addSkinResponse(double atMs, double amplitudeUs);

    // Beats whose R-peak lies in (fromMs, toMs].
    QList<Beat> beatsBetween(double fromMs, double toMs);
    // The last R-peak at or before tMs, if any was drawn.
    std::optional<Beat> lastBeatAtOrBefore(double tMs);

    Ecg ecg(double tMs);
    double thoraxImpedanceOhm(double tMs);
    // Breathing, -1 (exhaled) to 1 (inhaled).
    double respiration(double tMs) const;
    double skinConductanceUs(double tMs);
    double phasicConductanceUs(double tMs);
    Motion motion(double tMs) const;
    Field magneticField(double tMs) const;
    double airPressurePa(double tMs) const;
    double skinTemperatureC(double tMs) const;
    double boardTemperatureC(double tMs) const;

    // Deterministic noise in [-1, 1] for a channel and a time.
    double noise(std::uint32_t channel, double tMs) const;

private:
    void extendBeats(double fromMs, double untilMs);
    void extendResponses(double untilMs);
    void prune(double beforeMs);
    double uniform(); // [0, 1)
    double gaussian();
    double respirationPhase(double tMs) const;

    std::uint64_t m_seed;
    std::uint64_t m_rng;
    double m_heartRateBpm = 66;
    double m_hrvFraction = 0.035;
    double m_rAmplitudeMv = 3.4;
    double m_respAnchorMs = 0;
    double m_respAnchorPhase = 0;
    double m_respPerMinute = 14;
    double m_sclBaseUs = 4.5;
    double m_scrPerMinute = 2.5;

    std::deque<Beat> m_beats;
    bool m_beatsStarted = false;
    std::deque<std::pair<double, double>> m_responses; // onset ms, amplitude µS
    double m_responsesUntilMs = -1;
    bool m_responsesStarted = false;
};

// Conversions to the recorder's raw units (the inverse of the app's scale functions and of its
// ingest formulas).
namespace rawunits {
std::int32_t ecg(double mv);                       // 10000 per mV
std::int32_t impedance(double ohm);                // 234930 per Ω above 5700
std::int32_t skinConductance(double microSiemens); // V_source reading of the lock-in circuit
std::int16_t acceleration(double g);               // 2048 per g
std::int16_t magneticField(double gauss);          // 2048 per Gauss
std::int16_t rotation(double dps);                 // 1 per °/s
std::int32_t adcTemperature(double celsius);
std::int16_t motionTemperature(double celsius);
std::int16_t batteryVoltage(double volts);
// Raw pressure-sensor reading (pressure, temperature) for an air pressure and sensor temperature.
std::pair<std::int32_t, std::int32_t> pressureSensor(double pascal, double celsius);
// The sensor's own compensation, as the app computes it back: (pressure Pa, temperature °C).
std::pair<double, double> pressureFromRaw(std::int32_t rawDruk, std::int32_t rawTemperature);
} // namespace rawunits

} // namespace qv::ble::sim
