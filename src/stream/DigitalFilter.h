#pragma once

#include <array>
#include <optional>
#include <vector>

namespace qv {

// An IIR filter in direct form II transposed, driven one sample at a time. It starts itself on
// the first sample it sees: either in the steady state of that sample (priming) or by running the
// sample through itself 100 times (warm-up). Not thread-safe: the shared instances are used by
// the ingest under the stream-data lock.
class filter
{
public:
    // `A` are the denominator coefficients (A[0] is taken as 1 and never read), `B` the numerator
    // ones; both of the same length. The delay line starts at zeros.
    filter(std::vector<double> A, std::vector<double> B, bool primeWithFirstSample);

    // Filters one sample.
    double step(double x)
    {
        // The shared filters are all of order four: their step is written out, coefficients and
        // delay line read once, in the same order of operations as the general loop.
        if (m_order == 4 && m_lastFilteredData) [[likely]] {
            const double *a = m_a4.data();
            const double *b = m_b4.data();
            double *z = m_state.data();
            const double b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3], b4 = b[4];
            const double a1 = a[1], a2 = a[2], a3 = a[3], a4 = a[4];
            const double z0 = z[0], z1 = z[1], z2 = z[2], z3 = z[3], z4 = z[4];
            const double y = x * b0 + z0;
            z[0] = (x * b1 + z1) - y * a1;
            z[1] = (x * b2 + z2) - y * a2;
            z[2] = (x * b3 + z3) - y * a3;
            z[3] = (x * b4 + z4) - y * a4;
            *m_lastFilteredData = y;
            return y;
        }
        return stepAnyOrder(x);
    }
    // Sets the delay line to the steady state of the constant input x.
    void prime(double x);
    // Back to the delay line of creation, so the next sample starts the filter again.
    void reset();

    const std::vector<double> &A() const { return m_A; }
    const std::vector<double> &B() const { return m_B; }
    const std::vector<double> &state() const { return m_state; }
    const std::vector<double> &initialState() const { return m_initialState; }
    std::optional<double> lastFilteredData() const { return m_lastFilteredData; }
    bool primeWithFirstSample() const { return m_primeWithFirstSample; }

    void setA(std::vector<double> A);
    void setB(std::vector<double> B);
    void setState(std::vector<double> state);
    void setLastFilteredData(std::optional<double> value) { m_lastFilteredData = value; }

    // Number of warm-up steps on the first sample of a filter that does not prime.
    static constexpr int warmUpSteps = 100;

private:
    double stepAnyOrder(double x);
    double stepOnce(double x);
    void updateOrder();

    std::vector<double> m_A;
    std::vector<double> m_B;
    std::vector<double> m_state;
    std::optional<double> m_lastFilteredData;
    std::vector<double> m_initialState;
    bool m_primeWithFirstSample;
    // Taps the step may touch: one less than the shortest of A, B and the delay line, so that a
    // mismatched set can never read past an array.
    int m_order = 0;
    bool m_usable = false;
    // A and B of an order-four filter, inside the object: the written-out step reads them
    // without going through the lists. Set whenever the order is.
    std::array<double, 5> m_a4{}, m_b4{};
};

// Builds one of the process-wide filters: five zeros as delay line and initial state.
filter makeSharedFilter(const std::array<double, 5> &A, const std::array<double, 5> &B,
                        bool primeWithFirstSample);

// The five process-wide filters of the legacy ingest, each made once on first use from any
// thread. Only the respiration band-pass is ever reset (at a recording start).
filter &sharedEcg2BandPassFilter();        // ECG2 -> filterdECG2, 1 to 15 Hz at 100 Hz
filter &sharedZ0LowPassFilter();           // Z0 -> filterdZ0, 40 Hz
filter &sharedZ0HighPassFilter();          // Z0 -> filterdZ0_dZ, 1 Hz
filter &sharedRespirationBandPassFilter(); // Z0 -> filterdZ0_Resp, 0.015 to 0.5 Hz, primed
filter &sharedSclLowPassFilter();          // V_source -> scl, 2 Hz

// The coefficient sets of the shared filters (Butterworth, bilinear transform, 100 Hz records).
namespace filtercoefficients {
inline constexpr std::array<double, 5> ecg2BandPassA{1.0, -2.736180357480408, 2.813569849517562, -1.369919874774828, 0.294636527587915};
inline constexpr std::array<double, 5> ecg2BandPassB{0.117351036724607, 0.0, -0.234702073449215, 0.0, 0.117351036724607};
inline constexpr std::array<double, 5> z0LowPassA{1.0, 2.369513007182038, 2.31398841441588, 1.054665405878567, 0.187379492368185};
inline constexpr std::array<double, 5> z0LowPassB{0.432846644990292, 1.731386579961167, 2.597079869941751, 1.731386579961167, 0.432846644990292};
inline constexpr std::array<double, 5> z0HighPassA{1.0, -3.835825540647346, 5.520819136622222, -3.53353521946301, 0.848555999266476};
inline constexpr std::array<double, 5> z0HighPassB{0.921170993499941, -3.684683973999764, 5.527025960999645, -3.684683973999764, 0.921170993499941};
inline constexpr std::array<double, 5> respirationBandPassA{1.0, -3.956851910121776, 5.871524539990752, -3.872492098890918, 0.957819469880064};
inline constexpr std::array<double, 5> respirationBandPassB{0.000227243912706833, 0.0, -0.000454487825413666, 0.0, 0.000227243912706833};
inline constexpr std::array<double, 5> sclLowPassA{1.0, -3.671729089161934, 5.067998386734185, -3.1159669252017417, 0.7199103272918701};
inline constexpr std::array<double, 5> sclLowPassB{1.3293728898752963e-05, 5.317491559501185e-05, 7.976237339251778e-05, 5.317491559501185e-05, 1.3293728898752963e-05};
} // namespace filtercoefficients

} // namespace qv
