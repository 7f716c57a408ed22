#include "Decimation.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <set>

using namespace qv;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

struct Sample
{
    std::uint32_t time = 0;
    double value = 0;
};

std::vector<Sample> samples(const QList<quint32> &times, const QList<double> &values)
{
    std::vector<Sample> out;
    for (qsizetype i = 0; i < times.size(); ++i)
        out.push_back({times[i], values[i]});
    return out;
}

bool sameValue(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

QList<quint32> evenTimes(int n, quint32 step)
{
    QList<quint32> t;
    for (int i = 0; i < n; ++i)
        t << quint32(i) * step;
    return t;
}

QList<int> allIndices(int n)
{
    QList<int> r;
    for (int i = 0; i < n; ++i)
        r << i;
    return r;
}

} // namespace

class TestDecimation : public QObject
{
    Q_OBJECT
private slots:
    void decimatesAsSpecified_data()
    {
        QTest::addColumn<QList<quint32>>("times");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("maxPoints");
        QTest::addColumn<QList<int>>("kept"); // input indices expected in the output

        QTest::newRow("empty") << QList<quint32>{} << QList<double>{} << 12000 << QList<int>{};

        {
            // At the limit nothing is touched, not even non-finite values.
            QList<double> v;
            for (int i = 0; i < 12000; ++i)
                v << double(i % 7);
            v[0] = NaN;
            v[17] = Inf;
            v[5000] = -Inf;
            v[11999] = NaN;
            QTest::newRow("exactly 12000 unchanged") << evenTimes(12000, 10) << v << 12000 << allIndices(12000);
        }
        {
            // A span of 84,000 ms takes width 30 ms (the first step at or above 84,000 / 2,999):
            // buckets of five points 6 ms apart. Of first, highest, lowest, a fourth and last, the
            // fourth goes; nothing is thinned.
            QList<double> v;
            const double pattern[] = {0, 3, -3, 1, 2};
            for (int i = 0; i < 14001; ++i)
                v << pattern[i % 5];
            QList<int> kept;
            for (int i = 0; i < 14001; ++i) {
                if (i % 5 != 3)
                    kept << i;
            }
            QTest::newRow("14001 zigzag keeps four of five") << evenTimes(14001, 6) << v << 12000 << kept;
        }
        {
            QList<double> v;
            for (int i = 0; i < 14001; ++i)
                v << double(i);
            QList<int> kept;
            for (int j = 0; j < 2800; ++j)
                kept << 5 * j << 5 * j + 4;
            kept << 14000;
            QTest::newRow("14001 rising keeps 5601") << evenTimes(14001, 6) << v << 12000 << kept;
        }
        {
            // The same stretch from another start: buckets lie on the clock, not on the first
            // point, so [30..59] is the bucket it was; the first run is the rest of [0..29].
            QList<quint32> t;
            QList<double> v;
            for (int i = 0; i < 14001; ++i) {
                t << quint32(12 + 6 * i);
                v << double(i);
            }
            QList<int> kept{0, 2};
            for (int j = 0; j < 2799; ++j)
                kept << 3 + 5 * j << 7 + 5 * j;
            kept << 13998 << 14000;
            QTest::newRow("buckets stay on the clock") << t << v << 12000 << kept;
        }
        // Width 9 ms: index 9 opens bucket 1; a constant stretch keeps its ends only.
        QTest::newRow("constant stretch") << evenTimes(10, 1) << QList<double>(10, 5.0) << 4 << QList<int>{0, 8, 9};
        // Width 9 ms, buckets [0..8] [9..17]; of equal extremes the earliest is the candidate.
        QTest::newRow("equal extremes, earliest wins")
            << evenTimes(10, 1) << QList<double>{2, 1, 1, 4, 0, 5, 5, 0, 3, 3} << 8 << QList<int>{0, 4, 5, 8, 9};
        QTest::newRow("documented four-point example")
            << QList<quint32>{0, 5, 6, 7, 8, 9} << QList<double>{1, 3, 3, -1, -1, 2} << 4 << QList<int>{0, 1, 4, 5};
        QTest::newRow("all not-a-number")
            << evenTimes(10, 1) << QList<double>(10, NaN) << 4 << QList<int>{0, 9};
        // Interior infinities go; a non-finite first or last point stays.
        QTest::newRow("non-finite ends kept, interior dropped")
            << evenTimes(10, 1) << QList<double>{NaN, 1, 2, 3, Inf, 5, 6, 7, 8, NaN} << 4 << QList<int>{0, 1, 8, 9};
        // Span below 1 ms: width 1, every point its own run, then thinned by position.
        QTest::newRow("last time before first")
            << QList<quint32>{100, 50, 60, 70, 80, 90} << QList<double>{1, 2, 3, 4, 5, 6} << 4 << QList<int>{0, 2, 3, 5};
        // Width 8 ms: bucket 0 met again after bucket 2 opens a new run of its own.
        QTest::newRow("bucket met again opens a new run")
            << QList<quint32>{0, 1, 2, 3, 20, 1, 2, 3, 8} << QList<double>{0, 5, -5, 1, 9, 3, 3, 3, 0} << 8
            << QList<int>{0, 1, 2, 3, 4, 5, 7, 8};
        QTest::newRow("max below 3 keeps the ends") << evenTimes(6, 1) << QList<double>{1, 9, -9, 2, 3, 4} << 2
                                                    << QList<int>{0, 5};
    }

    void decimatesAsSpecified()
    {
        QFETCH(QList<quint32>, times);
        QFETCH(QList<double>, values);
        QFETCH(int, maxPoints);
        QFETCH(QList<int>, kept);

        const auto input = samples(times, values);
        const auto out = decimateMinMax(input, maxPoints, [](const Sample &s) { return s.value; });
        QCOMPARE(qsizetype(out.size()), kept.size());
        for (qsizetype k = 0; k < kept.size(); ++k) {
            const Sample &expected = input[std::size_t(kept[k])];
            QVERIFY2(out[std::size_t(k)].time == expected.time && sameValue(out[std::size_t(k)].data, expected.value),
                     qPrintable(QStringLiteral("point %1 should be input %2").arg(k).arg(kept[k])));
        }
    }

    // A live window moves on by a few samples each frame. Where two windows overlap, away from
    // their ends, they must keep the same points: otherwise spikes across the chart change height
    // from frame to frame. Sample steps vary by up to `jitter` ms, as a recorder's clock does.
    void movedWindowKeepsItsPoints_data()
    {
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<int>("jitter");
        QTest::addColumn<int>("windowSeconds");
        QTest::addColumn<int>("moveSamples");
        QTest::newRow("ECG 100/s, 121 s kept, 1/21 s on") << 10 << 0 << 121 << 5;
        QTest::newRow("ECG 100/s, 121 s kept, 1/30 s on") << 10 << 0 << 121 << 3;
        QTest::newRow("200/s with a jittery clock, 121 s") << 5 << 2 << 121 << 9;
        QTest::newRow("slow 10/s, 20 min and a second") << 100 << 0 << 1201 << 1;
    }
    void movedWindowKeepsItsPoints()
    {
        QFETCH(int, stepMs);
        QFETCH(int, jitter);
        QFETCH(int, windowSeconds);
        QFETCH(int, moveSamples);
        const std::size_t windowSamples = std::size_t(windowSeconds) * 1000 / std::size_t(stepMs);
        std::vector<Sample> stream(windowSamples + std::size_t(moveSamples));
        std::mt19937 rng(21);
        std::uniform_int_distribution<int> wobble(-jitter, jitter);
        std::normal_distribution<double> noise(0, 1);
        std::uint32_t t = 7'777'777;
        for (std::size_t i = 0; i < stream.size(); ++i) {
            stream[i] = {t, (i % 83 == 0 ? 50.0 : 0.0) + noise(rng)};
            t += std::uint32_t(stepMs + wobble(rng));
        }
        auto value = [](const Sample &s) { return s.value; };
        const std::span<const Sample> all(stream);
        const auto before = decimateMinMax(all.first(windowSamples), kSnapshotMaxPoints, value);
        const auto after = decimateMinMax(all.last(windowSamples), kSnapshotMaxPoints, value);
        QVERIFY(before.size() <= std::size_t(kSnapshotMaxPoints) && after.size() <= std::size_t(kSnapshotMaxPoints));
        const std::uint32_t from = stream[std::size_t(moveSamples)].time + 1000;
        const std::uint32_t to = stream[windowSamples - 1].time - 1000;
        auto inner = [&](const std::vector<DataBlock> &points) {
            std::vector<DataBlock> out;
            std::copy_if(points.begin(), points.end(), std::back_inserter(out),
                         [&](const DataBlock &p) { return p.time >= from && p.time <= to; });
            return out;
        };
        const auto a = inner(before), b = inner(after);
        QVERIFY(a.size() > std::size_t(kSnapshotMaxPoints) / 4);
        QVERIFY2(a == b, qPrintable(QStringLiteral("%1 and %2 points").arg(a.size()).arg(b.size())));
    }

    // The span of a live window differs by a few samples and the store's trim steps from frame to
    // frame: the bucket width must not. The chart windows with their one-second lead.
    void bucketWidthHoldsForAWindow_data()
    {
        QTest::addColumn<int>("keptSeconds");
        QTest::addColumn<int>("width");
        QTest::newRow("10 s") << 11 << 4;
        QTest::newRow("30 s") << 31 << 11;
        QTest::newRow("60 s") << 61 << 22;
        QTest::newRow("120 s") << 121 << 43;
        QTest::newRow("20 min") << 1201 << 430;
    }
    void bucketWidthHoldsForAWindow()
    {
        QFETCH(int, keptSeconds);
        QFETCH(int, width);
        for (std::int64_t extra = -40; extra <= 250; ++extra) {
            const std::int64_t last = 5'000'000 + std::int64_t(keptSeconds) * 1000 + extra;
            QCOMPARE(detail::DecimationBuckets(5'000'000, last, kSnapshotMaxPoints).width, std::int64_t(width));
        }
    }

    void integerFieldsAndConversions()
    {
        std::vector<A_block> a(3);
        a[0].time = 1;
        a[0].Z0 = -2147483647 - 1;
        a[1].time = 2;
        a[1].Z0 = 7;
        a[2].time = 3;
        a[2].tickDiff = -4;
        const auto z0 = decimateZ0(a);
        QCOMPARE(z0.size(), std::size_t(3));
        QCOMPARE(z0[0], (DataBlock{1, -2147483648.0}));
        QCOMPARE(decimateTickDiff(a)[2], (DataBlock{3, -4.0}));

        // The slow respiration value is divided by 200.0, bit for bit.
        const QList<SlowDataBlock> resp{{10, 0.3}, {20, -123.456}};
        const auto r = decimateRespSlow(resp);
        QCOMPARE(r[0].data, 0.3 / 200.0);
        QCOMPARE(r[1].data, -123.456 / 200.0);

        // QOR7 metrics are placed by `timeMs`.
        Qor7MetricsPoint p;
        p.timeMs = 4000000000u;
        p.sclUs = 2.5;
        QCOMPARE(decimateEdaScl(std::vector<Qor7MetricsPoint>{p})[0], (DataBlock{4000000000u, 2.5}));

        std::vector<M_block> m(1);
        m[0].phiz = -32768;
        QCOMPARE(decimatePhiz(m)[0].data, -32768.0);
    }

    // Random series, checked against the promises: bound, order, ends, and (when no thinning
    // happens) the first, last, lowest and highest finite point of every bucket.
    void randomSeriesKeepPromises()
    {
        std::mt19937 rng(20261214);
        for (int round = 0; round < 300; ++round) {
            const int n = std::uniform_int_distribution<int>(1, 3000)(rng);
            const int maxPoints = std::uniform_int_distribution<int>(2, 1200)(rng);
            std::vector<Sample> input(static_cast<std::size_t>(n));
            std::uint32_t t = std::uniform_int_distribution<std::uint32_t>(0, 4000000000u)(rng);
            std::uniform_int_distribution<int> gap(1, 25), pick(0, 99);
            std::normal_distribution<double> value(0, 100);
            for (auto &s : input) {
                s.time = t;
                t += std::uint32_t(gap(rng));
                const int p = pick(rng);
                s.value = p < 3 ? NaN : p < 5 ? (p == 3 ? Inf : -Inf) : std::round(value(rng)); // ties happen
            }
            const auto out = decimateMinMax(input, maxPoints, [](const Sample &s) { return s.value; });

            QVERIFY(!out.empty());
            QVERIFY(out.size() <= std::size_t(std::max(n, 0)));
            QVERIFY(int(out.size()) <= std::max(maxPoints, 2));
            QCOMPARE(out.front().time, input.front().time);
            QCOMPARE(out.back().time, input.back().time);
            // Map each output point back to its input index (times are unique and rising).
            std::vector<std::size_t> idx;
            for (const auto &p : out) {
                auto it = std::lower_bound(input.begin(), input.end(), p.time,
                                           [](const Sample &s, std::uint32_t time) { return s.time < time; });
                QVERIFY(it != input.end() && it->time == p.time);
                QVERIFY(sameValue(it->value, p.data));
                idx.push_back(std::size_t(it - input.begin()));
            }
            for (std::size_t k = 1; k < idx.size(); ++k)
                QVERIFY(idx[k] > idx[k - 1]);

            if (n <= maxPoints) {
                QCOMPARE(int(out.size()), n);
                continue;
            }
            if (int(out.size()) >= maxPoints)
                continue; // may have been thinned
            const std::int64_t width =
                detail::DecimationBuckets(input.front().time, input.back().time, maxPoints).width;
            const std::set<std::size_t> keptSet(idx.begin(), idx.end());
            std::size_t i = 0;
            while (i < input.size()) {
                // One bucket: [i, j) (times rise, so a bucket is one stretch).
                const std::int64_t b = std::int64_t(input[i].time) / width;
                std::size_t j = i;
                std::optional<std::size_t> first, last, lo, hi;
                while (j < input.size() && std::int64_t(input[j].time) / width == b) {
                    if (std::isfinite(input[j].value)) {
                        if (!first)
                            first = j;
                        last = j;
                        if (!lo || input[j].value < input[*lo].value)
                            lo = j;
                        if (!hi || input[j].value > input[*hi].value)
                            hi = j;
                    }
                    ++j;
                }
                if (first) {
                    QVERIFY(keptSet.count(*first));
                    QVERIFY(keptSet.count(*last));
                    QVERIFY(keptSet.count(*lo));
                    QVERIFY(keptSet.count(*hi));
                }
                for (std::size_t k = i; k < j; ++k) {
                    // Nothing else of a bucket survives, apart from the series' own ends.
                    if (keptSet.count(k) && k != 0 && k != input.size() - 1)
                        QVERIFY(k == *first || k == *last || k == *lo || k == *hi);
                }
                i = j;
            }
        }
    }

    // A non-finite point inside a series is skipped as if it were not there, so the series with
    // one added must decimate to the same points as the series without it. Series of finite
    // values take the run-by-run scan, series holding a non-finite value the point-by-point one:
    // this holds the two to the same result, on rising, stalling and jumping clocks.
    void nonFinitePointChangesNothingElse()
    {
        std::mt19937 rng(20261215);
        for (int round = 0; round < 400; ++round) {
            const int n = std::uniform_int_distribution<int>(2, 5000)(rng);
            const int maxPoints = round % 50 == 0 ? std::uniform_int_distribution<int>(-2, 3)(rng)
                                                  : std::uniform_int_distribution<int>(4, 1500)(rng);
            const int clock = round % 4; // 0, 1: rising; 2: stalls; 3: jumps back now and then
            std::vector<Sample> input(static_cast<std::size_t>(n));
            std::uint32_t t = std::uniform_int_distribution<std::uint32_t>(0, 4000000000u)(rng);
            std::uniform_int_distribution<int> gap(clock == 2 ? 0 : 1, 12), pick(0, 99);
            std::normal_distribution<double> value(0, 50);
            for (auto &s : input) {
                s.time = t;
                t += std::uint32_t(gap(rng));
                if (clock == 3 && pick(rng) == 0)
                    t -= std::min<std::uint32_t>(t, std::uint32_t(gap(rng) * 40));
                s.value = std::round(value(rng)); // ties happen
            }
            auto withGap = input;
            const auto at = std::uniform_int_distribution<std::size_t>(1, std::size_t(n) - 1)(rng);
            const double odd = pick(rng) < 50 ? NaN : (pick(rng) < 50 ? Inf : -Inf);
            withGap.insert(withGap.begin() + std::ptrdiff_t(at), Sample{input[at - 1].time, odd});

            auto value_ = [](const Sample &s) { return s.value; };
            const auto plain = decimateMinMax(input, maxPoints, value_);
            const auto gapped = decimateMinMax(withGap, maxPoints, value_);
            if (std::size_t(n) <= std::size_t(std::max(maxPoints, 0)))
                continue; // whole series come back as they are
            QVERIFY2(plain == gapped, qPrintable(QStringLiteral("round %1: n %2, max %3, clock %4")
                                                     .arg(round).arg(n).arg(maxPoints).arg(clock)));
        }
    }

    void fieldsOfOneRecordTypeDecimateAsSingleSeries()
    {
        // Several fields decimated together, each into its own list behind what it already
        // holds, give each field's own decimation, also when one field holds a non-finite value
        // and when the clock runs back (more runs than a rising clock makes).
        struct Record
        {
            std::uint32_t time = 0;
            double a = 0;
            std::int32_t b = 0;
            double c = 0;
        };
        auto fieldA = [](const Record &r) { return r.a; };
        auto fieldB = [](const Record &r) { return double(r.b); };
        auto fieldC = [](const Record &r) { return r.c; };
        std::mt19937 rng(7);
        for (int round = 0; round < 40; ++round) {
            const int n = std::uniform_int_distribution<int>(50, 4000)(rng);
            const int maxPoints = std::uniform_int_distribution<int>(4, 400)(rng);
            std::vector<Record> records(static_cast<std::size_t>(n));
            std::uint32_t t = 1000;
            std::normal_distribution<double> value(0, 30);
            for (auto &r : records) {
                r = {t, std::round(value(rng)), std::int32_t(value(rng)), value(rng)};
                t += std::uint32_t(std::uniform_int_distribution<int>(1, 9)(rng));
                if (round % 2 == 1 && std::uniform_int_distribution<int>(0, 19)(rng) == 0)
                    t -= std::min<std::uint32_t>(t, 300);
            }
            if (round % 3 == 0)
                records[std::size_t(n) / 2].c = round % 6 == 0 ? NaN : -Inf;

            const DataBlock earlier{1, 2.5};
            std::vector<DataBlock> a{earlier}, b{earlier}, c{earlier};
            decimateFields(records, maxPoints, {&a, &b, &c}, fieldA, fieldB, fieldC);
            auto alone = [&](auto field) {
                auto out = decimateMinMax(records, maxPoints, field);
                out.insert(out.begin(), earlier);
                return out;
            };
            QVERIFY2(a == alone(fieldA), qPrintable(QStringLiteral("round %1").arg(round)));
            QVERIFY2(b == alone(fieldB), qPrintable(QStringLiteral("round %1").arg(round)));
            QVERIFY2(c == alone(fieldC), qPrintable(QStringLiteral("round %1").arg(round)));
        }
    }

    void recordFieldsFoldTogetherInEveryForm()
    {
        // Nine fields of one record type: five adjacent doubles (loaded four at a time), then
        // integers and a double elsewhere. Each field decimated with the others gives what it
        // gives alone, with and without 256-bit vectors, on rising and stalling clocks, with runs
        // of one record and long ones, with ties and with a non-finite value.
        struct Record
        {
            std::uint32_t time = 0;
            std::int32_t counter = 0;
            double d[5] = {};
            std::int16_t small = 0;
            double far = 0;
            std::int32_t big = 0;
        };
        auto d0 = [](const Record &r) -> const double & { return r.d[0]; };
        auto d1 = [](const Record &r) -> const double & { return r.d[1]; };
        auto d2 = [](const Record &r) -> const double & { return r.d[2]; };
        auto d3 = [](const Record &r) -> const double & { return r.d[3]; };
        auto d4 = [](const Record &r) -> const double & { return r.d[4]; };
        auto counter = [](const Record &r) { return double(r.counter); };
        auto small = [](const Record &r) { return double(r.small); };
        auto far = [](const Record &r) -> const double & { return r.far; };
        auto big = [](const Record &r) { return double(r.big); };
        std::mt19937 rng(15122026);
        for (int round = 0; round < 60; ++round) {
            const int n = std::uniform_int_distribution<int>(20, 6000)(rng);
            const int maxPoints = std::uniform_int_distribution<int>(4, 900)(rng);
            std::vector<Record> records(static_cast<std::size_t>(n));
            std::uint32_t t = 5000;
            std::normal_distribution<double> value(0, 20);
            std::uniform_int_distribution<int> step(round % 3 == 0 ? 0 : 1, round % 2 ? 3 : 40);
            for (auto &r : records) {
                r.time = t;
                t += std::uint32_t(step(rng));
                r.counter = std::int32_t(value(rng) * 1000);
                for (double &d : r.d)
                    d = round % 4 == 0 ? std::round(value(rng) / 10) : value(rng); // ties in some rounds
                r.small = std::int16_t(value(rng));
                r.far = value(rng);
                r.big = std::int32_t(value(rng));
            }
            if (round % 5 == 0)
                records[std::size_t(n) / 3].d[round % 10 == 0 ? 2 : 4] = round % 10 == 0 ? NaN : Inf;

            std::vector<std::vector<DataBlock>> alone;
            auto decimateAlone = [&](auto field) {
                alone.push_back(decimateMinMax(records, maxPoints, [&](const Record &r) { return double(field(r)); }));
            };
            decimateAlone(d0);
            decimateAlone(d1);
            decimateAlone(d2);
            decimateAlone(d3);
            decimateAlone(d4);
            decimateAlone(counter);
            decimateAlone(small);
            decimateAlone(far);
            decimateAlone(big);
            for (const bool wide : {true, false}) {
                detail::allowWideLanes(wide);
                std::vector<std::vector<DataBlock>> together(9);
                decimateFields(records, maxPoints,
                               {&together[0], &together[1], &together[2], &together[3], &together[4], &together[5],
                                &together[6], &together[7], &together[8]},
                               d0, d1, d2, d3, d4, counter, small, far, big);
                for (std::size_t k = 0; k < 9; ++k)
                    QVERIFY2(together[k] == alone[k],
                             qPrintable(QStringLiteral("round %1, field %2, wide %3").arg(round).arg(k).arg(wide)));
            }
            detail::allowWideLanes(true);
        }
    }

    void stuckClockKeepsFirstExtremesAndLast_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::newRow("256-bit lanes") << true;
        QTest::newRow("field by field") << false;
    }
    void stuckClockKeepsFirstExtremesAndLast()
    {
        // A recorder whose clock is stuck sends every record with one time: the whole series is
        // one run, whose candidates land at any place of the list (the vector form stores them in
        // pairs, which need not be aligned to their width). Each field keeps its first, lowest,
        // highest and last point, in input order.
        QFETCH(bool, wide);
        struct Record
        {
            std::uint32_t time = 0;
            double d[5] = {};
            std::int32_t counter = 0;
        };
        constexpr std::size_t n = 301;
        std::vector<Record> records(n);
        for (std::size_t j = 0; j < n; ++j) {
            records[j].time = 777;
            for (std::size_t k = 0; k < 5; ++k)
                records[j].d[k] = double((j * (k + 3)) % 101) + double(k);
            records[j].counter = std::int32_t(j % 7) - 3;
        }
        records[40].d[1] = -500; // lowest before highest
        records[90].d[1] = 500;
        records[200].d[2] = 900; // highest before lowest
        records[250].d[2] = -900;
        auto d = [](std::size_t k) { return [k](const Record &r) -> const double & { return r.d[k]; }; };
        auto counter = [](const Record &r) { return double(r.counter); };

        detail::allowWideLanes(wide);
        // Each list already holds an odd number of points, so that the candidates start at
        // every offset from an aligned address.
        std::vector<std::vector<DataBlock>> out(6);
        for (std::size_t k = 0; k < out.size(); ++k)
            out[k].assign(k, DataBlock{1, 0});
        decimateFields(records, 100, {&out[0], &out[1], &out[2], &out[3], &out[4], &out[5]}, d(0), d(1), d(2), d(3),
                       d(4), counter);
        detail::allowWideLanes(true);

        auto expected = [&](std::size_t k, auto field) {
            std::vector<DataBlock> e(k, DataBlock{1, 0});
            std::size_t lo = 0, hi = 0;
            for (std::size_t j = 1; j < n; ++j) {
                if (field(records[j]) < field(records[lo]))
                    lo = j;
                if (field(records[j]) > field(records[hi]))
                    hi = j;
            }
            std::vector<std::size_t> kept{0, std::min(lo, hi), std::max(lo, hi), n - 1};
            kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
            for (const std::size_t j : kept)
                e.push_back(DataBlock{777, double(field(records[j]))});
            return e;
        };
        for (std::size_t k = 0; k < 5; ++k)
            QVERIFY2(out[k] == expected(k, d(k)), qPrintable(QStringLiteral("field %1").arg(k)));
        QVERIFY(out[5] == expected(5, counter));
        QCOMPARE(out[1].size(), 1 + 4u);
        QCOMPARE(out[1][2].data, -500.0);
        QCOMPARE(out[1][3].data, 500.0);
        QCOMPARE(out[2][3].data, 900.0);
        QCOMPARE(out[2][4].data, -900.0);
    }

    void windowFilterKeepsFiniteFromCutoff_data()
    {
        QTest::addColumn<QList<quint32>>("times");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<quint32>("cutoff");
        QTest::addColumn<QList<int>>("kept");

        QTest::newRow("empty") << QList<quint32>{} << QList<double>{} << 0u << QList<int>{};
        QTest::newRow("time equal to cutoff kept")
            << QList<quint32>{59999, 60000, 60001} << QList<double>{1, 2, 3} << 60000u << QList<int>{1, 2};
        QTest::newRow("non-finite dropped")
            << QList<quint32>{1, 2, 3, 4} << QList<double>{NaN, 2, Inf, -Inf} << 0u << QList<int>{1};
        QTest::newRow("all before cutoff") << QList<quint32>{1, 2} << QList<double>{1, 2} << 3u << QList<int>{};
        QTest::newRow("unsigned comparison")
            << QList<quint32>{4294967295u, 5} << QList<double>{1, 2} << 2147483648u << QList<int>{0};
    }

    void windowFilterKeepsFiniteFromCutoff()
    {
        QFETCH(QList<quint32>, times);
        QFETCH(QList<double>, values);
        QFETCH(quint32, cutoff);
        QFETCH(QList<int>, kept);
        std::vector<DataBlock> series;
        for (qsizetype i = 0; i < times.size(); ++i)
            series.push_back({times[i], values[i]});
        const auto out = windowFilter(series, cutoff);
        QCOMPARE(qsizetype(out.size()), kept.size());
        for (qsizetype k = 0; k < kept.size(); ++k)
            QCOMPARE(out[std::size_t(k)], series[std::size_t(kept[k])]);
    }

    void finiteMeanOfFiniteValues_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<bool>("present");
        QTest::addColumn<double>("mean");

        QTest::newRow("empty") << QList<double>{} << false << 0.0;
        QTest::newRow("only non-finite") << QList<double>{NaN, Inf, -Inf} << false << 0.0;
        QTest::newRow("one value") << QList<double>{-2.5} << true << -2.5;
        QTest::newRow("non-finite ignored") << QList<double>{1, NaN, 2, Inf, 6} << true << 3.0;
    }

    void finiteMeanOfFiniteValues()
    {
        QFETCH(QList<double>, values);
        QFETCH(bool, present);
        QFETCH(double, mean);
        std::vector<DataBlock> series;
        for (qsizetype i = 0; i < values.size(); ++i)
            series.push_back({quint32(i), values[i]});
        const auto m = finiteMean(series);
        QCOMPARE(m.has_value(), present);
        if (present)
            QCOMPARE(*m, mean);
    }
};

QTEST_GUILESS_MAIN(TestDecimation)
#include "tst_decimation.moc"
