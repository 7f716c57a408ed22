/*
 * Checks the chart geometry that ChartGeometry and ChartKit build: reduceSeries thins a series to
 * per-column extremes and breaks it at gaps, clipSegment and strokePolylines turn lines into
 * vertices, computeTicks and defaultNumericLabel pick axis ticks and their text, and
 * buildChartFrame turns a ChartSurfaceModel into the layers handed to the scene graph. Many tests
 * build a frame twice: once into a kept ChartFrame that is updated in place from the previous
 * frame, once afresh, and require the two to be equal byte for byte after any change of the model,
 * size or data. Helpers build axes, compare frames and count redraw requests.
 */
#include "ChartGeometry.h"
#include "ChartKit.h"

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>
#include <span>

using namespace qv;

namespace {

// NaN and infinite values are the gaps that break a series' line.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// x in [0, 100] onto pixels [0, 100); y in [0, 100] onto pixels [100, 0].
AxisMapping mx() { return horizontalMapping(DoubleRange(0, 100), QRectF(0, 0, 100, 100)); }
// my() inverts y, so a value v lands on pixel row 100 − v; the tests compare points through 100 −
// y.
AxisMapping my() { return verticalMapping(DoubleRange(0, 100), QRectF(0, 0, 100, 100)); }

std::shared_ptr<NumericAxis> axis(const QString &id, DoubleRange r)
{
    auto a = std::make_shared<NumericAxis>();
    a->axisId = id;
    a->visibleRange = r;
    return a;
}

// Every vertex from index from on lies in r, with 1e-3 px of slack for rounding.
bool allInside(const std::vector<ChartVertex> &v, const QRectF &r, std::size_t from = 0)
{
    for (std::size_t i = from; i < v.size(); ++i) {
        if (v[i].x < r.left() - 1e-3 || v[i].x > r.right() + 1e-3 || v[i].y < r.top() - 1e-3 || v[i].y > r.bottom() + 1e-3)
            return false;
    }
    return true;
}

// Labels "<prefix><value>", the prefix standing for state a formatter holds (a clock's offset).
class PrefixFormatter : public LabelFormatter
{
public:
    // The prefix stands for state the formatter holds; changing it changes every label's text
    // without touching the axis.
    QString prefix = QStringLiteral("a");
    bool tellsState = true;
    QString formatLabel(double value) const override { return prefix + QString::number(value); }
    // Reports the prefix's first character as its state, or nothing when tellsState is off, so a
    // test can change the labels both with and without telling the frame builder.
    std::optional<double> textState() const override
    {
        return tellsState ? std::optional<double>(prefix.at(0).unicode()) : std::nullopt;
    }
};

// memcmp compares the vertices bit for bit, so any difference in a coordinate or colour, even the
// last bit of a float, counts.
bool sameVertices(const std::vector<ChartVertex> &a, const std::vector<ChartVertex> &b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(ChartVertex)) == 0);
}

// Compares every label field that reaches the screen, in order.
bool sameLabels(const std::vector<ChartLabel> &a, const std::vector<ChartLabel> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].text != b[i].text || a[i].fontSize != b[i].fontSize || a[i].color != b[i].color
            || a[i].rect != b[i].rect || a[i].clipped != b[i].clipped)
            return false;
    }
    return true;
}

// What the scene graph is handed: equal field by field.
bool sameFrame(const ChartFrame &a, const ChartFrame &b)
{
    // The solid fills are compared by count only; backgroundFills checks their rectangles and
    // colours.
    return a.size == b.size && a.plotRect == b.plotRect && a.solids.size() == b.solids.size()
           && sameVertices(a.background, b.background) && sameVertices(a.grid, b.grid) && sameVertices(a.plot, b.plot)
           && sameVertices(a.overlay, b.overlay) && sameLabels(a.labels, b.labels);
}

// Counts each redraw the model asks for, to check that batched changes give one.
class RecordingModel : public ChartSurfaceModel
{
public:
    int redraws = 0;

protected:
    void redrawRequested() override { ++redraws; }
};

} // namespace

class TestChartGeometry : public QObject
{
    Q_OBJECT
private slots:
    void gapsBreakTheLine_data()
    {
        // ys are plotted at x 0, 10, 20, ...; lines is how many polylines of two or more points
        // remain.
        QTest::addColumn<QList<double>>("ys");
        QTest::addColumn<int>("lines");
        QTest::newRow("no gap") << QList<double>{1, 2, 3, 4, 5, 6} << 1;
        QTest::newRow("one gap") << QList<double>{1, 2, NaN, 4, 5, 6} << 2;
        QTest::newRow("infinity is a gap") << QList<double>{1, 2, INFINITY, 4, 5, 6} << 2;
        // Only 5 and 6 form a run of two; 1 and 3 are single points between gaps and draw nothing.
        QTest::newRow("lone points between gaps draw nothing") << QList<double>{1, NaN, 3, NaN, 5, 6} << 1;
        QTest::newRow("all gaps") << QList<double>{NaN, NaN, NaN} << 0;
    }
    void gapsBreakTheLine()
    {
        QFETCH(QList<double>, ys);
        QFETCH(int, lines);
        std::vector<double> x, y(ys.begin(), ys.end());
        for (std::size_t i = 0; i < y.size(); ++i)
            x.push_back(10.0 * double(i));
        const Polylines p = reduceSeries(x, y, mx(), my(), 0, 100);
        QCOMPARE(int(p.lineCount()), lines);
        // No polyline left over from a gap may hold a single point.
        for (std::size_t k = 0; k < p.lineCount(); ++k)
            QVERIFY(p.line(k).size() >= 2);
    }

    void gapEndsLineBeforeAndResumesAfter()
    {
        const std::vector<double> x{0, 10, 20, 30, 40};
        const std::vector<double> y{5, 6, NaN, 8, 9};
        const Polylines p = reduceSeries(x, y, mx(), my(), 0, 100);
        QCOMPARE(int(p.lineCount()), 2);
        // The first line ends at the last point before the gap, the second starts at the first
        // after it; nothing is drawn across the gap.
        QCOMPARE(p.line(0).back().x(), 10.0);
        QCOMPARE(p.line(1).front().x(), 30.0);
    }

    void eachColumnKeepsFirstExtremesAndLast_data()
    {
        QTest::addColumn<double>("devicePixelRatio");
        QTest::newRow("one device pixel a pixel") << 1.0;
        QTest::newRow("two device pixels a pixel") << 2.0;
    }
    // x = i × 0.05 covers 0..99.95, so 2,000 samples over 100 pixels give 20 a pixel; with a
    // device pixel ratio of 2 there are 200 columns of 10 samples each. Each column must keep its
    // first sample, its minimum and maximum in the order they came, and its last, so at most 4
    // points a column.
    void eachColumnKeepsFirstExtremesAndLast()
    {
        QFETCH(double, devicePixelRatio);
        // 2,000 samples over 100 pixels: 20 per pixel, 20 / dpr per device-pixel column.
        std::vector<double> x, y;
        for (int i = 0; i < 2000; ++i) {
            x.push_back(i * 0.05);
            y.push_back(50 + 40 * std::sin(i * 0.7));
        }
        const Polylines p = reduceSeries(x, y, mx(), my(), 0, 100, devicePixelRatio);
        QCOMPARE(int(p.lineCount()), 1);
        const int columns = int(100 * devicePixelRatio);
        const int per = 2000 / columns;
        QVERIFY(p.points.size() <= std::size_t(4 * columns));
        std::size_t at = 0;
        for (int col = 0; col < columns; ++col) {
            const int from = col * per, to = from + per;
            // Strict comparisons keep the earliest sample of equal extremes.
            int lo = from, hi = from;
            for (int i = from; i < to; ++i) {
                if (y[i] < y[lo])
                    lo = i;
                if (y[i] > y[hi])
                    hi = i;
            }
            // What the column must keep, in time order.
            std::vector<int> want{from, std::min(lo, hi), std::max(lo, hi), to - 1};
            // Sorted already (first ≤ extremes ≤ last), so unique drops every repeat, as when the
            // first sample is also the minimum.
            want.erase(std::unique(want.begin(), want.end()), want.end());
            for (int i : want) {
                QVERIFY2(at < p.points.size(), qPrintable(QStringLiteral("column %1").arg(col)));
                QCOMPARE(p.points[at].x(), x[i]);
                QCOMPARE(p.points[at].y(), 100 - y[i]);
                ++at;
            }
        }
        // Nothing beyond the kept points may be emitted.
        QCOMPARE(at, p.points.size());
    }

    void extremesKeepTheirOrder()
    {
        // In one column the maximum comes first, then the minimum, between the first and last.
        const std::vector<double> x{0.1, 0.2, 0.3, 0.4, 0.5};
        // All five x values fall in pixel column 0. First 50, maximum 90, minimum 10, last 60: 40
        // is dropped, leaving four points in time order.
        const std::vector<double> y{50, 90, 10, 40, 60};
        const Polylines p = reduceSeries(x, y, mx(), my(), 0, 100);
        QCOMPARE(int(p.lineCount()), 1);
        QCOMPARE(p.points.size(), std::size_t(4));
        QCOMPARE(100 - p.points[0].y(), 50.0);
        QCOMPARE(100 - p.points[1].y(), 90.0);
        QCOMPARE(100 - p.points[2].y(), 10.0);
        QCOMPARE(100 - p.points[3].y(), 60.0);
    }

    void pointsOutsideTheRangeCollapseToTheEdgeNeighbours()
    {
        std::vector<double> x, y;
        for (int i = -50; i <= 150; ++i) {
            x.push_back(i);
            // The plot shows 0..100; only the points just outside it (-1 with 77 and 101 with 33)
            // have distinct values.
            y.push_back(i == -1 ? 77 : (i == 101 ? 33 : 50));
        }
        const Polylines p = reduceSeries(x, y, mx(), my(), 0, 100);
        QCOMPARE(int(p.lineCount()), 1);
        // The last point left of the plot is kept so that the line runs to the left edge.
        QCOMPARE(p.points.front().x(), -1.0); // the last one left of the plot
        QCOMPARE(100 - p.points.front().y(), 77.0);
        // Pixels run [0, 100), so x 100 already lies right of the plot and is the neighbour kept
        // on that side.
        QCOMPARE(p.points.back().x(), 100.0); // the first one right of it (x 100 is the right edge)
        QVERIFY(p.points.size() < 210);
    }

    void aStepBackInXStaysJoined()
    {
        // A sweep display writing over its start: x drops from 90 to 5 without a gap value.
        const std::vector<double> x{80, 90, 5, 15};
        const std::vector<double> y{10, 20, 30, 40};
        const Polylines p = reduceSeries(x, y, mx(), my(), 0, 100);
        QCOMPARE(int(p.lineCount()), 1);
        QCOMPARE(p.points.size(), std::size_t(4));
        QCOMPARE(p.points[2].x(), 5.0);
    }

    // 12,000 samples over x 0..100 give 120 a pixel column.
    void vertexCountFollowsThePlotWidth()
    {
        std::vector<double> x, y;
        for (int i = 0; i < 12000; ++i) {
            x.push_back(i / 120.0);
            y.push_back(50 + 45 * std::sin(i * 0.31));
        }
        const Polylines p = reduceSeries(x, y, mx(), my(), 0, 100);
        // At most four points a column for 100 columns, plus two.
        QVERIFY(p.points.size() <= 4 * 100 + 2);
        std::vector<ChartVertex> v;
        strokePolylines(v, p, SolidPenStyle{Qt::red, 2.0f, true}, QRectF(0, 0, 100, 100));
        // The stroke stays within 18 vertices a point, so drawing cost follows the plot width
        // rather than the sample count.
        QVERIFY(v.size() <= 18 * p.points.size());
        QVERIFY(!v.empty());
    }

    void clipSegment_data()
    {
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QPointF>("ca");
        QTest::addColumn<QPointF>("cb");
        QTest::newRow("inside") << QPointF(1, 1) << QPointF(9, 9) << true << QPointF(1, 1) << QPointF(9, 9);
        QTest::newRow("crosses left") << QPointF(-10, 5) << QPointF(5, 5) << true << QPointF(0, 5) << QPointF(5, 5);
        QTest::newRow("crosses both") << QPointF(-10, 5) << QPointF(20, 5) << true << QPointF(0, 5) << QPointF(10, 5);
        QTest::newRow("above") << QPointF(1, -5) << QPointF(9, -1) << false << QPointF() << QPointF();
        // A segment from −1e12 to 1e12 must still be cut exactly to the rectangle's top and
        // bottom.
        QTest::newRow("huge value") << QPointF(5, -1e12) << QPointF(5, 1e12) << true << QPointF(5, 0) << QPointF(5, 10);
    }
    // clipSegment moves a and b in place onto the rectangle's edges and returns whether anything
    // of the segment is left.
    void clipSegment()
    {
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(bool, visible);
        const QRectF r(0, 0, 10, 10);
        QCOMPARE(qv::clipSegment(a, b, r), visible);
        if (visible) {
            QFETCH(QPointF, ca);
            QFETCH(QPointF, cb);
            QVERIFY(std::abs(a.x() - ca.x()) < 1e-9 && std::abs(a.y() - ca.y()) < 1e-9);
            QVERIFY(std::abs(b.x() - cb.x()) < 1e-9 && std::abs(b.y() - cb.y()) < 1e-9);
        }
    }

    void largeTimesKeepMillisecondDetail()
    {
        // Device times near 4e6 s: two samples 1 ms apart still land on different pixels.
        const double t0 = 4'000'000.0;
        // 0.1 s over 1000 px is 10,000 px a second, so t0 + 0.050 maps to pixel 500 and t0 + 0.051
        // to pixel 510. Floats near 4e6 are 0.25 apart, so rounding the times to float before
        // subtracting the range start would put both on one pixel.
        const AxisMapping m = horizontalMapping(DoubleRange(t0, t0 + 0.1), QRectF(0, 0, 1000, 100));
        const std::vector<double> x{t0 + 0.050, t0 + 0.051};
        const std::vector<double> y{10, 90};
        const Polylines p = reduceSeries(x, y, m, my(), 0, 1000);
        QCOMPARE(int(p.lineCount()), 1);
        std::vector<ChartVertex> v;
        strokePolylines(v, p, SolidPenStyle{Qt::red, 1.0f, false}, QRectF(0, 0, 1000, 100));
        float lo = 1e9f, hi = -1e9f;
        for (const auto &vx : v) {
            lo = std::min(lo, vx.x);
            hi = std::max(hi, vx.x);
        }
        // The 1 px stroke spreads each end about half a pixel around 500 and 510.
        QVERIFY(lo > 498 && lo < 501);
        QVERIFY(hi > 509 && hi < 512);
    }

    void ticksAreRoundNumbers_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("first");
        // Ticks fall on multiples of the step: for −4..14 with step 5 the first is 0, as −5 is
        // outside the range.
        QTest::newRow("0..10") << 0.0 << 10.0 << 2.0 << 0.0;
        QTest::newRow("-4..14") << -4.0 << 14.0 << 5.0 << 0.0;
        // The small row checks that round steps and first ticks are found well below 1, here
        // 0.0002 from 0.0012.
        QTest::newRow("small") << 0.0011 << 0.0019 << 0.0002 << 0.0012;
    }
    void ticksAreRoundNumbers()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, step);
        QFETCH(double, first);
        const TickSet t = computeTicks(DoubleRange(min, max), 100, 20);
        QVERIFY(std::abs(t.majorStep - step) < step * 1e-9);
        QVERIFY(!t.major.empty());
        QVERIFY(std::abs(t.major.front() - first) < step * 1e-6);
        // An empty range gives no ticks.
        QVERIFY(computeTicks(DoubleRange(5, 5), 100, 20).major.empty());
    }

    void defaultLabelsHaveTheDecimalsOfTheStep()
    {
        QCOMPARE(defaultNumericLabel(2, 1), QStringLiteral("2"));
        QCOMPARE(defaultNumericLabel(0.5, 0.5), QStringLiteral("0.5"));
        // A value that is zero but for rounding prints as zero with the step's one decimal, not in
        // exponent form.
        QCOMPARE(defaultNumericLabel(1e-17, 0.2), QStringLiteral("0.0"));
        QCOMPARE(defaultNumericLabel(0.0012, 0.0002), QStringLiteral("0.0012"));
    }

    void fifoKeepsTheNewestPoints()
    {
        XyDataSeries s;
        // With a capacity of 3, appending 1..5 keeps only 3, 4 and 5.
        s.fifoCapacity = 3;
        const std::vector<double> x{1, 2, 3, 4, 5}, y{10, 20, 30, 40, 50};
        s.append(x, y);
        QCOMPARE(s.count(), std::size_t(3));
        QCOMPARE(s.xValues().front(), 3.0);
        QCOMPARE(s.yValues().back(), 50.0);
    }

    void oneRedrawPerBatch()
    {
        RecordingModel m;
        // Adding an axis outside a batch asks for one redraw at once.
        m.xAxes.add(axis(QString(), DoubleRange(0, 1)));
        QCOMPARE(m.redraws, 1);
        UpdateSuspender::usingWithSuspendable(m, [&] {
            m.yAxes.add(axis("0", DoubleRange(0, 1)));
            m.yAxes.add(axis("1", DoubleRange(0, 1)));
            m.annotations.add(std::make_shared<BoxAnnotation>());
            m.annotations.clear();
            // Inside the suspender no change asks for a redraw, even a change that is undone.
            QCOMPARE(m.redraws, 1);
        });
        // Leaving the batch asks for exactly one redraw for all its changes.
        QCOMPARE(m.redraws, 2);
        QCOMPARE(m.redrawRequests(), 2);
    }

    void contentIsClippedToThePlotArea()
    {
        ChartSurfaceModel m;
        m.xAxes.add(axis(QString(), DoubleRange(0, 10)));
        m.yAxes.add(axis("0", DoubleRange(-1, 1)));
        // No grid, so that the plot layer holds only what is added below.
        m.xAxes[0]->drawMajorGridLines = m.xAxes[0]->drawMinorGridLines = false;
        auto box = std::make_shared<BoxAnnotation>();
        box->yAxisId = "0";
        // The box reaches far past the x range 0..10 and the y range −1..1 on every side.
        box->x1 = -5;
        box->x2 = 20;
        box->y1 = -1e6;
        box->y2 = 1e6;
        box->fillBrush = SolidBrushStyle{QColor(0, 0, 255, 40)};
        m.annotations.add(box);
        const ChartFrame f = buildChartFrame(m, QSizeF(300, 200));
        QVERIFY(f.plotRect.width() > 200 && f.plotRect.height() > 150);
        QVERIFY(!f.plot.empty());
        // Its vertices are cut to the plot area, give or take a pixel.
        QVERIFY(allInside(f.plot, f.plotRect.adjusted(-1, -1, 1, 1)));

        // A line far outside the y range: its segments are cut near the plot area.
        auto data = std::make_shared<XyDataSeries>();
        const std::vector<double> x{0, 5, 10}, y{0, 1e9, 0};
        data->append(x, y);
        auto line = std::make_shared<FastLineRenderableSeries>();
        line->dataSeries = data;
        line->yAxisId = "0";
        m.annotations.clear();
        m.renderableSeries.add(line);
        const ChartFrame g = buildChartFrame(m, QSizeF(300, 200));
        QVERIFY(!g.plot.empty());
        // The 1e9 peak is cut near the plot area; the test allows 5 px around it.
        QVERIFY(allInside(g.plot, g.plotRect.adjusted(-5, -5, 5, 5)));
    }

    void labelsOfAnnotationsAreClippedAndTicksAreNot()
    {
        ChartSurfaceModel m;
        m.xAxes.add(axis(QString(), DoubleRange(0, 10)));
        m.yAxes.add(axis("0", DoubleRange(0, 1)));
        auto line = std::make_shared<VerticalLineAnnotation>();
        line->yAxisId = "0";
        line->x1 = 5;
        line->annotationLabels.push_back(AnnotationLabel{"Start", FontStyle{10, Qt::red}, LabelPlacement::TopRight});
        m.annotations.add(line);
        auto hidden = std::make_shared<VerticalLineAnnotation>();
        hidden->yAxisId = "0";
        // At x 50 the line is right of the 0..10 window, so its label is clipped away.
        hidden->x1 = 50; // right of the window
        hidden->annotationLabels.push_back(AnnotationLabel{"Later", FontStyle{10, Qt::red}, LabelPlacement::TopRight});
        m.annotations.add(hidden);
        const ChartFrame f = buildChartFrame(m, QSizeF(300, 200));
        int marker = 0, ticks = 0;
        for (const auto &l : f.labels) {
            if (l.clipped) {
                ++marker;
                QCOMPARE(l.text, QStringLiteral("Start"));
                // Placed top right of the line at x 5, the label lies right of the plot's centre.
                QVERIFY(l.rect.left() > f.plotRect.center().x());
            } else {
                ++ticks;
            }
        }
        QCOMPARE(marker, 1);
        // Tick labels are never clipped; both axes have some.
        QVERIFY(ticks >= 4);
    }

    // Opaque fills become flat rectangles under everything else; a translucent one stays in the
    // blended mesh, and so does any fill after it, so that the stacking order is kept.
    void backgroundFills_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("plotArea");
        QTest::addColumn<bool>("fillBackground");
        QTest::addColumn<int>("solids");
        QTest::addColumn<int>("meshQuads");
        // Each row gives the page colour, the plot area colour, whether the frame fills the
        // background, how many flat rectangles (solids) result and how many quads go into the
        // blended background mesh.
        QTest::newRow("same opaque colour: one solid") << QColor(Qt::white) << QColor(Qt::white) << true << 1 << 0;
        QTest::newRow("two opaque colours: two solids") << QColor(Qt::white) << QColor(Qt::gray) << true << 2 << 0;
        QTest::newRow("translucent background: both in the mesh")
            << QColor(255, 255, 255, 128) << QColor(Qt::gray) << true << 0 << 2;
        // Without a background fill and with a plot area of the same colour, nothing is drawn at
        // all.
        QTest::newRow("background left to the page") << QColor(Qt::white) << QColor(Qt::white) << false << 0 << 0;
        QTest::newRow("page under it, plot area of its own")
            << QColor(Qt::white) << QColor(Qt::gray) << false << 1 << 0;
    }
    void backgroundFills()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, plotArea);
        QFETCH(bool, fillBackground);
        QFETCH(int, solids);
        QFETCH(int, meshQuads);
        ChartSurfaceModel m;
        m.xAxes.add(axis(QString(), DoubleRange(0, 10)));
        m.yAxes.add(axis("0", DoubleRange(0, 1)));
        m.backgroundColor = background;
        m.renderableSeriesAreaFillStyle = SolidBrushStyle{plotArea};
        ChartFrameOptions options;
        options.fillBackground = fillBackground;
        const ChartFrame f = buildChartFrame(m, QSizeF(300, 200), approximateTextSize, options);
        QCOMPARE(int(f.solids.size()), solids);
        // Each mesh quad is two triangles, six vertices.
        QCOMPARE(int(f.background.size()), meshQuads * 6);
        if (fillBackground && solids > 0) {
            // The background solid covers the whole 300×200 frame and comes first.
            QCOMPARE(f.solids.front().rect, QRectF(0, 0, 300, 200));
            QCOMPARE(f.solids.front().color, background);
        }
        if (solids == 2 || (!fillBackground && solids == 1)) {
            // The plot area solid, when there is one, is last and covers exactly the plot
            // rectangle.
            QCOMPARE(f.solids.back().rect, f.plotRect);
            QCOMPARE(f.solids.back().color, plotArea);
        }
    }

    // A chart keeps its ticks, tick labels and grid from frame to frame: whatever a kept part
    // depends on, a change of it shows in the very next frame, which equals one built afresh.
    void aChangeShowsInTheNextFrame_data()
    {
        // Each row changes one thing that the kept ticks, labels or grid depend on.
        QTest::addColumn<QString>("change");
        for (const char *change :
             {"x range", "x range by a fraction of a tick", "y range", "width", "height", "x grid colour",
              "x grid thickness", "y grid switched on", "y grid colour", "tick label colour", "tick label font size",
              "label provider state", "label provider without a state", "label provider replaced",
              "label provider removed", "x labels off", "y axis to the right", "border"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void aChangeShowsInTheNextFrame()
    {
        QFETCH(QString, change);
        ChartSurfaceModel m;
        m.xAxes.add(axis(QString(), DoubleRange(0, 10)));
        m.yAxes.add(axis("0", DoubleRange(-1, 1)));
        // References into the model, so the changes below reach the axes the frame is built from.
        NumericAxis &x = *m.xAxes[0];
        NumericAxis &y = *m.yAxes[0];
        y.drawMajorGridLines = y.drawMinorGridLines = false; // as on the live charts
        auto formatter = std::make_shared<PrefixFormatter>();
        x.labelProvider = std::make_shared<NumericLabelProvider>(formatter);
        auto data = std::make_shared<XyDataSeries>();
        const std::vector<double> xs{0, 2, 4, 6, 8, 10}, ys{-0.5, 0.5, -0.2, 0.9, 0.1, -0.8};
        data->append(xs, ys);
        auto line = std::make_shared<FastLineRenderableSeries>();
        line->dataSeries = data;
        line->yAxisId = "0";
        m.renderableSeries.add(line);

        QSizeF size(400, 200);
        ChartFrame kept;
        // Two frames, so that the second one is built from what the first one kept.
        buildChartFrame(kept, m, size);
        buildChartFrame(kept, m, size);
        const ChartFrame before = buildChartFrame(m, size);
        // Before any change, the kept frame equals one built afresh.
        QVERIFY(sameFrame(kept, before));

        if (change == "x range")
            x.visibleRange = DoubleRange(5, 25);
        else if (change == "x range by a fraction of a tick")
            x.visibleRange = DoubleRange(0.05, 10.05);
        else if (change == "y range")
            y.visibleRange = DoubleRange(-3, 2);
        else if (change == "width")
            size.setWidth(520);
        else if (change == "height")
            size.setHeight(90);
        else if (change == "x grid colour")
            x.majorGridLineStyle.color = QColor(200, 0, 0, 90);
        else if (change == "x grid thickness")
            x.minorGridLineStyle.thickness = 2;
        else if (change == "y grid switched on")
            y.drawMajorGridLines = true;
        else if (change == "y grid colour") {
            // Drawn in the frames before as well, so that only the colour changes.
            y.drawMajorGridLines = true;
            // A frame with the grid on is built first, so that the change below is only the
            // colour.
            buildChartFrame(kept, m, size);
            y.majorGridLineStyle.color = QColor(0, 0, 200, 90);
        } else if (change == "tick label colour")
            x.tickLabelStyle.textColor = y.tickLabelStyle.textColor = QColor(255, 255, 255, 235);
        else if (change == "tick label font size")
            x.tickLabelStyle.fontSize = y.tickLabelStyle.fontSize = 14;
        else if (change == "label provider state")
            formatter->prefix = QStringLiteral("b");
        else if (change == "label provider without a state") {
            // The formatter stops reporting its state and a frame is built; then the prefix
            // changes with nothing telling the builder, and the new labels must still show.
            formatter->tellsState = false;
            buildChartFrame(kept, m, size);
            formatter->prefix = QStringLiteral("b");
        } else if (change == "label provider replaced") {
            auto other = std::make_shared<PrefixFormatter>();
            other->prefix = QStringLiteral("c");
            x.labelProvider = std::make_shared<NumericLabelProvider>(other);
        } else if (change == "label provider removed")
            x.labelProvider.reset();
        else if (change == "x labels off")
            x.drawLabels = false;
        else if (change == "y axis to the right")
            y.axisAlignment = AxisAlignment::Right;
        else if (change == "border")
            m.renderableSeriesAreaBorderStyle = SolidPenStyle{Qt::black, 1.0f, true};
        else
            QFAIL("unknown change");

        // The kept frame takes the change; the fresh one shows the truth.
        buildChartFrame(kept, m, size);
        const ChartFrame fresh = buildChartFrame(m, size);
        // Each change must alter the picture, or the comparison after it would prove nothing.
        QVERIFY2(!sameFrame(fresh, before), "the change shows in the picture");
        QVERIFY(sameFrame(kept, fresh));
        // And it stays so in the frame after.
        buildChartFrame(kept, m, size);
        QVERIFY(sameFrame(kept, fresh));
    }

    // A live sweep: each frame drops some of the oldest points and appends new ones. The line
    // series' vertices of a frame built on the last one equal those of a frame built afresh,
    // whatever part of them the frame could copy.
    void aLiveFrameEqualsOneBuiltAfresh_data()
    {
        // The sweep below repeats every 400 points: point 0 of each round is the wrap (a gap,
        // then x starts again at 0), points 150 and 151 are a gap, 260 and 262 gaps around a
        // lone point, and from 330 on x steps back by 0.5 (a new run, still joined).
        QTest::addColumn<int>("from");    // the first frame's points [from, to)
        // Each row first shows points [from, to), then for each frame drops dropped points at the
        // front and appends added at the back, with a change made once before the second frame or
        // a setting for every frame.
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("dropped"); // then each frame drops and appends
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("change"); // made before the second frame
        QTest::addColumn<QString>("setting"); // for every frame
        const QString none;
        QTest::newRow("same points") << 410 << 810 << 0 << 0 << 1 << none << none;
        QTest::newRow("one appended") << 410 << 810 << 0 << 1 << 1 << none << none;
        QTest::newRow("one dropped") << 410 << 810 << 1 << 0 << 1 << none << none;
        QTest::newRow("one dropped, one appended") << 410 << 810 << 1 << 1 << 1 << none << none;
        QTest::newRow("several dropped and appended") << 410 << 810 << 7 << 7 << 1 << none << none;
        QTest::newRow("a sweep, frame after frame") << 410 << 810 << 7 << 7 << 60 << none << none;
        QTest::newRow("a sweep in uneven steps") << 410 << 810 << 3 << 11 << 40 << none << none;
        QTest::newRow("dropped across a gap") << 545 << 945 << 10 << 4 << 1 << none << none;
        QTest::newRow("dropped up to a gap") << 545 << 945 << 5 << 4 << 1 << none << none;
        QTest::newRow("appended across a gap") << 140 << 545 << 4 << 10 << 1 << none << none;
        QTest::newRow("dropped across the wrap") << 395 << 795 << 8 << 3 << 1 << none << none;
        QTest::newRow("appended across the wrap") << 395 << 795 << 3 << 8 << 1 << none << none;
        QTest::newRow("appended across a step back") << 325 << 725 << 2 << 9 << 1 << none << none;
        QTest::newRow("dropped across a step back") << 725 << 1125 << 8 << 2 << 1 << none << none;
        QTest::newRow("a lone point left at the front") << 655 << 1055 << 6 << 2 << 1 << none << none;
        QTest::newRow("everything replaced") << 410 << 810 << 400 << 400 << 1 << none << none;
        QTest::newRow("more dropped than kept") << 410 << 810 << 390 << 3 << 1 << none << none;
        QTest::newRow("shrinking") << 410 << 810 << 25 << 0 << 3 << none << none;
        QTest::newRow("growing") << 410 << 810 << 0 << 6 << 3 << none << none;
        // A 1..9 x range leaves sweep points both left and right of the plot.
        QTest::newRow("left of and right of the plot") << 400 << 800 << 5 << 5 << 20 << none << QString("narrow x");
        QTest::newRow("stepping back from right of the plot") << 300 << 700 << 5 << 5 << 20 << none << QString("x 0 to 8");
        QTest::newRow("stepping back to left of the plot") << 300 << 700 << 5 << 5 << 20 << none << QString("x 8 to 12");
        // A 0..40 x range squeezes the sweep's 0..10 into a quarter of the plot, so several points
        // share a column; 1610 + 20 × 9 still stays within the 2,400 points.
        QTest::newRow("several points a column") << 410 << 1610 << 9 << 9 << 20 << none << QString("wide x");
        QTest::newRow("y range changed") << 410 << 810 << 5 << 5 << 1 << QString("y range") << none;
        QTest::newRow("pen colour changed") << 410 << 810 << 5 << 5 << 1 << QString("pen colour") << none;
        QTest::newRow("pen width changed") << 410 << 810 << 5 << 5 << 1 << QString("pen width") << none;
        QTest::newRow("two device pixels a pixel") << 410 << 810 << 5 << 5 << 20 << none << QString("dpr 2");
        QTest::newRow("device pixel ratio changed") << 410 << 810 << 5 << 5 << 1 << QString("dpr 2") << none;
        QTest::newRow("thinning off") << 410 << 810 << 5 << 5 << 5 << none << QString("unthinned");
        QTest::newRow("thinning switched off") << 410 << 810 << 5 << 5 << 3 << QString("unthinned") << none;
    }
    void aLiveFrameEqualsOneBuiltAfresh()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, dropped);
        QFETCH(int, added);
        QFETCH(int, frames);
        QFETCH(QString, change);
        QFETCH(QString, setting);

        std::vector<double> sweepX, sweepY;
        // 2,400 points are six rounds of 400; x runs 0 to 9.975 in steps of 0.025 each round, and
        // from point 330 on it is 0.5 less, a step back. The NaN points are gaps on both x and y.
        for (int i = 0; i < 2400; ++i) {
            const int at = i % 400;
            const bool gap = at == 0 || at == 150 || at == 151 || at == 260 || at == 262;
            sweepX.push_back(gap ? NaN : at * 0.025 - (at >= 330 ? 0.5 : 0.0));
            sweepY.push_back(gap ? NaN : std::sin(i * 0.21) + 0.3 * std::sin(i * 1.7));
        }

        ChartSurfaceModel m;
        DoubleRange xRange(0, 10);
        if (setting == "narrow x")
            xRange = DoubleRange(1, 9);
        else if (setting == "wide x")
            xRange = DoubleRange(0, 40);
        else if (setting == "x 0 to 8")
            xRange = DoubleRange(0, 8);
        else if (setting == "x 8 to 12")
            xRange = DoubleRange(8, 12);
        m.xAxes.add(axis(QString(), xRange));
        m.yAxes.add(axis("0", DoubleRange(-1.5, 1.5)));
        auto data = std::make_shared<XyDataSeries>();
        auto line = std::make_shared<FastLineRenderableSeries>();
        line->dataSeries = data;
        line->yAxisId = "0";
        line->strokeStyle = SolidPenStyle{QColor(200, 30, 30), 1.5f, true};
        // Other kinds of content between and after the line series, drawn as before.
        auto dots = std::make_shared<XyDataSeries>();
        dots->append(std::vector<double>{1, 4, 7}, std::vector<double>{0.5, -0.5, 0.2});
        auto scatter = std::make_shared<XyScatterRenderableSeries>();
        scatter->dataSeries = dots;
        scatter->yAxisId = "0";
        scatter->pointMarker = std::make_shared<EllipsePointMarker>();
        // The thin series draws the same data as the first line, with its own pen.
        auto thin = std::make_shared<FastLineRenderableSeries>();
        thin->dataSeries = data;
        thin->yAxisId = "0";
        thin->strokeStyle = SolidPenStyle{QColor(0, 0, 200, 160), 0.7f, false};
        m.renderableSeries.add(line);
        m.renderableSeries.add(scatter);
        m.renderableSeries.add(thin);
        auto marker = std::make_shared<VerticalLineAnnotation>();
        marker->x1 = 5;
        marker->yAxisId = "0";
        m.annotations.add(marker);

        ChartFrameOptions options;
        // An empty name, as for rows without a change or setting, does nothing.
        const auto apply = [&](const QString &what) {
            if (what == "dpr 2")
                options.devicePixelRatio = 2;
            else if (what == "unthinned")
                options.thinSeries = false;
            else if (what == "y range")
                m.yAxes[0]->visibleRange = DoubleRange(-2, 1.2);
            else if (what == "pen colour")
                line->strokeStyle->color = QColor(30, 160, 30);
            else if (what == "pen width")
                thin->strokeStyle->thickness = 2.5f;
        };
        apply(setting);
        // Replaces the data with points [a, b) of the sweep, as a live chart holding a sliding
        // window would.
        const auto show = [&](int a, int b) {
            data->clear();
            data->append(std::span<const double>(sweepX).subspan(std::size_t(a), std::size_t(b - a)),
                         std::span<const double>(sweepY).subspan(std::size_t(a), std::size_t(b - a)));
        };

        const QSizeF size(680, 220);
        ChartFrame kept;
        show(from, to);
        buildChartFrame(kept, m, size, approximateTextSize, options);
        // The first frame, built with nothing kept, equals a fresh one.
        QVERIFY(sameFrame(kept, buildChartFrame(m, size, approximateTextSize, options)));
        apply(change);
        for (int frame = 0; frame < frames; ++frame) {
            from += dropped;
            to += added;
            // Rows must not run past the end of the sweep.
            QVERIFY(to <= int(sweepX.size()));
            show(from, to);
            buildChartFrame(kept, m, size, approximateTextSize, options);
            const ChartFrame fresh = buildChartFrame(m, size, approximateTextSize, options);
            QVERIFY2(!fresh.plot.empty(), "the series draw");
            // The frame number in the message tells which step of the sweep went wrong.
            QVERIFY2(sameFrame(kept, fresh), qPrintable(QString("frame %1").arg(frame + 1)));
        }
    }

    // A frame with no room for a plot draws no grid; the next one with room draws it again.
    void theGridComesBackAfterAFrameWithoutAPlot()
    {
        ChartSurfaceModel m;
        m.xAxes.add(axis(QString(), DoubleRange(0, 10)));
        m.yAxes.add(axis("0", DoubleRange(-1, 1)));
        ChartFrame kept;
        buildChartFrame(kept, m, QSizeF(400, 200));
        QVERIFY(!kept.grid.empty());
        // A 10×10 frame has no room for a plot and draws no grid.
        buildChartFrame(kept, m, QSizeF(10, 10));
        QVERIFY(kept.grid.empty());
        buildChartFrame(kept, m, QSizeF(400, 200));
        // The next frame with room must draw the grid again instead of reusing the empty grid of
        // the frame before.
        QVERIFY(sameFrame(kept, buildChartFrame(m, QSizeF(400, 200))));
        QVERIFY(!kept.grid.empty());
    }

    // With two y axes, the one aligned left puts its labels left of the plot and the one aligned
    // right puts them right of it.
    void yAxesAlternateSides()
    {
        ChartSurfaceModel m;
        m.xAxes.add(axis(QString(), DoubleRange(0, 10)));
        auto a0 = axis("0", DoubleRange(0, 1));
        a0->axisAlignment = AxisAlignment::Left;
        auto a1 = axis("1", DoubleRange(0, 1000));
        a1->axisAlignment = AxisAlignment::Right;
        m.yAxes.add(a0);
        m.yAxes.add(a1);
        const ChartFrame f = buildChartFrame(m, QSizeF(300, 200));
        bool left = false, right = false;
        for (const auto &l : f.labels) {
            if (l.rect.right() <= f.plotRect.left())
                left = true;
            if (l.rect.left() >= f.plotRect.right())
                right = true;
        }
        QVERIFY(left && right);
    }
};

QTEST_GUILESS_MAIN(TestChartGeometry)
#include "tst_chartgeometry.moc"
