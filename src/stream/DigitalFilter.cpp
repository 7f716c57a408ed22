/*
 * Runs IIR filters one sample at a time over a delay line, and holds five process-wide instances.
 * Every setter, prime and reset ends in updateOrder, which takes the order from the shortest of A,
 * B and the state and caches order-four coefficients for the inline step. While the filter has no
 * last output, the next sample goes through stepAnyOrder, which primes or warms up first. After
 * that, samples go through the inline step or stepOnce.
 */
#include "DigitalFilter.h"

#include <algorithm>
#include <cmath>

namespace qv {

filter::filter(std::vector<double> A, std::vector<double> B, bool primeWithFirstSample)
    : m_A(std::move(A))
    , m_B(std::move(B))
    , m_state(m_A.size(), 0.0)
    , m_initialState(m_A.size(), 0.0)
    , m_primeWithFirstSample(primeWithFirstSample)
{
    updateOrder();
}

void filter::setA(std::vector<double> A)
{
    m_A = std::move(A);
    updateOrder();
}

void filter::setB(std::vector<double> B)
{
    m_B = std::move(B);
    updateOrder();
}

void filter::setState(std::vector<double> state)
{
    m_state = std::move(state);
    updateOrder();
}

void filter::updateOrder()
{
    // Example: A and B of five entries and a state of three give order two, so the step touches
    // only z[0..2] and coefficients up to index 2.
    const std::size_t n = std::min({m_A.size(), m_B.size(), m_state.size()});
    m_usable = n > 0;
    m_order = m_usable ? int(n) - 1 : 0;
    // Order four means every list has at least five entries, so copying five stays in bounds.
    if (m_order == 4) {
        std::copy_n(m_A.begin(), 5, m_a4.begin());
        std::copy_n(m_B.begin(), 5, m_b4.begin());
    }
}

double filter::stepOnce(double x)
{
    // The 0.0 output marks the filter as started, so later calls skip priming and warm-up.
    if (!m_usable) {
        m_lastFilteredData = 0.0;
        return 0.0;
    }
    double *z = m_state.data();
    const double *a = m_A.data();
    const double *b = m_B.data();
    const double y = x * b[0] + z[0];
    // Each z[i] is written after z[i + 1] was read, so z[i + 1] still holds the previous sample's
    // value. The last entry is never written.
    for (int i = 0; i < m_order; ++i)
        z[i] = (x * b[i + 1] + z[i + 1]) - y * a[i + 1];
    m_lastFilteredData = y;
    return y;
}

double filter::stepAnyOrder(double x)
{
    // Only an empty last output counts as not started; a stored 0.0 does not.
    if (!m_lastFilteredData) {
        if (m_primeWithFirstSample) {
            prime(x);
        } else {
            // Warm-up: run the first sample through the filter so it starts near its steady state.
            m_lastFilteredData = 0.0;
            for (int i = 0; i < warmUpSteps; ++i)
                stepOnce(x);
        }
    }
    return stepOnce(x);
}

void filter::prime(double x)
{
    // Priming needs at least one feedback coefficient and lists of equal length. Otherwise the
    // creation state comes back, and the 0.0 output marks the filter started, so the sample goes
    // straight through stepOnce.
    if (m_A.size() < 2 || m_A.size() != m_B.size()) {
        m_state = m_initialState;
        m_lastFilteredData = 0.0;
        updateOrder();
        return;
    }
    double sA = 0.0;
    double sB = 0.0;
    for (double a : m_A)
        sA += a;
    for (double b : m_B)
        sB += b;
    // The steady output is x times the DC gain sum(B)/sum(A). For example, x = 10, sB = 2 and sA =
    // 4 give 5. A near-zero sA gives 0.
    const double yss = std::fabs(sA) > 1e-12 ? (x * sB) / sA : 0.0;

    const std::size_t n = m_A.size() - 1;
    std::vector<double> z(n + 1, 0.0);
    // Fills the delay line backwards from z[n] = 0, since each z[k] needs z[k + 1]. It is
    // stepOnce's recurrence with the output held at yss.
    for (std::size_t k = n; k-- > 0;)
        z[k] = (x * m_B[k + 1] + z[k + 1]) - yss * m_A[k + 1];
    // The new delay line has A.size() entries, which may differ from the old one, so the order is
    // recomputed.
    m_state = std::move(z);
    m_lastFilteredData = yss;
    updateOrder();
}

void filter::reset()
{
    m_state = m_initialState;
    // An empty last output makes the next step prime or warm up again.
    m_lastFilteredData.reset();
    updateOrder();
}

filter makeSharedFilter(const std::array<double, 5> &A, const std::array<double, 5> &B,
                        bool primeWithFirstSample)
{
    // The delay line and initial state take the length of A, so both are five zeros.
    return filter(std::vector<double>(A.begin(), A.end()), std::vector<double>(B.begin(), B.end()),
                  primeWithFirstSample);
}

// Function-local statics: built once, on first use from any thread, and kept for the process.
filter &sharedEcg2BandPassFilter()
{
    using namespace filtercoefficients;
    static filter f = makeSharedFilter(ecg2BandPassA, ecg2BandPassB, false);
    return f;
}

filter &sharedZ0LowPassFilter()
{
    using namespace filtercoefficients;
    static filter f = makeSharedFilter(z0LowPassA, z0LowPassB, false);
    return f;
}

filter &sharedZ0HighPassFilter()
{
    using namespace filtercoefficients;
    static filter f = makeSharedFilter(z0HighPassA, z0HighPassB, false);
    return f;
}

filter &sharedRespirationBandPassFilter()
{
    using namespace filtercoefficients;
    // The only shared filter built to prime: its first sample sets the steady state instead of a
    // warm-up.
    static filter f = makeSharedFilter(respirationBandPassA, respirationBandPassB, true);
    return f;
}

filter &sharedSclLowPassFilter()
{
    using namespace filtercoefficients;
    static filter f = makeSharedFilter(sclLowPassA, sclLowPassB, false);
    return f;
}

} // namespace qv
