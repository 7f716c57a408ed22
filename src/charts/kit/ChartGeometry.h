#pragma once

// Turns a ChartSurfaceModel into what the scene graph draws: triangles with per-vertex colours
// (and stroke edges, see ChartVertex) and positioned labels, in item pixels. Plain C++, so that
// tests check it without a window.
//
// Values are mapped to pixels relative to the visible range's origin in double precision before
// they become floats, so millisecond detail survives at large device times. Each line series is
// first reduced to the lowest and highest point per pixel column, so the vertex count follows
// the plot width, not the number of samples.

#include "ChartKit.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace qv {

// A vertex of the chart meshes (the layout of ChartSurface's mesh material): a position, a
// premultiplied colour and where the vertex lies across an antialiased stroke. The drawn colour is
// the colour times clamp((1 - |edge|) * edgeScale, 0, 1): a stroke is one quad whose long sides
// have edge -1 and +1 and whose edgeScale is its half width over the one-pixel fringe, so the
// middle is solid and the last pixel to either side fades out. Fills have edge 0 and edgeScale 1.
struct ChartVertex
{
    // Left uninitialised on purpose: vertex buffers are sized first and then written.
    ChartVertex() {}
    ChartVertex(float px, float py, unsigned char cr, unsigned char cg, unsigned char cb, unsigned char ca)
        : x(px), y(py), r(cr), g(cg), b(cb), a(ca), edge(0), edgeScale(1)
    {}
    float x;
    float y;
    unsigned char r;
    unsigned char g;
    unsigned char b;
    unsigned char a;
    float edge;
    float edgeScale;
};
// The mesh material's attribute offsets and the packed vertex stores rely on this layout.
static_assert(offsetof(ChartVertex, r) == 8 && offsetof(ChartVertex, edge) == 12 && sizeof(ChartVertex) == 20);

struct ChartLabel
{
    QString text;
    float fontSize = 10;
    QColor color;
    QRectF rect;          // item pixels
    bool clipped = false; // drawn only inside the plot area (annotation labels)
};


// Axis value to pixel: origin + (value - min) * scale, or origin - ... for an upward y axis.
struct AxisMapping
{
    double min = 0;
    double scale = 1;
    double origin = 0;
    bool upward = false;
    double map(double v) const { return upward ? origin - (v - min) * scale : origin + (v - min) * scale; }
};
AxisMapping horizontalMapping(const DoubleRange &range, const QRectF &plot);
AxisMapping verticalMapping(const DoubleRange &range, const QRectF &plot);

// Pixel polylines, stored flat: polyline k is points[starts[k] .. starts[k+1]).
struct Polylines
{
    std::vector<QPointF> points;
    std::vector<std::size_t> starts;
    std::size_t lineCount() const { return starts.size(); }
    std::span<const QPointF> line(std::size_t k) const
    {
        const std::size_t b = starts[k];
        const std::size_t e = k + 1 < starts.size() ? starts[k + 1] : points.size();
        return {points.data() + b, e - b};
    }
};

// A fill of one opaque colour. The scene graph draws it without blending, which a software
// rasteriser pays several times less for than a blended fill of the same area.
struct SolidFill
{
    QRectF rect;
    QColor color;
};

struct TickSet
{
    double majorStep = 0;
    double minorStep = 0;
    std::vector<double> major;
    std::vector<double> minor; // excluding the major positions
};

// One tick label's text and size, kept by value from frame to frame.
struct CachedTickLabel
{
    double value = 0;
    double step = 0;
    QString text;
    QSizeF size;
};

// What one axis keeps from the last frame: its ticks and its tick labels. Texts and sizes are
// reused while the font size, the label provider and its state and the measuring function are
// the same; the ticks while the range, the length in pixels and the spacing are.
struct AxisFrameCache
{
    DoubleRange tickRange;
    double tickPixels = -1;
    double tickSpacing = -1;
    TickSet ticks;

    float fontSize = -1;
    std::shared_ptr<const NumericLabelProvider> provider; // held, so that its address is not reused
    std::optional<double> providerState;
    QSizeF (*measure)(const QString &, float) = nullptr; // none: a measure that cannot be told apart
    std::vector<CachedTickLabel> labels;   // the labels of the last frame
    std::vector<CachedTickLabel> building; // those of this frame
    std::size_t hint = 0;                  // where the next look-up starts: they come in order
};

// What decides the grid's vertices: with the same key the last frame's grid is kept.
struct GridKey
{
    struct Axis
    {
        std::size_t index = 0;
        DoubleRange range;
        double majorStep = 0;
        double minorStep = 0;
        bool minor = false;
        bool major = false;
        SolidPenStyle minorPen;
        SolidPenStyle majorPen;
        friend bool operator==(const Axis &, const Axis &) = default;
    };
    QRectF plot;
    std::vector<Axis> axes; // the x axis first, then the y axes that draw grid lines
    friend bool operator==(const GridKey &, const GridKey &) = default;
};

// What decides a thinned line series' vertices besides its points: the mappings, the plot
// rectangle, the device pixel ratio and the pen as the stroke uses it. Compared bit for bit.
struct LineSeriesKey
{
    std::array<std::uint64_t, 14> numbers{}; // both mappings, the plot rectangle, the ratio, the width
    std::uint32_t color = 0;                 // the pen's premultiplied colour as drawn
    bool antialiasing = false;
    bool visible = false;
    friend bool operator==(const LineSeriesKey &, const LineSeriesKey &) = default;
};

// A place where a thinned line series' vertices split into independent parts: a column run
// starts at input point `index` and the run before it ended at point index - 1. The vertices are
// then those of the points before `index` followed by those of the points from index - 1 on, the
// latter starting at `vertex` (counted from the series' first vertex).
struct SeriesSeam
{
    std::size_t index = 0;
    std::size_t vertex = 0;
};

// What one line series of a chart (by its position among the renderable series) keeps for the
// next frame: the points and key it was drawn with and where its vertices lie in the last
// frame's plot mesh. A frame whose points are these with some leading ones dropped and new ones
// appended copies the vertices between two seams and builds only the ends.
struct LineSeriesCache
{
    std::uint64_t frame = 0; // the frame it was drawn in; 0: none
    LineSeriesKey key;
    std::vector<double> xs;
    std::vector<double> ys;
    std::size_t vertexFrom = 0; // into ChartFrameCache::lastPlot
    std::size_t vertexCount = 0;
    std::vector<SeriesSeam> seams; // by rising index
    std::vector<SeriesSeam> building;
};

// What buildChartFrame keeps in a frame to spend less on the next one; never a stale picture:
// each entry is used only when everything its result depends on is the same.
struct ChartFrameCache
{
    std::vector<AxisFrameCache> axes; // the x axis, then the y axes in order
    QSizeF zeroSize;                  // the size of "0" for the x labels' height
    float zeroFontSize = -1;
    QSizeF (*zeroMeasure)(const QString &, float) = nullptr;
    GridKey gridKey;
    bool gridValid = false;
    GridKey building;

    std::uint64_t frame = 0;             // frames built so far
    std::vector<LineSeriesCache> lines;  // per renderable series position
    std::vector<ChartVertex> lastPlot;   // the last frame's plot mesh (swapped, not copied)
    std::vector<std::size_t> sources;    // the input index of each thinned point
    // The next frame builds every line series afresh (keeping the buffers).
    void forgetLines()
    {
        for (LineSeriesCache &l : lines)
            l.frame = 0;
    }
};

struct ChartFrame
{
    QSizeF size;
    QRectF plotRect;
    std::vector<SolidFill> solids;       // opaque item background and plot-area fill, under the rest
    std::vector<ChartVertex> background; // the same where they are translucent
    std::vector<ChartVertex> grid;       // grid lines; clipped to plotRect, under the plot
    std::vector<ChartVertex> plot;       // series and annotations; clipped to plotRect
    std::vector<ChartVertex> overlay;    // plot-area border and axis ticks
    std::vector<ChartLabel> labels;      // tick labels, then annotation labels
    Polylines scratch;                   // a series' points on their way to triangles
    ChartFrameCache cache;               // what the next frame may reuse
};

// Maps a series to pixels and keeps, per device-pixel column of [plotLeft, plotLeft + plotWidth)
// and per run of rising x, its first, lowest, highest and last point in their original order:
// a line through those covers the same pixels as one through every point. A non-finite x or y
// ends the current polyline (a gap). Points left of the plot collapse into the last one before
// it, points right of it into the first one after it, so lines still run to the edges.
Polylines reduceSeries(std::span<const double> xs, std::span<const double> ys, const AxisMapping &mx,
                       const AxisMapping &my, double plotLeft, double plotWidth, double devicePixelRatio = 1);
// The same into `out`, reusing its buffers.
void reduceSeries(Polylines &out, std::span<const double> xs, std::span<const double> ys, const AxisMapping &mx,
                  const AxisMapping &my, double plotLeft, double plotWidth, double devicePixelRatio = 1);
// Every point, broken at non-finite values: what reduceSeries thins (for comparing the two).
void seriesPolylines(Polylines &out, std::span<const double> xs, std::span<const double> ys, const AxisMapping &mx,
                     const AxisMapping &my);

// Cuts the segment a-b to the rectangle (Liang-Barsky). False when nothing of it is inside.
bool clipSegment(QPointF &a, QPointF &b, const QRectF &rect);

// The device-pixel columns of a plot whose left edge is at `left` (item pixels).
struct PixelColumns
{
    double left = 0;
    double devicePixelRatio = 1;
    long long at(double x) const
    {
        // std::floor, without the library call it costs on the baseline instruction set.
        const double v = (x - left) * devicePixelRatio;
        const auto c = static_cast<long long>(v);
        return double(c) > v ? c - 1 : c;
    }
};

// Triangles of a polyline drawn with the pen; segments are first clipped to clipRect. Antialiased
// pens get a one-pixel alpha fringe; widths below one pixel draw one pixel at reduced alpha. With
// `columns`, consecutive points in one column (a thinned series) draw as one segment from the
// lowest to the highest of them, the joins to their neighbours from the first and the last.
void strokePolylines(std::vector<ChartVertex> &out, const Polylines &lines, const SolidPenStyle &pen,
                     const QRectF &clipRect, const PixelColumns *columns = nullptr);
void fillRect(std::vector<ChartVertex> &out, const QRectF &rect, const QColor &color);

// Round-number ticks (1, 2 or 5 times a power of ten) at least minSpacing pixels apart.
TickSet computeTicks(const DoubleRange &range, double pixels, double minSpacing);

using TextMeasure = std::function<QSizeF(const QString &text, float fontSize)>;
// A width estimate without fonts, for tests.
QSizeF approximateTextSize(const QString &text, float fontSize);

struct ChartFrameOptions
{
    // Line series are thinned per device pixel column of the plot.
    double devicePixelRatio = 1;
    // False draws a line through every point (to compare pictures with the thinned one).
    bool thinSeries = true;
    // False leaves out the fill of the item's background (the plot area is still filled where
    // its colour differs): what lies under the chart shows instead.
    bool fillBackground = true;
};

ChartFrame buildChartFrame(const ChartSurfaceModel &model, const QSizeF &size,
                           const TextMeasure &measure = approximateTextSize, const ChartFrameOptions &options = {});
// The same into an existing frame, reusing its buffers.
void buildChartFrame(ChartFrame &frame, const ChartSurfaceModel &model, const QSizeF &size,
                     const TextMeasure &measure = approximateTextSize, const ChartFrameOptions &options = {});

} // namespace qv
