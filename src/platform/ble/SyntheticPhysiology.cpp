/*
 * Produces deterministic synthetic body and sensor signals for one simulated wearer, then converts
 * them to the recorder's integer units. Beats and skin-conductance responses are drawn ahead of
 * the query time into sorted deques by one splitmix-based generator and are summed into ECG,
 * impedance and conductance. The other signals are closed-form functions of time, with noise
 * hashed from time, channel and seed. Calls must move forward in time because prune drops old
 * beats, and results depend on the order of calls because every draw advances the shared
 * generator.
 */
#include "SyntheticPhysiology.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::ble::sim {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// One mixing step; uniform feeds its output back as a stream, and noise applies it once to a time
// key as a hash.
std::uint64_t splitmix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Unnormalised bell curve: 1 at x = 0, about 0.61 at one width.
double gauss(double x, double width) { return std::exp(-0.5 * (x * x) / (width * width)); }

// One heartbeat's waves relative to its R-peak: offset ms, width ms, lead II and aVF amplitude
// (relative to the R-wave of lead II).
struct Wave
{
    double offsetMs, widthMs, lead1, lead2;
};
constexpr Wave kWaves[] = {
    {-170, 22, 0.045, 0.035}, // P
    {-28, 8, -0.035, -0.02},  // Q
    {0, 10, 1.0, 0.55},       // R
    {28, 10, -0.09, -0.045},  // S
    {260, 46, 0.11, 0.08},    // T
};
// Indexes into kWaves: only the R wave follows the beat's amplitude and only the T wave moves with
// the interval.
constexpr int kRWave = 2;
constexpr int kTWave = 4;

// Shape of a skin-conductance response: quick rise, slow recovery, peak 1.
double scrShape(double sinceOnsetMs)
{
    // A response contributes nothing before its onset, so responses queued ahead of the query time
    // stay silent.
    if (sinceOnsetMs <= 0)
        return 0;
    constexpr double rise = 750, decay = 4000;
    // Peak of exp(-x/decay) - exp(-x/rise), found once.
    static const double peak = [] {
        // Setting the derivative to zero gives the time of the maximum: with rise 750 and decay
        // 4000, tp ≈ 1.674 × 923 ≈ 1545 ms, where the raw value is about 0.552. Dividing by it
        // makes the amplitude the response's height in µS.
        const double tp = std::log(decay / rise) * rise * decay / (decay - rise);
        return std::exp(-tp / decay) - std::exp(-tp / rise);
    }();
    return (std::exp(-sinceOnsetMs / decay) - std::exp(-sinceOnsetMs / rise)) / peak;
}

} // namespace

// m_seed stays unmixed for noise keys, while the stream starts from its mixed value.
SyntheticPhysiology::SyntheticPhysiology(std::uint64_t seed) : m_seed(seed), m_rng(splitmix(seed)) {}

double SyntheticPhysiology::uniform()
{
    m_rng = splitmix(m_rng);
    // Keeps the top 53 bits and divides by 2^53, so the result lies in [0, 1) and never reaches 1.
    return double(m_rng >> 11) * (1.0 / 9007199254740992.0);
}

double SyntheticPhysiology::gaussian()
{
    // Box-Muller; one value per call is enough here.
    const double u1 = std::max(uniform(), 1e-12);
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(kTwoPi * u2);
}

double SyntheticPhysiology::noise(std::uint32_t channel, double tMs) const
{
    // Time is rounded to quarter milliseconds, so repeated queries at the same time return the
    // same value. The channel sits in the top byte so that channels differ.
    const auto key = std::uint64_t(std::llround(tMs * 4.0)) ^ (std::uint64_t(channel) << 56) ^ m_seed;
    return double(splitmix(key) >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

// Only intervals drawn later use the new rate; beats already in m_beats keep theirs.
void SyntheticPhysiology::setHeartRate(double bpm) { m_heartRateBpm = std::clamp(bpm, 25.0, 220.0); }

void SyntheticPhysiology::setRespirationRate(double perMinute, double fromMs)
{
    // The phase is read before the rate changes, so breathing stays continuous at fromMs and only
    // its slope changes. Reading it afterwards would apply the new rate to the time already past.
    m_respAnchorPhase = respirationPhase(fromMs);
    m_respAnchorMs = fromMs;
    m_respPerMinute = std::clamp(perMinute, 2.0, 60.0);
}

double SyntheticPhysiology::respirationPhase(double tMs) const
{
    // At 14 per minute the phase grows by 2π·14/60000 rad per ms, which is 14 cycles per 60000 ms.
    return m_respAnchorPhase + kTwoPi * m_respPerMinute / 60000.0 * (tMs - m_respAnchorMs);
}

double SyntheticPhysiology::respiration(double tMs) const
{
    const double ph = respirationPhase(tMs);
    // Inhalation is a little quicker than exhalation.
    return std::sin(ph) + 0.18 * std::sin(2 * ph + 0.6);
}

void SyntheticPhysiology::extendBeats(double fromMs, double untilMs)
{
    if (!m_beatsStarted) {
        // The heart was beating before the first look at it.
        m_beatsStarted = true;
        const double rr = 60000.0 / m_heartRateBpm;
        // The first beat lies 1500 ms plus up to one mean interval before fromMs, so the earliest
        // query already has a preceding beat with its T wave. It gets the mean interval and
        // amplitude 1.
        m_beats.push_back({fromMs - 1500.0 - rr * uniform(), rr, 1.0});
    }
    // After the loop the last beat is at or beyond untilMs; callers pass a lookahead so the P and
    // Q waves of the next beat are covered.
    while (m_beats.back().timeMs < untilMs) {
        const Beat &last = m_beats.back();
        const double mean = 60000.0 / m_heartRateBpm;
        // Sinus arrhythmia: shorter intervals while breathing in.
        const double rsa = -0.04 * std::sin(respirationPhase(last.timeMs));
        // At 66 bpm the mean is 909 ms; with variability 0.035, a draw of +1 and rsa 0 this gives
        // about 941 ms.
        double rr = mean * (1.0 + rsa + m_hrvFraction * gaussian());
        // Bounds the interval to about 222 down to 25 bpm, whatever the draw.
        rr = std::clamp(rr, 270.0, 2400.0);
        const double t = last.timeMs + rr;
        // Breathing moves the amplitude by up to about ±8 %, and a random 2 % is added on top.
        const double amplitude = 1.0 + 0.07 * respiration(t) + 0.02 * gaussian();
        m_beats.push_back({t, rr, amplitude});
    }
}

void SyntheticPhysiology::prune(double beforeMs)
{
    // At least two beats are kept, and the front goes only while the second beat is also before
    // beforeMs, so the last beat before the cut survives.
    while (m_beats.size() > 2 && m_beats[1].timeMs < beforeMs)
        m_beats.pop_front();
    // Responses are kept 60 s past the cut, longer than the 40 s phasicConductanceUs still sums.
    while (!m_responses.empty() && m_responses.front().first < beforeMs - 60000.0)
        m_responses.pop_front();
}

QList<SyntheticPhysiology::Beat> SyntheticPhysiology::beatsBetween(double fromMs, double toMs)
{
    // Open at fromMs and closed at toMs, so adjacent windows (a, b] and (b, c] never report a beat
    // twice.
    extendBeats(fromMs, toMs + 1000.0);
    QList<Beat> out;
    for (const Beat &b : m_beats)
        if (b.timeMs > fromMs && b.timeMs <= toMs)
            out.append(b);
    return out;
}

std::optional<SyntheticPhysiology::Beat> SyntheticPhysiology::lastBeatAtOrBefore(double tMs)
{
    // Returns empty when every kept beat lies after tMs.
    extendBeats(tMs, tMs + 1000.0);
    std::optional<Beat> found;
    for (const Beat &b : m_beats) {
        if (b.timeMs > tMs)
            break;
        found = b;
    }
    return found;
}

SyntheticPhysiology::Ecg SyntheticPhysiology::ecg(double tMs)
{
    extendBeats(tMs, tMs + 1500.0);
    // Only 6 s of history survives, which is why queries may look back only a few seconds.
    prune(tMs - 6000.0);
    Ecg e;
    for (const Beat &b : m_beats) {
        const double dt = tMs - b.timeMs;
        // Beats are in time order, so once a beat is more than 400 ms ahead, every later one is
        // too.
        if (dt < -400.0)
            break;
        if (dt > 700.0)
            continue;
        // The T wave comes later at slow rates.
        const double tShift = std::sqrt(std::clamp(b.rrMs, 300.0, 2000.0) / 1000.0);
        for (int i = 0; i < 5; ++i) {
            const Wave &w = kWaves[i];
            const double offset = i == kTWave ? w.offsetMs * tShift : w.offsetMs;
            const double g = gauss(dt - offset, w.widthMs);
            const double scale = i == kRWave ? b.amplitude : 1.0;
            e.lead1Mv += w.lead1 * scale * g;
            e.lead2Mv += w.lead2 * scale * g;
        }
    }
    // Wave amplitudes are relative to the lead II R wave, so this converts both leads to mV.
    e.lead1Mv *= m_rAmplitudeMv;
    e.lead2Mv *= m_rAmplitudeMv;
    // Breathing moves the baseline; mains and muscle leave a little noise.
    const double wander = 0.06 * respiration(tMs);
    e.lead1Mv += wander + 0.006 * noise(1, tMs);
    e.lead2Mv += 0.7 * wander + 0.006 * noise(2, tMs);
    return e;
}

double SyntheticPhysiology::thoraxImpedanceOhm(double tMs)
{
    extendBeats(tMs, tMs + 1500.0);
    double cardiac = 0;
    for (const Beat &b : m_beats) {
        const double dt = tMs - b.timeMs;
        // Ejection dips centre 230 ms after R with width 75, so a beat 100 ms ahead adds almost
        // nothing; 900 ms behind is about 9 widths past.
        if (dt < -100.0)
            break;
        if (dt > 900.0)
            continue;
        // Each ejection lowers the impedance briefly (the dZ/dt wave follows the R-peak).
        cardiac += gauss(dt - 230.0, 75.0);
    }
    // Sum of a 24.5 Ω base, ±0.35 Ω breathing, 0.06 Ω per ejection, a 3-minute drift of 0.2 Ω and
    // noise.
    return 24.5 + 0.35 * respiration(tMs) - 0.06 * cardiac + 0.2 * std::sin(kTwoPi * tMs / 180000.0)
        + 0.002 * noise(3, tMs);
}

void SyntheticPhysiology::addSkinResponse(double atMs, double amplitudeUs)
{
    // Inserting at lower_bound keeps the deque sorted by onset, which phasicConductanceUs needs to
    // stop at the first future onset. A new response goes before any with the same onset.
    auto it = std::lower_bound(m_responses.begin(), m_responses.end(), atMs,
                               [](const std::pair<double, double> &r, double t) { return r.first < t; });
    m_responses.insert(it, {atMs, amplitudeUs});
}

void SyntheticPhysiology::extendResponses(double untilMs)
{
    if (!m_responsesStarted) {
        m_responsesStarted = true;
        // The first call back-fills 30 s so the signal starts with past responses.
        m_responsesUntilMs = untilMs - 30000.0;
    }
    // One trial per 1000 ms slot, each slot drawn once however often it is queried; at 2.5 per
    // minute the chance per slot is about 0.042.
    while (m_responsesUntilMs < untilMs) {
        const double step = 1000.0;
        // A response starts in this second with the rate's probability.
        if (m_scrPerMinute > 0 && uniform() < m_scrPerMinute / 60.0) {
            // Drawn one after the other: the order in which a call's arguments are evaluated is
            // the compiler's, and each draw moves the generator on.
            const double amplitude = 0.15 + 0.6 * uniform();
            // The onset is uniform within the slot.
            const double onset = m_responsesUntilMs + step * uniform();
            addSkinResponse(onset, amplitude);
        }
        m_responsesUntilMs += step;
    }
}

double SyntheticPhysiology::phasicConductanceUs(double tMs)
{
    extendResponses(tMs + 2000.0);
    double sum = 0;
    for (const auto &[onset, amplitude] : m_responses) {
        // Sorted order lets the loop stop at the first future onset. After 40 s a response has
        // fallen below 0.0001 of its peak.
        if (onset > tMs)
            break;
        if (tMs - onset < 40000.0)
            sum += amplitude * scrShape(tMs - onset);
    }
    return sum;
}

double SyntheticPhysiology::skinConductanceUs(double tMs)
{
    // Two slow sines add up to ±0.75 µS around the base level.
    const double tonic = m_sclBaseUs + 0.5 * std::sin(kTwoPi * tMs / 300000.0) + 0.25 * std::sin(kTwoPi * tMs / 97000.0 + 1.0);
    // The 0.05 µS floor keeps the result positive when the base is set low.
    return std::max(0.05, tonic + phasicConductanceUs(tMs) + 0.004 * noise(4, tMs));
}

SyntheticPhysiology::Motion SyntheticPhysiology::motion(double tMs) const
{
    Motion m;
    const double breathe = respiration(tMs);
    // Seated, breathing, with a slow sway.
    const double sway = std::sin(kTwoPi * tMs / 7300.0);
    m.upG = 0.985 + 0.004 * breathe + 0.003 * noise(5, tMs);
    m.rightG = 0.05 + 0.02 * sway + 0.003 * noise(6, tMs);
    m.forwardG = 0.16 + 0.01 * breathe + 0.003 * noise(7, tMs);
    m.rollDps = 1.5 * std::cos(kTwoPi * tMs / 7300.0) + 0.4 * noise(8, tMs);
    m.pitchDps = 0.8 * std::cos(kTwoPi * tMs / 4300.0) + 0.4 * noise(9, tMs);
    m.yawDps = 0.3 * noise(10, tMs);
    return m;
}

SyntheticPhysiology::Field SyntheticPhysiology::magneticField(double tMs) const
{
    const double a = 0.05 * std::sin(kTwoPi * tMs / 7300.0);
    return {0.22 + a + 0.002 * noise(11, tMs), -0.08 + 0.5 * a + 0.002 * noise(12, tMs), 0.41 + 0.002 * noise(13, tMs)};
}

double SyntheticPhysiology::airPressurePa(double tMs) const
{
    // Slow drifts with a 10-minute period; the two temperatures below use 15 and 20 minutes.
    return 101325.0 + 6.0 * std::sin(kTwoPi * tMs / 600000.0) + 1.5 * noise(14, tMs);
}

double SyntheticPhysiology::skinTemperatureC(double tMs) const
{
    return 33.4 + 0.3 * std::sin(kTwoPi * tMs / 900000.0) + 0.01 * noise(15, tMs);
}

double SyntheticPhysiology::boardTemperatureC(double tMs) const
{
    return 30.6 + 0.2 * std::sin(kTwoPi * tMs / 1200000.0) + 0.01 * noise(16, tMs);
}

// --- raw units

namespace rawunits {

namespace {
template<typename T>
T clampTo(double v)
{
    const double lo = double(std::numeric_limits<T>::min());
    const double hi = double(std::numeric_limits<T>::max());
    // Clamping to T's range before rounding saturates instead of overflowing, e.g. 20 g × 2048 =
    // 40960 becomes 32767.
    return T(std::llround(std::clamp(v, lo, hi)));
}
} // namespace

std::int32_t ecg(double mv) { return clampTo<std::int32_t>(mv * 10000.0); }
// 24.5 Ω → 5755785 + 5700 = 5761485.
std::int32_t impedance(double ohm) { return clampTo<std::int32_t>(ohm * 234930.0 + 5700.0); }
// 4.5 µS → 156356.7 − 1092 ≈ 155265.
std::int32_t skinConductance(double microSiemens) { return clampTo<std::int32_t>(microSiemens * 3419000.0 / 98.4 - 1092.0); }
// 0.985 g → 2017; saturates past about ±16 g.
std::int16_t acceleration(double g) { return clampTo<std::int16_t>(g * 2048.0); }
std::int16_t magneticField(double gauss) { return clampTo<std::int16_t>(gauss * 2048.0); }
// Rounds to whole °/s, so noise of ±0.4 mostly disappears.
std::int16_t rotation(double dps) { return clampTo<std::int16_t>(dps); }
std::int32_t adcTemperature(double celsius)
{
    return clampTo<std::int32_t>((celsius + 271.530612244898) / 0.0005838822939300112);
}
// 33.4 °C → 8.4 × 132.48 ≈ 1113.
std::int16_t motionTemperature(double celsius) { return clampTo<std::int16_t>((celsius - 25.0) * 132.48); }
// 3.7 V → 1913.5, and llround gives 1914.
std::int16_t batteryVoltage(double volts) { return clampTo<std::int16_t>(volts * 1024.0 / 1.98); }

std::pair<double, double> pressureFromRaw(std::int32_t rawDruk, std::int32_t rawTemperature)
{
    const double t = double(rawTemperature) / 524288.0;
    const double p = double(rawDruk) / 253952.0;
    double a = ((-1543.0 * p - 10553.0) * p - 55829.0) * p + 82807.0;
    a = a + (-2789.0 * t);
    const double druk = (t * p) * (108.0 * p + 1520.0) + a;
    // The temperature line is the exact inverse of the one in pressureSensor.
    return {druk, t * (-288.0) + 111.0};
}

std::pair<std::int32_t, std::int32_t> pressureSensor(double pascal, double celsius)
{
    // 33.4 °C → 0.26944 → raw 141266.
    const double t = (111.0 - celsius) / 288.0;
    const auto rawT = clampTo<std::int32_t>(t * 524288.0);
    // The rounded raw temperature is used, so the solved pressure matches what pressureFromRaw
    // computes from rawT.
    const double tq = double(rawT) / 524288.0;
    // Newton on the compensation polynomial; it is monotonic near sea-level pressures.
    auto f = [tq](double p) {
        const double a = ((-1543.0 * p - 10553.0) * p - 55829.0) * p + 82807.0 - 2789.0 * tq;
        return (tq * p) * (108.0 * p + 1520.0) + a;
    };
    // Newton from -0.35 for up to 12 steps, with a central-difference slope; a zero slope stops it
    // early.
    double p = -0.35;
    for (int i = 0; i < 12; ++i) {
        const double h = 1e-6;
        const double d = (f(p + h) - f(p - h)) / (2 * h);
        if (d == 0)
            break;
        p -= (f(p) - pascal) / d;
    }
    // Rounding p to an integer means the round trip is close but not exact.
    return {clampTo<std::int32_t>(p * 253952.0), rawT};
}

} // namespace rawunits

} // namespace qv::ble::sim
