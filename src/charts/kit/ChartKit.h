#pragma once

// Our chart layer's object model: what a chart holds (axes, data and renderable series,
// annotations, styles), in plain C++ with no window, so that the chart component can be driven
// and checked in tests. ChartSurface (a Qt Quick item) draws one of these; ChartGeometry turns it
// into triangles and labels.
//
// Objects are plain values behind shared pointers with public fields. Collections keep insertion
// order. Adding to or clearing a collection asks the surface to redraw; other field changes are
// picked up by the next redraw, so batch them inside an UpdateSuspender (one redraw at its end).

#include <QColor>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace qv {

// An immutable (min, max) pair of doubles.
struct DoubleRange
{
    double min = 0;
    double max = 0;
    constexpr DoubleRange() = default;
    constexpr DoubleRange(double lo, double hi) : min(lo), max(hi) {}
    double minAsDouble() const { return min; }
    double maxAsDouble() const { return max; }
    double span() const { return max - min; }
    double centre() const { return (min + max) / 2; }
    friend bool operator==(const DoubleRange &, const DoubleRange &) = default;
};

// A solid line pen. Dash arrays are not supported (no caller uses one).
struct SolidPenStyle
{
    QColor color;
    float thickness = 1.0f;
    bool antiAliasing = true;
    friend bool operator==(const SolidPenStyle &, const SolidPenStyle &) = default;
};

// The invisible pen.
inline SolidPenStyle transparentPen() { return SolidPenStyle{QColor(0, 0, 0, 0), 0.0f, false}; }

struct SolidBrushStyle
{
    QColor color;
    friend bool operator==(const SolidBrushStyle &, const SolidBrushStyle &) = default;
};

// Font size in logical pixels and text colour.
struct FontStyle
{
    float fontSize = 10.0f;
    QColor textColor;
    friend bool operator==(const FontStyle &, const FontStyle &) = default;
};

// Where an axis sits. Consecutive y axes of a chart alternate between Left and Right.
enum class AxisAlignment { Default = 0, Left = 1, Right = 3, Bottom = 4 };

// Only Never is implemented: the caller sets every visible range.
enum class AutoRange { Once = 0, Always = 1, Never = 2 };

// Where an annotation label sits relative to its vertical line.
enum class LabelPlacement { Auto = 0, TopLeft = 4, TopRight = 5 };

// Makes tick label texts. formatLabel gets the axis value.
class LabelFormatter
{
public:
    virtual ~LabelFormatter() = default;
    virtual QString formatLabel(double value) const = 0;
    virtual QString formatCursorLabel(double value) const { return formatLabel(value); }
    // What the texts depend on besides the value, for a chart that keeps its tick labels from
    // frame to frame (the same value and state: the same text). None, the default: the texts may
    // change at any time, so they are made anew every frame.
    virtual std::optional<double> textState() const { return std::nullopt; }
};

class NumericLabelProvider
{
public:
    explicit NumericLabelProvider(std::shared_ptr<const LabelFormatter> formatter)
        : m_formatter(std::move(formatter))
    {}
    QString formatLabel(double value) const { return m_formatter ? m_formatter->formatLabel(value) : QString(); }
    const LabelFormatter *formatter() const { return m_formatter.get(); }
    std::optional<double> textState() const { return m_formatter ? m_formatter->textState() : std::optional<double>(0.0); }

private:
    std::shared_ptr<const LabelFormatter> m_formatter;
};

// The kit's own numeric labels: as many decimals as the tick step needs.
QString defaultNumericLabel(double value, double tickStep);

struct NumericAxis
{
    QString axisId;
    AxisAlignment axisAlignment = AxisAlignment::Default;
    AutoRange autoRange = AutoRange::Never;
    bool drawLabels = true;
    bool drawMajorBands = false;
    bool drawMajorGridLines = true;
    bool drawMinorGridLines = true;
    bool drawMajorTicks = true;
    bool drawMinorTicks = true;
    SolidPenStyle majorGridLineStyle{QColor(128, 128, 128, 72), 0.5f, true};
    SolidPenStyle minorGridLineStyle{QColor(170, 170, 170, 51), 0.3f, true};
    FontStyle tickLabelStyle{10.0f, QColor(0, 0, 0, 235)};
    // Kept for callers that set it; applies to automatic ranges only, which we do not compute.
    DoubleRange growBy{0, 0};
    DoubleRange visibleRange{0, 10};
    std::shared_ptr<const NumericLabelProvider> labelProvider; // null: defaultNumericLabel
};

// (x, y) pairs of doubles. A non-finite y leaves a gap in a line. With a FIFO capacity only the
// newest points are kept.
class XyDataSeries
{
public:
    bool acceptsUnsortedData = false; // unsorted x is always drawn in the given order
    std::optional<std::size_t> fifoCapacity;

    void clear()
    {
        m_x.clear();
        m_y.clear();
    }
    // Appends the pairs in order; the shorter array decides the count.
    void append(std::span<const double> x, std::span<const double> y);
    // The same, taking over the arrays' memory when the series is empty.
    void append(std::vector<double> &&x, std::vector<double> &&y);
    // Empties the series and hands its arrays over for refilling (saves reallocating them).
    void clearInto(std::vector<double> &x, std::vector<double> &y)
    {
        m_x.swap(x);
        m_y.swap(y);
        m_x.clear();
        m_y.clear();
        x.clear();
        y.clear();
    }
    std::size_t count() const { return m_x.size(); }
    const std::vector<double> &xValues() const { return m_x; }
    const std::vector<double> &yValues() const { return m_y; }

private:
    std::vector<double> m_x;
    std::vector<double> m_y;
};

// The stroke of a line series that was given none.
inline SolidPenStyle defaultSeriesStroke() { return SolidPenStyle{QColor(70, 130, 180), 1.0f, true}; }

struct RenderableSeries
{
    virtual ~RenderableSeries() = default;
    std::shared_ptr<XyDataSeries> dataSeries;
    QString yAxisId;
};

// A polyline through the data series' points in their order, broken at non-finite y values.
struct FastLineRenderableSeries : RenderableSeries
{
    std::optional<SolidPenStyle> strokeStyle; // none: defaultSeriesStroke()
};

struct EllipsePointMarker
{
    double width = 5;
    double height = 5;
    SolidBrushStyle fillStyle{QColor(255, 0, 0)};
    SolidPenStyle strokeStyle = transparentPen();
};

// One point marker per point of the data series.
struct XyScatterRenderableSeries : RenderableSeries
{
    std::shared_ptr<EllipsePointMarker> pointMarker;
};

struct AnnotationLabel
{
    QString text;
    FontStyle fontStyle;
    LabelPlacement labelPlacement = LabelPlacement::Auto;
};

struct Annotation
{
    virtual ~Annotation() = default;
    QString yAxisId;
};

// A vertical line across the plot area at x1 with its labels.
struct VerticalLineAnnotation : Annotation
{
    double x1 = 0;
    SolidPenStyle stroke{QColor(128, 128, 128), 1.0f, true};
    std::vector<AnnotationLabel> annotationLabels;
};

// A filled rectangle between two x and two y values in axis units; clipped to the plot area.
struct BoxAnnotation : Annotation
{
    double x1 = 0;
    double x2 = 0;
    double y1 = 0;
    double y2 = 0;
    SolidBrushStyle fillBrush{QColor(128, 128, 128, 30)};
    SolidPenStyle borderPen = transparentPen();
};

class ChartSurfaceModel;

template <class T>
class KitCollection
{
public:
    explicit KitCollection(ChartSurfaceModel *owner) : m_owner(owner) {}
    KitCollection(const KitCollection &) = delete;
    KitCollection &operator=(const KitCollection &) = delete;

    void add(std::shared_ptr<T> item);
    void clear();
    std::size_t count() const { return m_items.size(); }
    bool isEmpty() const { return m_items.empty(); }
    // Null when out of range.
    T *objectAtIndexedSubscript(std::size_t i) const { return i < m_items.size() ? m_items[i].get() : nullptr; }
    T *operator[](std::size_t i) const { return objectAtIndexedSubscript(i); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    ChartSurfaceModel *m_owner;
    std::vector<std::shared_ptr<T>> m_items;
};

// What one chart shows. ChartSurface draws it; tests use it bare.
class ChartSurfaceModel
{
public:
    ChartSurfaceModel();
    virtual ~ChartSurfaceModel() = default;
    ChartSurfaceModel(const ChartSurfaceModel &) = delete;
    ChartSurfaceModel &operator=(const ChartSurfaceModel &) = delete;

    KitCollection<NumericAxis> xAxes{this};
    KitCollection<NumericAxis> yAxes{this};
    KitCollection<RenderableSeries> renderableSeries{this};
    KitCollection<Annotation> annotations{this};

    QColor backgroundColor{Qt::white};
    SolidBrushStyle renderableSeriesAreaFillStyle{QColor(Qt::white)};
    SolidPenStyle renderableSeriesAreaBorderStyle = transparentPen();

    // The y axis with that id, or null.
    NumericAxis *yAxisById(const QString &id) const;

    // Something changed: redraw now, or at the end of the current batch.
    void invalidateElement();
    void suspendUpdates() { ++m_suspendCount; }
    void resumeUpdates();
    bool isSuspended() const { return m_suspendCount > 0; }
    // How many redraws were asked for so far.
    int redrawRequests() const { return m_redrawRequests; }

protected:
    // Called once per redraw request; ChartSurface schedules a frame.
    virtual void redrawRequested() {}

private:
    int m_suspendCount = 0;
    bool m_pendingRedraw = false;
    int m_redrawRequests = 0;
};

// Batches changes: the surface redraws once when the last suspender ends.
class UpdateSuspender
{
public:
    explicit UpdateSuspender(ChartSurfaceModel &surface) : m_surface(surface) { m_surface.suspendUpdates(); }
    ~UpdateSuspender() { m_surface.resumeUpdates(); }
    UpdateSuspender(const UpdateSuspender &) = delete;
    UpdateSuspender &operator=(const UpdateSuspender &) = delete;

    static void usingWithSuspendable(ChartSurfaceModel &surface, const std::function<void()> &block)
    {
        UpdateSuspender s(surface);
        block();
    }

private:
    ChartSurfaceModel &m_surface;
};

template <class T>
void KitCollection<T>::add(std::shared_ptr<T> item)
{
    if (!item)
        return;
    m_items.push_back(std::move(item));
    m_owner->invalidateElement();
}

template <class T>
void KitCollection<T>::clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    m_owner->invalidateElement();
}

} // namespace qv
