/*
 * Qt test cases for `filter` and the coefficient sets in `qv::filtercoefficients`. They check
 * outputs for a constant input, the warm-up of an unprimed filter, priming into the steady state,
 * `reset`, small hand-worked coefficient pairs, the constant-input gain of each set, and the
 * per-process shared instances. Each data-driven case pairs a `_data` function that declares
 * columns and rows with a test function that fetches them by the same column names. The
 * steady-state output for a constant input x is worked out as x·sum(B)/sum(A). That is how the
 * priming and gain checks get their expected values.
 */
#include "DigitalFilter.h"

#include <QtTest>

#include <array>
#include <cmath>
#include <thread>

using namespace qv;
using namespace qv::filtercoefficients;

using Coefficients = std::array<double, 5>;
// Lets QTest data columns carry `std::array<double, 5>`. The `QFETCH(Coefficients, …)` calls
// depend on this declaration.
Q_DECLARE_METATYPE(Coefficients)

namespace {

// Adds the five coefficients. The ratio sum(B)/sum(A) is the gain these tests expect for a
// constant input. For example, priming with x expects every output to be x·sum(B)/sum(A).
double sum(const Coefficients &c)
{
    double s = 0.0;
    for (double v : c)
        s += v;
    return s;
}

} // namespace

class TestDigitalFilter : public QObject
{
    Q_OBJECT

private slots:
    void constantInputFirstOutputs_data();
    void constantInputFirstOutputs();
    void warmUpEqualsHundredAndOneSteps_data();
    void warmUpEqualsHundredAndOneSteps();
    void primingStartsInTheSteadyState_data();
    void primingStartsInTheSteadyState();
    void respirationGivesZeroForAnyConstant_data();
    void respirationGivesZeroForAnyConstant();
    void resetStartsAgain();
    void withoutResetItContinues();
    void orderZero();
    void primeSmallExample();
    void primeWithMismatchedArrays();
    void steadyStateGains();
    void sharedInstances();
    void sharedInstanceIsOnePerProcess();
};

void TestDigitalFilter::constantInputFirstOutputs_data()
{
    QTest::addColumn<Coefficients>("A");
    QTest::addColumn<Coefficients>("B");
    QTest::addColumn<bool>("prime");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");

    // Only the respiration row primes, and it gives 0 twice because its B coefficients sum to
    // exactly 0. The unprimed Z0 low-pass row returns the input 12345 unchanged on both steps.
    QTest::newRow("ECG2 band-pass") << ecg2BandPassA << ecg2BandPassB << false << 176.632575 << 174.589294;
    QTest::newRow("Z0 low-pass") << z0LowPassA << z0LowPassB << false << 12345.0 << 12345.0;
    QTest::newRow("Z0 high-pass") << z0HighPassA << z0HighPassB << false << -451.292277 << -495.932828;
    QTest::newRow("respiration band-pass") << respirationBandPassA << respirationBandPassB << true << 0.0 << 0.0;
    QTest::newRow("SCL low-pass") << sclLowPassA << sclLowPassB << false << 12443.649647 << 12439.527946;
}

void TestDigitalFilter::constantInputFirstOutputs()
{
    QFETCH(Coefficients, A);
    QFETCH(Coefficients, B);
    QFETCH(bool, prime);
    QFETCH(double, first);
    QFETCH(double, second);

    // The filter must report back the priming flag it was built with before any step is taken.
    filter f = makeSharedFilter(A, B, prime);
    QCOMPARE(f.primeWithFirstSample(), prime);
    const double y1 = f.step(12345.0);
    const double y2 = f.step(12345.0);
    // The expected figures carry six decimals.
    QVERIFY2(std::fabs(y1 - first) < 1e-6, qPrintable(QString::number(y1, 'f', 9)));
    QVERIFY2(std::fabs(y2 - second) < 1e-6, qPrintable(QString::number(y2, 'f', 9)));
}

void TestDigitalFilter::warmUpEqualsHundredAndOneSteps_data()
{
    QTest::addColumn<Coefficients>("A");
    QTest::addColumn<Coefficients>("B");
    QTest::addColumn<double>("c");
    QTest::newRow("ECG2 band-pass") << ecg2BandPassA << ecg2BandPassB << -8388608.0;
    QTest::newRow("Z0 high-pass") << z0HighPassA << z0HighPassB << 2147483647.0;
    QTest::newRow("SCL low-pass") << sclLowPassA << sclLowPassB << 777.0;
}

void TestDigitalFilter::warmUpEqualsHundredAndOneSteps()
{
    QFETCH(Coefficients, A);
    QFETCH(Coefficients, B);
    QFETCH(double, c);

    // A fresh unprimed filter has no last filtered value until its first step. The checks below
    // require that first step to warm it up.
    filter warm = makeSharedFilter(A, B, false);
    QVERIFY(!warm.lastFilteredData());
    const double first = warm.step(c);

    // A filter that is already running (so it does not warm up) from a zero delay line.
    filter reference = makeSharedFilter(A, B, false);
    // Giving the reference filter a last filtered value marks it as running, so its steps start
    // from the zero delay line without a warm-up.
    reference.setLastFilteredData(0.0);
    double y = 0.0;
    // The first warm-up output must equal the 101st output of the running filter under the same
    // constant. Its delay line must match too.
    for (int i = 0; i < 101; ++i)
        y = reference.step(c);
    QCOMPARE(first, y);
    QCOMPARE(warm.state(), reference.state());
    QCOMPARE(*warm.lastFilteredData(), first);
}

void TestDigitalFilter::primingStartsInTheSteadyState_data()
{
    QTest::addColumn<Coefficients>("A");
    QTest::addColumn<Coefficients>("B");
    QTest::addColumn<double>("x");
    QTest::newRow("Z0 low-pass set") << z0LowPassA << z0LowPassB << 12345.0;
    QTest::newRow("SCL low-pass set") << sclLowPassA << sclLowPassB << -40000.0;
    QTest::newRow("ECG2 band-pass set") << ecg2BandPassA << ecg2BandPassB << 1000000.0;
}

void TestDigitalFilter::primingStartsInTheSteadyState()
{
    QFETCH(Coefficients, A);
    QFETCH(Coefficients, B);
    QFETCH(double, x);

    filter f = makeSharedFilter(A, B, true);
    // For example, with the SCL set and x = -40000, each of the 50 outputs must lie within
    // 1e-9·40000 = 4e-5 of this value.
    const double yss = (x * sum(B)) / sum(A);
    for (int i = 0; i < 50; ++i) {
        const double y = f.step(x);
        QVERIFY2(std::fabs(y - yss) <= 1e-9 * std::max(1.0, std::fabs(x)),
                 qPrintable(QStringLiteral("step %1: %2 vs %3").arg(i).arg(y, 0, 'g', 17).arg(yss, 0, 'g', 17)));
    }
    // The delay line has one more entry than the priming fills. That entry reads 0 after 50 steps.
    QCOMPARE(f.state().back(), 0.0); // the last delay-line entry is never written
}

void TestDigitalFilter::respirationGivesZeroForAnyConstant_data()
{
    QTest::addColumn<double>("x");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("12345") << 12345.0;
    QTest::newRow("int32 min") << -2147483648.0;
    QTest::newRow("int32 max") << 2147483647.0;
}

void TestDigitalFilter::respirationGivesZeroForAnyConstant()
{
    QFETCH(double, x);
    // Because B sums to zero, the steady state is 0 for any constant, including both int32
    // extremes. Priming puts the filter there from the first step.
    QCOMPARE(sum(respirationBandPassB), 0.0);
    filter f = makeSharedFilter(respirationBandPassA, respirationBandPassB, true);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(f.step(x), 0.0);
}

void TestDigitalFilter::resetStartsAgain()
{
    // Priming: after a reset the next sample primes again, so a new constant gives 0 at once.
    filter resp = makeSharedFilter(respirationBandPassA, respirationBandPassB, true);
    // Thirty steps at 1000 settle the filter. The jump to 5000 then gives a non-zero output, which
    // proves the filter is not simply returning 0.
    for (int i = 0; i < 30; ++i)
        resp.step(1000.0);
    QVERIFY(resp.step(5000.0) != 0.0); // a step in the input rings through the band-pass
    // After the reset there is no last filtered value and the delay line is back to its initial
    // state. The next sample therefore primes again.
    resp.reset();
    QVERIFY(!resp.lastFilteredData());
    QCOMPARE(resp.state(), resp.initialState());
    QCOMPARE(resp.step(5000.0), 0.0);

    // Warm-up: after a reset the filter behaves like a fresh one.
    filter z0 = makeSharedFilter(z0HighPassA, z0HighPassB, false);
    // The inputs 0, 37, 74, … leave a non-zero delay line. After the reset, both the warm-up step
    // and the step after it must match a fresh filter.
    for (int i = 0; i < 30; ++i)
        z0.step(double(i * 37));
    z0.reset();
    filter fresh = makeSharedFilter(z0HighPassA, z0HighPassB, false);
    QCOMPARE(z0.step(4321.0), fresh.step(4321.0));
    QCOMPARE(z0.step(4000.0), fresh.step(4000.0));
}

void TestDigitalFilter::withoutResetItContinues()
{
    filter running = makeSharedFilter(z0LowPassA, z0LowPassB, false);
    running.step(100.0);
    running.step(200.0);
    filter fresh = makeSharedFilter(z0LowPassA, z0LowPassB, false);
    // The running filter does not warm up again on the next sample.
    QVERIFY(running.step(5000.0) != fresh.step(5000.0));
}

void TestDigitalFilter::orderZero()
{
    // Order zero: y = 2.5·x / 1, so 4 gives 10 and -2 gives -5. The single delay-line entry stays
    // 0.
    filter f({1.0}, {2.5}, false);
    QCOMPARE(f.step(4.0), 10.0);
    QCOMPARE(f.step(-2.0), -5.0);
    QCOMPARE(f.state(), std::vector<double>{0.0});
}

void TestDigitalFilter::primeSmallExample()
{
    // With A = {1, 1} and B = {1, -1}, the steady state for 7 is 7·(1 − 1)/(1 + 1) = 0. Priming
    // writes -7 into the first entry and records 0 as the last filtered value.
    filter f({1.0, 1.0}, {1.0, -1.0}, true);
    f.prime(7.0);
    QCOMPARE(f.state(), (std::vector<double>{-7.0, 0.0}));
    QCOMPARE(*f.lastFilteredData(), 0.0);
    // The step that follows returns the steady state 0.
    QCOMPARE(f.step(7.0), 0.0);
}

void TestDigitalFilter::primeWithMismatchedArrays()
{
    // A has three coefficients and B has two. Priming discards the state set just before it and
    // restores the initial state.
    filter f({1.0, 0.5, 0.25}, {1.0, 1.0}, true);
    f.setState({3.0, 2.0, 1.0});
    f.prime(10.0);
    QCOMPARE(f.state(), f.initialState());
    QCOMPARE(*f.lastFilteredData(), 0.0);
    // Stepping a mismatched set stays within the shorter array.
    QVERIFY(std::isfinite(f.step(1.0)));

    // An order-zero pair also reads 0 as its last filtered value after `prime`.
    filter single({1.0}, {1.0}, true);
    single.prime(5.0);
    QCOMPARE(*single.lastFilteredData(), 0.0);
}

void TestDigitalFilter::steadyStateGains()
{
    // The low-pass sets pass a constant; the others block it.
    QVERIFY(std::fabs(sum(z0LowPassB) / sum(z0LowPassA) - 1.0) < 1e-11);
    QVERIFY(std::fabs(sum(sclLowPassB) / sum(sclLowPassA) - 1.0) < 1e-11);
    QVERIFY(std::fabs(sum(ecg2BandPassB) / sum(ecg2BandPassA)) < 1e-10);
    QVERIFY(std::fabs(sum(z0HighPassB) / sum(z0HighPassA)) < 1e-10);
    QCOMPARE(sum(respirationBandPassB), 0.0);
}

void TestDigitalFilter::sharedInstances()
{
    // Pairs a reference to each shared filter with the coefficients and priming flag it must hold.
    struct Expect
    {
        filter &f;
        Coefficients A, B;
        bool prime;
    };
    const Expect all[] = {
        {sharedEcg2BandPassFilter(), ecg2BandPassA, ecg2BandPassB, false},
        {sharedZ0LowPassFilter(), z0LowPassA, z0LowPassB, false},
        {sharedZ0HighPassFilter(), z0HighPassA, z0HighPassB, false},
        {sharedRespirationBandPassFilter(), respirationBandPassA, respirationBandPassB, true},
        {sharedSclLowPassFilter(), sclLowPassA, sclLowPassB, false},
    };
    for (const Expect &e : all) {
        QCOMPARE(e.f.A(), std::vector<double>(e.A.begin(), e.A.end()));
        QCOMPARE(e.f.B(), std::vector<double>(e.B.begin(), e.B.end()));
        QCOMPARE(e.f.primeWithFirstSample(), e.prime);
        // Every shared filter starts from a delay line of five zeros.
        QCOMPARE(e.f.initialState(), std::vector<double>(5, 0.0));
    }
    QVERIFY(&sharedZ0LowPassFilter() != &sharedZ0HighPassFilter());
}

void TestDigitalFilter::sharedInstanceIsOnePerProcess()
{
    // Two threads make the first calls to two shared accessors at the same time. Both threads, and
    // a later call on the main thread, must get the same address.
    filter *seen[4] = {};
    std::thread t1([&] { seen[0] = &sharedSclLowPassFilter(); seen[1] = &sharedEcg2BandPassFilter(); });
    std::thread t2([&] { seen[2] = &sharedSclLowPassFilter(); seen[3] = &sharedEcg2BandPassFilter(); });
    t1.join();
    t2.join();
    QCOMPARE(seen[0], seen[2]);
    QCOMPARE(seen[1], seen[3]);
    QCOMPARE(seen[0], &sharedSclLowPassFilter());
}

QTEST_GUILESS_MAIN(TestDigitalFilter)
#include "tst_digitalfilter.moc"
