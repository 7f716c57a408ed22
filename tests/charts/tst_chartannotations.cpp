/*
 * Checks how drawAnnotations turns a chart's markers into annotations on a ChartSurfaceModel: each
 * marker becomes a vertical line with a label styled by the lookup below, and markers whose style
 * is a phase also give full-height bands. Marker times are in milliseconds and the window in
 * seconds. draw() loads a Case's series and markers into its chart, draws them onto a fresh
 * surface and reduces the result to line positions, labels, colours and bands, which most tests
 * compare against expected values. A moving window starts at xscale; a sweep wraps times modulo
 * its length. Two tests go further: one builds a frame to see which labels are clipped, another
 * drives configureSurface and updateChart.
 */
#include "ChartGeometry.h"
#include "UniversalChartModel.h"

#include <QtTest>

#include <deque>

using namespace qv;

namespace {

// The colour of the one phase style, checked again in the band fill and border colours below.
const QColor kRestColor(0, 160, 0);

// A stand-in for the marker-style cache: "rest" (normalised) is a green phase, the rest grey.
ChartMarkerStyle lookup(const QString &text)
{
    // Normalising the key makes "Rest", "rest " and "REST" all give the green phase style, while
    // their texts stay different; phaseTextsPairExactlyButShareTheirColour depends on exactly
    // that.
    const QString key = text.trimmed().remove(QChar(0)).toLower();
    if (key == QLatin1String("rest"))
        return ChartMarkerStyle{kRestColor, true};
    if (key == QLatin1String("start"))
        return ChartMarkerStyle{QColor(Qt::blue), false};
    return defaultChartMarkerStyle();
}

struct Case
{
    std::deque<std::vector<DataBlock>> series;
    std::vector<I_block> markers;
    UniversalChartModel chart;
};

using Band = std::pair<double, double>;

// What draw() reads back from the surface: x positions and first-label text and colour of every
// vertical line, and the x span of every band, both in annotation order.
struct Drawn
{
    QList<double> lines;
    QStringList labels;
    QList<QColor> labelColors;
    QList<Band> bands;
    // Starts true and is and-ed with each annotation's check, so a single line or band off axis
    // "0", or a band short of the ±1,000,000 height, makes it false.
    bool onFirstAxisFullHeight = true; // every line and band on axis "0", bands over the full height
};

// wS and wE are the visible window in seconds; a marker at 5000 ms in a window 0..60 lands at x 5.
Drawn draw(Case &c, double wS, double wE)
{
    // chart.data is rebuilt from scratch, so calling draw() twice on one Case does not append the
    // series twice.
    c.chart.data.clear();
    for (const auto &s : c.series)
        c.chart.data.emplace_back(s);
    c.chart.graphDataI = c.markers;
    ChartSurfaceModel surface;
    drawAnnotations(c.chart, surface, wS, wE, lookup);
    Drawn d;
    for (const auto &a : surface.annotations) {
        // Each line is expected to carry at least one label; only the first is read.
        if (auto *line = dynamic_cast<VerticalLineAnnotation *>(a.get())) {
            d.lines << line->x1;
            d.labels << line->annotationLabels.at(0).text;
            d.labelColors << line->annotationLabels.at(0).fontStyle.textColor;
            d.onFirstAxisFullHeight &= line->yAxisId == QLatin1String("0");
        } else if (auto *box = dynamic_cast<BoxAnnotation *>(a.get())) {
            d.bands << Band{box->x1, box->x2};
            d.onFirstAxisFullHeight &= box->yAxisId == QLatin1String("0") && box->y1 == -1'000'000.0
                                       && box->y2 == 1'000'000.0;
        }
    }
    return d;
}

// A moving window shows [xscale, xscale + total] in milliseconds; moving(100000, 5000) shows
// 100..105 s.
Case moving(std::uint32_t xscale, std::uint32_t total)
{
    Case c;
    c.chart.movingGraphWindow = true;
    c.chart.xscale = xscale;
    c.chart.totalTime = total;
    return c;
}

// A sweep leaves xscale at its default; its window is 0..total, and later times wrap into it.
Case sweep(std::uint32_t total)
{
    Case c;
    c.chart.movingGraphWindow = false;
    c.chart.totalTime = total;
    return c;
}

} // namespace

class TestChartAnnotations : public QObject
{
    Q_OBJECT
private slots:
    void plainMarkersAreLinesWithLabels()
    {
        // Window 0..60 s; none of these texts is "rest", so the test lookup gives no phase and no
        // band.
        Case c = moving(0, 60000);
        c.series.push_back({DataBlock{1000, 1}, DataBlock{50000, 2}});
        c.markers = {I_block{5000, "Start", 0}, I_block{10000, "coffee", 0}, I_block{20000, "Button", 0},
                     I_block{30000, "button", 0}};
        const Drawn d = draw(c, 0, 60);
        QCOMPARE(d.lines, (QList<double>{5, 10, 20, 30}));
        QCOMPARE(d.labels, (QStringList{"Start", "coffee", "", "button"}));
        // "Start" takes the lookup's blue, "coffee" falls back to the default marker style's
        // colour.
        QCOMPARE(d.labelColors.at(0), QColor(Qt::blue));
        QCOMPARE(d.labelColors.at(1), defaultChartMarkerStyle().color);
        QVERIFY(d.bands.isEmpty());
    }

    void markerLinesAreHalfTransparent()
    {
        Case c = moving(0, 60000);
        c.series.push_back({DataBlock{1000, 1}});
        c.markers = {I_block{5000, "Start", 0}};
        // Loaded by hand instead of through draw() so that the surface's annotation objects
        // themselves can be inspected.
        c.chart.data = {c.series[0]};
        c.chart.graphDataI = c.markers;
        ChartSurfaceModel surface;
        drawAnnotations(c.chart, surface, 0, 60, lookup);
        auto *line = dynamic_cast<VerticalLineAnnotation *>(surface.annotations[0]);
        QVERIFY(line);
        QCOMPARE(line->stroke.thickness, 3.0f);
        // The stroke keeps half of its colour's opacity; compared with a tolerance since the alpha
        // is stored in 8 bits.
        QVERIFY(std::abs(line->stroke.color.alphaF() - 0.5f) < 1e-3f);
        QCOMPARE(line->annotationLabels[0].labelPlacement, LabelPlacement::TopRight);
        QCOMPARE(line->annotationLabels[0].fontStyle.fontSize, 10.0f);
    }

    void markersInAndOutOfTheWindow()
    {
        // The list holds every marker given; the layer draws only those inside the plot.
        Case c = moving(100000, 5000);
        // Window 100..105 s. The marker at 102000 ms is inside it, the one at 90000 ms (90 s) is
        // left of it.
        c.series.push_back({DataBlock{100000, 1}, DataBlock{104000, 2}});
        c.markers = {I_block{102000, "Start", 0}, I_block{90000, "Start", 0}};
        c.chart.data = {c.series[0]};
        c.chart.graphDataI = c.markers;
        ChartSurfaceModel surface;
        // Axes are needed so that buildChartFrame can map the annotations; the y axis id "0"
        // matches the axis the marker lines are put on.
        auto x = std::make_shared<NumericAxis>();
        x->visibleRange = DoubleRange(100, 105);
        surface.xAxes.add(x);
        auto y = std::make_shared<NumericAxis>();
        y->axisId = "0";
        surface.yAxes.add(y);
        drawAnnotations(c.chart, surface, 100, 105, lookup);
        // Both markers are kept as annotations even though one lies outside the window.
        QCOMPARE(surface.annotations.count(), std::size_t(2));
        const ChartFrame f = buildChartFrame(surface, QSizeF(400, 200));
        int markerLabels = 0;
        for (const auto &l : f.labels)
            markerLabels += l.clipped;
        QCOMPARE(markerLabels, 1);
    }

    void sweepPositionsAreModuloTheWindow()
    {
        Case c = sweep(10000);
        c.series.push_back({DataBlock{20000, 1}});
        c.markers = {I_block{23500, "Start", 0}};
        // Sweep of 10 s: 23500 ms is 23.5 s, and 23.5 modulo 10 puts the line at 3.5.
        QCOMPARE(draw(c, 0, 10).lines, (QList<double>{3.5}));
    }

    // Each row gives a window, the first series' sample times, the markers (all "Rest", a phase)
    // with their indexes, and the bands expected. Worked rows: a sweep of 10 s with a pair at 18 s
    // and 22 s wraps to 8 and 2, so the band splits into {8, 10} and {0, 2}; an orphaned closer at
    // 103 s in a 100..105 window bands from the window start, {100, 103}, and at exactly 100 s the
    // zero-wide band is dropped; an opener at 98 s bands from the window start to the newest
    // sample, clipped to the window end when the data goes past it.
    void phases_data()
    {
        QTest::addColumn<bool>("isMoving");
        QTest::addColumn<quint32>("xscale");
        QTest::addColumn<quint32>("total");
        QTest::addColumn<QList<quint32>>("seriesTimes"); // first series; empty: no points
        QTest::addColumn<QList<quint32>>("markerTimes");
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<bool>("clockReference");
        QTest::addColumn<QList<Band>>("bands");

        QTest::newRow("closed phase in a moving window")
            << true << 0u << 60000u << QList<quint32>{1000, 50000} << QList<quint32>{10000, 25000} << QList<int>{0, 1}
            << false << QList<Band>{{10, 25}};
        QTest::newRow("pair at equal times: no band")
            << true << 0u << 60000u << QList<quint32>{1000, 50000} << QList<quint32>{10000, 10000} << QList<int>{0, 1}
            << false << QList<Band>{};
        QTest::newRow("phase wrapped at the sweep's end")
            << false << 0u << 10000u << QList<quint32>{11000, 19000} << QList<quint32>{18000, 22000} << QList<int>{0, 1}
            << false << QList<Band>{{8, 10}, {0, 2}};
        QTest::newRow("orphaned closer, moving")
            << true << 100000u << 5000u << QList<quint32>{100000, 104000} << QList<quint32>{103000} << QList<int>{1}
            << false << QList<Band>{{100, 103}};
        QTest::newRow("orphaned closer at the window start, moving")
            << true << 100000u << 5000u << QList<quint32>{100000, 104000} << QList<quint32>{100000} << QList<int>{1}
            << false << QList<Band>{};
        // Series 21000..24000 ms sits at 1..4 in the sweep; the closer at 23000 ms (3) bands from
        // the oldest point, 1.
        QTest::newRow("orphaned closer, sweep, oldest point left of it")
            << false << 0u << 10000u << QList<quint32>{21000, 24000} << QList<quint32>{23000} << QList<int>{1}
            << false << QList<Band>{{1, 3}};
        // Oldest point 14000 ms sits at 4, the closer at 3 lies before it, so the band runs 4 → 10
        // and wraps to 0 → 3.
        QTest::newRow("orphaned closer, sweep, data wraps")
            << false << 0u << 10000u << QList<quint32>{14000, 23500} << QList<quint32>{23000} << QList<int>{1}
            << false << QList<Band>{{4, 10}, {0, 3}};
        QTest::newRow("orphaned closer, sweep, empty first series")
            << false << 0u << 10000u << QList<quint32>{} << QList<quint32>{23000} << QList<int>{1} << false
            << QList<Band>{};
        QTest::newRow("open phase up to the newest data")
            << true << 100000u << 5000u << QList<quint32>{100000, 104000} << QList<quint32>{98000} << QList<int>{0}
            << false << QList<Band>{{100, 104}};
        QTest::newRow("open phase, newest data beyond the window")
            << true << 100000u << 5000u << QList<quint32>{100000, 110000} << QList<quint32>{98000} << QList<int>{0}
            << false << QList<Band>{{100, 105}};
        // With no samples the open phase has no end unless the chart has a clock reference; the
        // next row sets it to 103000 ms and gets {100, 103}.
        QTest::newRow("open phase, no data, no clock reference")
            << true << 100000u << 5000u << QList<quint32>{} << QList<quint32>{98000} << QList<int>{0} << false
            << QList<Band>{};
        QTest::newRow("open phase, no data, clock reference 103 s")
            << true << 100000u << 5000u << QList<quint32>{} << QList<quint32>{98000} << QList<int>{0} << true
            << QList<Band>{{100, 103}};
        QTest::newRow("open phase in a sweep: line only")
            << false << 0u << 10000u << QList<quint32>{11000, 19000} << QList<quint32>{13000} << QList<int>{0}
            << false << QList<Band>{};
        // The index 2 marker starts a fresh phase after the first pair closed, and it runs to the
        // newest sample at 50 s.
        QTest::newRow("pair then a new open phase")
            << true << 0u << 60000u << QList<quint32>{1000, 50000} << QList<quint32>{10000, 20000, 30000}
            << QList<int>{0, 1, 2} << false << QList<Band>{{10, 20}, {30, 50}};
    }
    void phases()
    {
        QFETCH(bool, isMoving);
        QFETCH(quint32, xscale);
        QFETCH(quint32, total);
        QFETCH(QList<quint32>, seriesTimes);
        QFETCH(QList<quint32>, markerTimes);
        QFETCH(QList<int>, indexes);
        QFETCH(bool, clockReference);
        QFETCH(QList<Band>, bands);

        Case c = isMoving ? moving(xscale, total) : sweep(total);
        std::vector<DataBlock> first;
        for (quint32 t : seriesTimes)
            first.push_back(DataBlock{t, 1});
        c.series.push_back(first);
        // Every marker text is "Rest", so all markers are phases of the same text and the index
        // alone decides opening and closing.
        for (int i = 0; i < markerTimes.size(); ++i)
            c.markers.push_back(I_block{markerTimes[i], "Rest", indexes[i]});
        if (clockReference)
            c.chart.clockReferenceTime = 103000;
        // wS and wE are only used for a moving window; a sweep is drawn over 0..total seconds.
        const double wS = xscale / 1000.0, wE = (xscale + total) / 1000.0;
        const Drawn d = draw(c, isMoving ? wS : 0, isMoving ? wE : total / 1000.0);
        // Every marker still draws its line, including those outside the window or without a band.
        QCOMPARE(d.lines.size(), markerTimes.size());
        QCOMPARE(d.bands, bands);
        QVERIFY(d.onFirstAxisFullHeight);
    }

    void phaseTextsPairExactlyButShareTheirColour()
    {
        Case c = moving(0, 60000);
        c.series.push_back({DataBlock{1000, 1}, DataBlock{50000, 2}});
        // "Rest" opens, "rest " closes: same style, different texts, so no pair.
        c.markers = {I_block{10000, "Rest", 0}, I_block{20000, "rest ", 1}};
        c.chart.data = {c.series[0]};
        c.chart.graphDataI = c.markers;
        ChartSurfaceModel surface;
        drawAnnotations(c.chart, surface, 0, 60, lookup);
        QList<Band> bands;
        for (const auto &a : surface.annotations) {
            if (auto *box = dynamic_cast<BoxAnnotation *>(a.get())) {
                bands << Band{box->x1, box->x2};
                // The band is filled with the phase colour at 12 % opacity and outlined at 25 %.
                QCOMPARE(box->fillBrush.color.rgb(), kRestColor.rgb());
                QVERIFY(std::abs(box->fillBrush.color.alphaF() - 0.12f) < 1e-3f);
                QVERIFY(std::abs(box->borderPen.color.alphaF() - 0.25f) < 1e-3f);
            }
        }
        // The closer is orphaned (band from the window start), the opener open (to the newest data).
        QCOMPARE(bands, (QList<Band>{{0, 20}, {10, 50}}));
        // Lines first, then the bands.
        QVERIFY(dynamic_cast<VerticalLineAnnotation *>(surface.annotations[0]));
        // With two markers, the first two annotations are both lines, so the bands come after all
        // lines.
        QVERIFY(dynamic_cast<VerticalLineAnnotation *>(surface.annotations[1]));
    }

    void noMarkersOrNoSeriesLeaveNoAnnotation()
    {
        // Goes through configureSurface and updateChart instead of drawAnnotations, to check that
        // the chart update replaces the annotations rather than adding to them.
        ChartSurfaceModel surface;
        UniversalChartCoordinator coordinator;
        std::vector<DataBlock> s{DataBlock{1000, 1}, DataBlock{2000, 2}};
        std::vector<I_block> markers{I_block{1500, "Start", 0}};
        UniversalChartModel m;
        m.graphID = "Z0";
        m.movingGraphWindow = true;
        m.totalTime = 60000;
        m.data = {s};
        m.graphDataI = markers;
        configureSurface(surface, coordinator, m, ChartPalette{});
        updateChart(surface, coordinator, m, 0, lookup);
        // One "Start" marker with data gives its line only; "Start" is not a phase in the test
        // lookup.
        QCOMPARE(surface.annotations.count(), std::size_t(1));
        m.graphDataI = {};
        updateChart(surface, coordinator, m, 0, lookup);
        // Clearing the markers clears the annotations on the next update.
        QCOMPARE(surface.annotations.count(), std::size_t(0));
        m.graphDataI = markers;
        m.data.clear();
        configureSurface(surface, coordinator, m, ChartPalette{});
        updateChart(surface, coordinator, m, 0, lookup);
        // With no series, even the markers give no annotation.
        QCOMPARE(surface.annotations.count(), std::size_t(0));
    }

    void defaultLookupIsGreyAndNoPhase()
    {
        // An empty function restores the default lookup, which knows no phase and returns the
        // default grey for every text.
        setChartMarkerStyleLookup({});
        const ChartMarkerStyle s = chartMarkerStyleLookup()("Rest");
        QCOMPARE(s.isPhase, false);
        QCOMPARE(s.color, defaultChartMarkerStyle().color);
        setChartMarkerStyleLookup(lookup);
        QCOMPARE(chartMarkerStyleLookup()("Rest").isPhase, true);
        // The lookup is global, so the test puts the default back for whatever runs after it.
        setChartMarkerStyleLookup({});
    }
};

QTEST_GUILESS_MAIN(TestChartAnnotations)
#include "tst_chartannotations.moc"
