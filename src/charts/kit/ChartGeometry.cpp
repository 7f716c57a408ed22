#include "ChartGeometry.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace qv {

namespace {

constexpr double kMajorTick = 5;
constexpr double kMinorTick = 3;
constexpr double kLabelPad = 3;
constexpr double kEdgeMargin = 6;

struct Rgba
{
    unsigned char r, g, b, a;
};

Rgba premultiplied(const QColor &c, double alphaFactor = 1.0)
{
    const double a = std::clamp(c.alphaF() * alphaFactor, 0.0, 1.0);
    auto byte = [](double v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return {byte(c.redF() * a), byte(c.greenF() * a), byte(c.blueF() * a), byte(a)};
}

inline void vertex(std::vector<ChartVertex> &out, double x, double y, Rgba c)
{
    out.push_back(ChartVertex{float(x), float(y), c.r, c.g, c.b, c.a});
}

inline ChartVertex *put(ChartVertex *v, QPointF p, Rgba c)
{
    *v = ChartVertex{float(p.x()), float(p.y()), c.r, c.g, c.b, c.a};
    return v + 1;
}

// Two triangles a-b-c and a-c-d.
inline ChartVertex *quad(ChartVertex *v, QPointF a, Rgba ca, QPointF b, Rgba cb, QPointF c, Rgba cc, QPointF d, Rgba cd)
{
    v = put(v, a, ca);
    v = put(v, b, cb);
    v = put(v, c, cc);
    v = put(v, a, ca);
    v = put(v, c, cc);
    return put(v, d, cd);
}

inline void quad(std::vector<ChartVertex> &out, QPointF a, Rgba ca, QPointF b, Rgba cb, QPointF c, Rgba cc,
                 QPointF d, Rgba cd)
{
    const std::size_t at = out.size();
    out.resize(at + 6);
    quad(out.data() + at, a, ca, b, cb, c, cc, d, cd);
}

// Grows in steps of at least double, so many small reservations stay linear.
inline void reserveMore(std::vector<ChartVertex> &out, std::size_t more)
{
    const std::size_t need = out.size() + more;
    if (need > out.capacity())
        out.reserve(std::max(need, out.capacity() * 2));
}

void fillRectRgba(std::vector<ChartVertex> &out, const QRectF &r, Rgba c)
{
    if (r.width() <= 0 || r.height() <= 0 || c.a == 0)
        return;
    quad(out, r.topLeft(), c, r.topRight(), c, r.bottomRight(), c, r.bottomLeft(), c);
}

// A pen for one-pixel wide, pixel-aligned lines (grids and ticks), worked out once for all the
// lines it draws: thinner pens draw fainter.
struct Hairline
{
    explicit Hairline(const SolidPenStyle &pen)
        : visible(pen.thickness > 0),
          width(std::max(1.0, double(pen.thickness))),
          color(visible ? premultiplied(pen.color, std::min(1.0, double(pen.thickness))) : Rgba{0, 0, 0, 0})
    {}
    bool visible;
    double width;
    Rgba color;
};

void hairlineV(std::vector<ChartVertex> &out, double x, double y0, double y1, const Hairline &pen)
{
    if (!pen.visible)
        return;
    const double left = std::floor(x + 0.5 - pen.width / 2);
    fillRectRgba(out, QRectF(left, std::min(y0, y1), std::round(pen.width), std::abs(y1 - y0)), pen.color);
}

void hairlineH(std::vector<ChartVertex> &out, double y, double x0, double x1, const Hairline &pen)
{
    if (!pen.visible)
        return;
    const double top = std::floor(y + 0.5 - pen.width / 2);
    fillRectRgba(out, QRectF(std::min(x0, x1), top, std::abs(x1 - x0), std::round(pen.width)), pen.color);
}

// A vertex held in registers: its position's two floats in one 64-bit word, its colour in a
// 32-bit one and its stroke edge in another 64-bit word. Written out with three stores, a vertex
// built this way avoids the stall of reading a just-written float pair back as one word.
struct PackedVertex
{
    std::uint64_t xy;
    std::uint32_t rgba;
    std::uint64_t edge;
};

// Two floats as one word, the first first in memory.
inline std::uint64_t floatPair(float first, float second)
{
    const std::uint64_t a = std::bit_cast<std::uint32_t>(first);
    const std::uint64_t b = std::bit_cast<std::uint32_t>(second);
    if constexpr (std::endian::native == std::endian::little)
        return a | (b << 32);
    else
        return (a << 32) | b;
}

inline PackedVertex packed(double x, double y, std::uint32_t rgba, std::uint64_t edge)
{
    return PackedVertex{floatPair(float(x), float(y)), rgba, edge};
}

inline void store(ChartVertex *v, const PackedVertex &p)
{
    std::memcpy(reinterpret_cast<unsigned char *>(v), &p.xy, 8);
    std::memcpy(reinterpret_cast<unsigned char *>(v) + 8, &p.rgba, 4);
    std::memcpy(reinterpret_cast<unsigned char *>(v) + 12, &p.edge, 8);
}

// The colour's four bytes in their order in memory.
inline std::uint32_t rgbaWord(Rgba c) { return std::bit_cast<std::uint32_t>(c); }

// Writes six vertices at v, one quad, and returns the end. An antialiased segment is a quad
// `outer` pixels to either side of its line whose edges fade out over the last pixel (the
// material does it from the vertices' edge values); one without antialiasing is solid. Each
// corner is worked out once, in double precision: a thinned series has two segments a pixel
// column, so this runs some ten thousand times a chart frame.
ChartVertex *segmentTriangles(ChartVertex *v, QPointF p0, QPointF p1, double outer, double ext, Rgba solidColor,
                              bool fringe)
{
    const std::uint32_t solid = rgbaWord(solidColor);
    const double dx = p1.x() - p0.x();
    const double dy = p1.y() - p0.y();
    const double len = std::sqrt(dx * dx + dy * dy);
    double ux = 1, uy = 0;
    if (len > 1e-9) {
        ux = dx / len;
        uy = dy / len;
    }
    const double nx = -uy, ny = ux;
    // Square caps close the notches where consecutive segments meet at an angle.
    const double ax = p0.x() - ux * ext, ay = p0.y() - uy * ext;
    const double bx = p1.x() + ux * ext, by = p1.y() + uy * ext;
    const double ox = nx * outer, oy = ny * outer;
    // The fringe is one pixel wide, so the scale is the half width in pixels.
    const float scale = fringe ? float(outer) : 1.0f;
    const std::uint64_t side = floatPair(fringe ? 1.0f : 0.0f, scale);
    const std::uint64_t backSide = floatPair(fringe ? -1.0f : 0.0f, scale);
    const PackedVertex a = packed(ax + ox, ay + oy, solid, side), b = packed(bx + ox, by + oy, solid, side);
    const PackedVertex c = packed(bx - ox, by - oy, solid, backSide), d = packed(ax - ox, ay - oy, solid, backSide);
    store(v, a), store(v + 1, b), store(v + 2, c), store(v + 3, a), store(v + 4, c), store(v + 5, d);
    return v + 6;
}

// The cosine and sine of the ellipse's steps round the circle, worked out once: a chart of R
// peaks draws a few dozen ellipses every frame.
constexpr int kEllipseSteps = 16;
struct EllipseAngles
{
    std::array<double, kEllipseSteps + 1> cos{}, sin{};
    EllipseAngles()
    {
        for (int i = 0; i <= kEllipseSteps; ++i) {
            const double ang = 2 * M_PI * i / kEllipseSteps;
            cos[std::size_t(i)] = std::cos(ang);
            sin[std::size_t(i)] = std::sin(ang);
        }
    }
};
const EllipseAngles &ellipseAngles()
{
    static const EllipseAngles angles;
    return angles;
}

// `fill` and `stroke` are the marker's colours, premultiplied once for all its points.
void ellipse(std::vector<ChartVertex> &out, QPointF c, double rx, double ry, const EllipsePointMarker &m, Rgba fill,
             Rgba stroke)
{
    constexpr int kSteps = kEllipseSteps;
    const EllipseAngles &angle = ellipseAngles();
    const double t = m.strokeStyle.thickness;
    QPointF prev(c.x() + rx, c.y());
    for (int i = 1; i <= kSteps; ++i) {
        const QPointF p(c.x() + rx * angle.cos[std::size_t(i)], c.y() + ry * angle.sin[std::size_t(i)]);
        if (fill.a) {
            vertex(out, c.x(), c.y(), fill);
            vertex(out, prev.x(), prev.y(), fill);
            vertex(out, p.x(), p.y(), fill);
        }
        prev = p;
    }
    if (t > 0 && stroke.a) {
        const double h = t / 2;
        auto at = [&](int i, double d) {
            return QPointF(c.x() + (rx + d) * angle.cos[std::size_t(i)], c.y() + (ry + d) * angle.sin[std::size_t(i)]);
        };
        for (int i = 0; i < kSteps; ++i)
            quad(out, at(i, -h), stroke, at(i + 1, -h), stroke, at(i + 1, h), stroke, at(i, h), stroke);
    }
}

QString tickLabel(const NumericAxis &axis, double value, double step)
{
    if (axis.labelProvider)
        return axis.labelProvider->formatLabel(value);
    return defaultNumericLabel(value, step);
}

using MeasureFunction = QSizeF (*)(const QString &, float);

// The measuring function when it is a plain function (the surface's and the estimate are): only
// then can a cached size be told to come from the same one.
MeasureFunction measureFunction(const TextMeasure &measure)
{
    const MeasureFunction *f = measure.target<MeasureFunction>();
    return f ? *f : nullptr;
}

// The ticks of an axis, from its cache while the inputs are the same.
const TickSet &cachedTicks(AxisFrameCache &c, const DoubleRange &range, double pixels, double minSpacing)
{
    if (!(c.tickRange == range && c.tickPixels == pixels && c.tickSpacing == minSpacing)) {
        c.ticks = computeTicks(range, pixels, minSpacing);
        c.tickRange = range;
        c.tickPixels = pixels;
        c.tickSpacing = minSpacing;
    }
    return c.ticks;
}

// Tick label texts and sizes of one axis for one frame: those of the last frame are looked up by
// value and step, the others made and measured. What the frame used is what the next one finds.
class TickLabels
{
public:
    TickLabels(AxisFrameCache &cache, const NumericAxis &axis, const TextMeasure &measure)
        : m_cache(cache), m_axis(axis), m_measure(measure)
    {
        const float fontSize = axis.tickLabelStyle.fontSize;
        const MeasureFunction function = measureFunction(measure);
        const std::optional<double> state =
            axis.labelProvider ? axis.labelProvider->textState() : std::optional<double>(0.0);
        // A state that is not equal to itself (NaN) never matches either.
        const bool same = function && state && cache.measure == function && cache.fontSize == fontSize
                          && cache.provider == axis.labelProvider && cache.providerState == state;
        if (!same) {
            cache.labels.clear();
            cache.fontSize = fontSize;
            cache.provider = axis.labelProvider;
            cache.providerState = state;
            cache.measure = function;
        }
        m_keep = function && state;
        cache.building.clear();
    }
    ~TickLabels()
    {
        if (m_keep)
            m_cache.labels.swap(m_cache.building);
        else
            m_cache.labels.clear();
        m_cache.building.clear();
    }
    TickLabels(const TickLabels &) = delete;
    TickLabels &operator=(const TickLabels &) = delete;

    const CachedTickLabel &at(double value, double step)
    {
        std::vector<CachedTickLabel> &old = m_cache.labels;
        for (std::size_t n = 0; n < old.size(); ++n) {
            const std::size_t i = (m_cache.hint + n) % old.size();
            if (old[i].value == value && old[i].step == step) {
                m_cache.hint = i + 1;
                m_cache.building.push_back(std::move(old[i]));
                // Taken: a second look-up of the same value in this frame makes it again.
                old[i].step = std::numeric_limits<double>::quiet_NaN();
                return m_cache.building.back();
            }
        }
        QString text = tickLabel(m_axis, value, step);
        const QSizeF size = m_measure(text, m_axis.tickLabelStyle.fontSize);
        m_cache.building.push_back(CachedTickLabel{value, step, std::move(text), size});
        return m_cache.building.back();
    }

private:
    AxisFrameCache &m_cache;
    const NumericAxis &m_axis;
    const TextMeasure &m_measure;
    bool m_keep = false;
};

// Writes the frame's labels over the last frame's, so that a label that stays costs no
// allocation and no text copy.
class LabelWriter
{
public:
    explicit LabelWriter(std::vector<ChartLabel> &labels) : m_labels(labels) {}
    ~LabelWriter() { m_labels.resize(m_count); }
    LabelWriter(const LabelWriter &) = delete;
    LabelWriter &operator=(const LabelWriter &) = delete;

    void add(const QString &text, float fontSize, const QColor &color, const QRectF &rect, bool clipped)
    {
        if (m_count == m_labels.size()) {
            m_labels.push_back(ChartLabel{text, fontSize, color, rect, clipped});
        } else {
            ChartLabel &l = m_labels[m_count];
            if (!l.text.isSharedWith(text))
                l.text = text;
            l.fontSize = fontSize;
            l.color = color;
            l.rect = rect;
            l.clipped = clipped;
        }
        ++m_count;
    }

private:
    std::vector<ChartLabel> &m_labels;
    std::size_t m_count = 0;
};

bool isLeft(AxisAlignment a) { return a != AxisAlignment::Right; }

} // namespace

AxisMapping horizontalMapping(const DoubleRange &range, const QRectF &plot)
{
    const double span = range.span();
    return AxisMapping{range.min, span != 0 && std::isfinite(span) ? plot.width() / span : 0.0, plot.left(), false};
}

AxisMapping verticalMapping(const DoubleRange &range, const QRectF &plot)
{
    const double span = range.span();
    return AxisMapping{range.min, span != 0 && std::isfinite(span) ? plot.height() / span : 0.0, plot.bottom(), true};
}

namespace {
void reduceInto(Polylines &out, std::vector<std::size_t> *sources, std::span<const double> xs,
                std::span<const double> ys, const AxisMapping &mx, const AxisMapping &my, double plotLeft,
                double plotWidth, double devicePixelRatio);
} // namespace

Polylines reduceSeries(std::span<const double> xs, std::span<const double> ys, const AxisMapping &mx,
                       const AxisMapping &my, double plotLeft, double plotWidth, double devicePixelRatio)
{
    Polylines out;
    reduceSeries(out, xs, ys, mx, my, plotLeft, plotWidth, devicePixelRatio);
    return out;
}

void reduceSeries(Polylines &out, std::span<const double> xs, std::span<const double> ys, const AxisMapping &mx,
                  const AxisMapping &my, double plotLeft, double plotWidth, double devicePixelRatio)
{
    reduceInto(out, nullptr, xs, ys, mx, my, plotLeft, plotWidth, devicePixelRatio);
}

namespace {

// reduceSeries, and with `sources` the input index of each point kept.
void reduceInto(Polylines &out, std::vector<std::size_t> *sources, std::span<const double> xs,
                std::span<const double> ys, const AxisMapping &mx, const AxisMapping &my, double plotLeft,
                double plotWidth, double devicePixelRatio)
{
    out.points.clear();
    out.starts.clear();
    if (sources)
        sources->clear();
    const std::size_t n = std::min(xs.size(), ys.size());
    if (n == 0)
        return;
    const double dpr = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    const double columns = std::max(0.0, plotWidth) * dpr;
    out.points.reserve(std::min<std::size_t>(n, std::size_t(columns) * 4 + 8));

    // A bucket is one pixel column of one rising run, or everything left (keep the last point)
    // or right (keep the first) of the plot. It holds sample indexes; pixels are made on flush.
    enum class Kind { Inside, Left, Right };
    bool active = false;
    Kind kind = Kind::Inside;
    long long column = 0;
    std::size_t first = 0, last = 0, lo = 0, hi = 0;
    bool lineOpen = false;
    double prevX = -std::numeric_limits<double>::infinity();

    auto put = [&](std::size_t i) {
        if (!lineOpen) {
            out.starts.push_back(out.points.size());
            lineOpen = true;
        }
        out.points.emplace_back(mx.map(xs[i]), my.map(ys[i]));
        if (sources)
            sources->push_back(i);
    };
    auto flush = [&] {
        if (!active)
            return;
        active = false;
        switch (kind) {
        case Kind::Left:
            put(last);
            return;
        case Kind::Right:
            put(first);
            return;
        case Kind::Inside: {
            // first <= min(lo, hi) <= max(lo, hi) <= last: in time order, each index once.
            const std::size_t kept[4] = {first, std::min(lo, hi), std::max(lo, hi), last};
            put(kept[0]);
            for (int k = 1; k < 4; ++k)
                if (kept[k] != kept[k - 1])
                    put(kept[k]);
            return;
        }
        }
    };
    auto endLine = [&] {
        flush();
        // A lone point draws nothing; drop it so every stored polyline has a segment.
        if (lineOpen && out.points.size() - out.starts.back() < 2) {
            out.points.resize(out.starts.back());
            if (sources)
                sources->resize(out.starts.back());
            out.starts.pop_back();
        }
        lineOpen = false;
    };

    for (std::size_t i = 0; i < n; ++i) {
        const double x = xs[i];
        const double y = ys[i];
        if (!std::isfinite(x) || !std::isfinite(y)) {
            endLine();
            prevX = -std::numeric_limits<double>::infinity();
            continue;
        }
        const double rel = (mx.map(x) - plotLeft) * dpr;
        Kind k = Kind::Inside;
        long long col = 0;
        if (!(rel >= 0)) {
            k = Kind::Left;
            col = -1;
        } else if (rel >= columns) {
            k = Kind::Right;
            col = std::numeric_limits<long long>::max();
        } else {
            col = static_cast<long long>(rel);
        }
        // A step back in x starts a new run, still joined to the previous point.
        if (active && (col != column || k != kind || x < prevX))
            flush();
        if (!active) {
            active = true;
            kind = k;
            column = col;
            first = last = lo = hi = i;
        } else {
            last = i;
            if (y < ys[lo])
                lo = i;
            if (y > ys[hi])
                hi = i;
        }
        prevX = x;
    }
    endLine();
}

} // namespace

void seriesPolylines(Polylines &out, std::span<const double> xs, std::span<const double> ys, const AxisMapping &mx,
                     const AxisMapping &my)
{
    out.points.clear();
    out.starts.clear();
    const std::size_t n = std::min(xs.size(), ys.size());
    out.points.reserve(n);
    bool lineOpen = false;
    auto endLine = [&] {
        if (lineOpen && out.points.size() - out.starts.back() < 2) {
            out.points.resize(out.starts.back());
            out.starts.pop_back();
        }
        lineOpen = false;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) {
            endLine();
            continue;
        }
        if (!lineOpen) {
            out.starts.push_back(out.points.size());
            lineOpen = true;
        }
        out.points.emplace_back(mx.map(xs[i]), my.map(ys[i]));
    }
    endLine();
}

bool clipSegment(QPointF &a, QPointF &b, const QRectF &rect)
{
    // Most segments lie wholly inside.
    if (a.x() >= rect.left() && a.x() <= rect.right() && b.x() >= rect.left() && b.x() <= rect.right()
        && a.y() >= rect.top() && a.y() <= rect.bottom() && b.y() >= rect.top() && b.y() <= rect.bottom())
        return true;
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(), rect.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
    }
    const QPointF a0 = a;
    if (t1 < 1)
        b = QPointF(a0.x() + t1 * dx, a0.y() + t1 * dy);
    if (t0 > 0)
        a = QPointF(a0.x() + t0 * dx, a0.y() + t0 * dy);
    return true;
}

namespace {

// Where a thinned series' seams are noted while it is stroked.
struct SeamTrace
{
    const std::size_t *sources = nullptr; // the input index of each point of the lines
    std::size_t indexBase = 0;            // added to the sources' indexes
    std::size_t after = 0;                // only seams at greater indexes are noted
    std::size_t seriesFrom = 0;           // the series' first vertex in the output
    std::vector<SeriesSeam> *seams = nullptr;
};

void strokeInto(std::vector<ChartVertex> &out, const Polylines &lines, const SolidPenStyle &pen, const QRectF &clipRect,
                const PixelColumns *columns, const SeamTrace *trace);

} // namespace

void strokePolylines(std::vector<ChartVertex> &out, const Polylines &lines, const SolidPenStyle &pen,
                     const QRectF &clipRect, const PixelColumns *columns)
{
    strokeInto(out, lines, pen, clipRect, columns, nullptr);
}

namespace {

void strokeInto(std::vector<ChartVertex> &out, const Polylines &lines, const SolidPenStyle &pen, const QRectF &clipRect,
                const PixelColumns *columns, const SeamTrace *trace)
{
    if (pen.thickness <= 0 || pen.color.alpha() == 0)
        return;
    const double w = pen.thickness;
    const bool aa = pen.antiAliasing;
    // Below one pixel: one pixel of coverage at proportionally less alpha.
    const double coverage = std::min(1.0, w);
    // An antialiased stroke reaches half a pixel further to either side, where it fades out.
    const double hw = std::max(w, 1.0) / 2;
    const double outer = aa ? hw + 0.5 : hw;
    const double ext = std::max(hw - 0.25, 0.0);
    const Rgba solid = premultiplied(pen.color, coverage);
    const QRectF clip = clipRect.adjusted(-outer - 2, -outer - 2, outer + 2, outer + 2);
    // Sized for the worst case first, written through a pointer, then cut to what was written.
    const std::size_t perSegment = 6;
    const std::size_t start = out.size();
    reserveMore(out, lines.points.size() * perSegment);
    out.resize(start + lines.points.size() * perSegment);
    ChartVertex *v = out.data() + start;
    const double clipLeft = clip.left(), clipRight = clip.right(), clipTop = clip.top(), clipBottom = clip.bottom();
    auto segment = [&](QPointF a, QPointF b) {
        // Nearly every segment lies inside: that test is made here, without a call.
        const bool inside = a.x() >= clipLeft && a.x() <= clipRight && b.x() >= clipLeft && b.x() <= clipRight
                            && a.y() >= clipTop && a.y() <= clipBottom && b.y() >= clipTop && b.y() <= clipBottom;
        if (inside || clipSegment(a, b, clip))
            v = segmentTriangles(v, a, b, outer, ext, solid, aa);
    };
    for (std::size_t k = 0; k < lines.lineCount(); ++k) {
        const auto line = lines.line(k);
        if (!columns) {
            for (std::size_t i = 1; i < line.size(); ++i)
                segment(line[i - 1], line[i]);
            continue;
        }
        // A run of points in one column draws as its lowest-to-highest segment (the others lie
        // within a pixel of it), joined to the runs before and after it from its first and last.
        // Each point's column is worked out once.
        std::size_t i = 0;
        long long col = line.empty() ? 0 : columns->at(line[0].x());
        while (i < line.size()) {
            std::size_t j = i, top = i, bottom = i;
            long long next = col;
            while (j + 1 < line.size() && (next = columns->at(line[j + 1].x())) == col) {
                ++j;
                if (line[j].y() < line[top].y())
                    top = j;
                if (line[j].y() > line[bottom].y())
                    bottom = j;
            }
            col = next;
            if (i > 0 && trace) {
                // A column run that starts at the input point after the one the last run ended
                // with: the two lie in different thinning buckets, each the last and the first
                // point its bucket kept, so all that follows depends only on the points from the
                // earlier of them on, and all before only on the points before the later one.
                const std::size_t p = lines.starts[k] + i;
                const std::size_t s = trace->sources[p];
                if (trace->sources[p - 1] + 1 == s && s + trace->indexBase > trace->after)
                    trace->seams->push_back(
                        SeriesSeam{s + trace->indexBase, std::size_t(v - out.data()) - trace->seriesFrom});
            }
            if (i > 0)
                segment(line[i - 1], line[i]);
            if (j > i) {
                if (top == bottom)
                    segment(line[i], line[j]);
                else
                    segment(line[std::min(top, bottom)], line[std::max(top, bottom)]);
            }
            i = j + 1;
        }
    }
    out.resize(std::size_t(v - out.data()));
}

} // namespace

void fillRect(std::vector<ChartVertex> &out, const QRectF &rect, const QColor &color)
{
    fillRectRgba(out, rect, premultiplied(color));
}

TickSet computeTicks(const DoubleRange &range, double pixels, double minSpacing)
{
    TickSet t;
    const double span = range.span();
    if (!(span > 0) || !std::isfinite(span) || !(pixels > 0) || !(minSpacing > 0))
        return t;
    const double count = std::max(1.0, pixels / minSpacing);
    const double raw = span / count;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double mantissa = 10;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * mag >= raw * (1 - 1e-9)) {
            mantissa = m;
            break;
        }
    }
    t.majorStep = mantissa * mag;
    t.minorStep = t.majorStep / (mantissa == 2.0 ? 4 : 5);
    if (!(t.majorStep > 0))
        return t;
    constexpr long long kMaxTicks = 2000;
    const long long first = static_cast<long long>(std::ceil(range.min / t.minorStep - 1e-9));
    const long long last = static_cast<long long>(std::floor(range.max / t.minorStep + 1e-9));
    if (last - first > kMaxTicks)
        return t;
    const long long perMajor = std::llround(t.majorStep / t.minorStep);
    for (long long k = first; k <= last; ++k) {
        const double v = double(k) * t.minorStep;
        if (perMajor > 0 && k % perMajor == 0)
            t.major.push_back(v);
        else
            t.minor.push_back(v);
    }
    return t;
}

QSizeF approximateTextSize(const QString &text, float fontSize)
{
    return QSizeF(text.size() * fontSize * 0.6, fontSize * 1.3);
}

ChartFrame buildChartFrame(const ChartSurfaceModel &model, const QSizeF &size, const TextMeasure &measure,
                           const ChartFrameOptions &options)
{
    ChartFrame f;
    buildChartFrame(f, model, size, measure, options);
    return f;
}

namespace {

// Equal bits, or both NaN (a gap either way).
inline bool sameValue(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

bool sameValues(const double *a, const double *b, std::size_t n)
{
    if (n == 0 || std::memcmp(a, b, n * sizeof(double)) == 0)
        return true;
    for (std::size_t i = 0; i < n; ++i)
        if (!sameValue(a[i], b[i]))
            return false;
    return true;
}

// How many leading points of the old input the new one dropped, when the new one is the rest of
// the old one followed by new points. A few candidates are tried, from the fewest dropped.
std::optional<std::size_t> droppedPrefix(const std::vector<double> &ox, const std::vector<double> &oy,
                                         std::span<const double> xs, std::span<const double> ys)
{
    const std::size_t oldCount = ox.size(), count = xs.size();
    if (oldCount == 0 || count == 0)
        return std::nullopt;
    int tries = 0;
    for (std::size_t k = oldCount > count ? oldCount - count : 0; k < oldCount; ++k) {
        if (!sameValue(ox[k], xs[0]) || !sameValue(oy[k], ys[0]))
            continue;
        const std::size_t kept = oldCount - k;
        if (sameValues(ox.data() + k, xs.data(), kept) && sameValues(oy.data() + k, ys.data(), kept))
            return k;
        if (++tries == 4)
            break;
    }
    return std::nullopt;
}

inline std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// What one thinned line series is drawn with.
struct LineStroke
{
    AxisMapping mx;
    AxisMapping my;
    QRectF plot;
    double devicePixelRatio = 1;
    SolidPenStyle pen;
    PixelColumns columns;

    LineSeriesKey key() const
    {
        LineSeriesKey k;
        k.numbers = {bits(mx.min), bits(mx.scale), bits(mx.origin), mx.upward, bits(my.min), bits(my.scale),
                     bits(my.origin), my.upward, bits(plot.left()), bits(plot.top()), bits(plot.width()),
                     bits(plot.height()), bits(devicePixelRatio), std::bit_cast<std::uint32_t>(pen.thickness)};
        // The colour as the stroke premultiplies it.
        k.color = rgbaWord(premultiplied(pen.color, std::min(1.0, double(pen.thickness))));
        k.antialiasing = pen.antiAliasing;
        k.visible = pen.thickness > 0 && pen.color.alpha() != 0;
        return k;
    }
};

// Appends the vertices of the points [from, to) built afresh, noting their seams (those at
// indexes above `after`) in the slot's new list.
void strokeStretch(ChartFrame &f, LineSeriesCache &slot, std::span<const double> xs, std::span<const double> ys,
                   std::size_t from, std::size_t to, const LineStroke &line, std::size_t seriesFrom, std::size_t after)
{
    std::vector<std::size_t> &sources = f.cache.sources;
    reduceInto(f.scratch, &sources, xs.subspan(from, to - from), ys.subspan(from, to - from), line.mx, line.my,
               line.plot.left(), line.plot.width(), line.devicePixelRatio);
    SeamTrace trace;
    trace.sources = sources.data();
    trace.indexBase = from;
    trace.after = after;
    trace.seriesFrom = seriesFrom;
    trace.seams = &slot.building;
    strokeInto(f.plot, f.scratch, line.pen, line.plot, &line.columns, &trace);
}

// Builds the series from its last frame: when the new points are the old ones with `k` leading
// ones dropped and m appended, the vertices between the first seam past the dropped points and
// the last seam are copied, and only the points before and after them are reduced and stroked.
// False (nothing written) when the last frame gives nothing to copy.
bool reuseLine(ChartFrame &f, LineSeriesCache &slot, std::span<const double> xs, std::span<const double> ys,
               const LineStroke &line, std::size_t seriesFrom)
{
    const std::vector<ChartVertex> &last = f.cache.lastPlot;
    if (slot.vertexFrom + slot.vertexCount > last.size())
        return false;
    const std::optional<std::size_t> dropped = droppedPrefix(slot.xs, slot.ys, xs, ys);
    if (!dropped)
        return false;
    const std::size_t k = *dropped, oldCount = slot.xs.size(), count = xs.size();
    const std::size_t added = count - (oldCount - k);

    // A cut: the points before headEnd, then those from tailFrom on, the latter's vertices
    // starting at `vertex`. The start and the end of the old points are cuts too.
    struct Cut
    {
        std::size_t headEnd, tailFrom, vertex;
    };
    const std::vector<SeriesSeam> &seams = slot.seams;
    Cut front{0, 0, 0};
    if (k > 0) {
        // The seam's first point (index - 1) must be one the new input kept.
        const auto it = std::lower_bound(seams.begin(), seams.end(), k + 1,
                                         [](const SeriesSeam &s, std::size_t i) { return s.index < i; });
        if (it == seams.end())
            return false;
        front = Cut{it->index, it->index - 1, it->vertex};
    }
    Cut back{oldCount, oldCount, slot.vertexCount};
    if (added > 0) {
        if (seams.empty())
            return false;
        back = Cut{seams.back().index, seams.back().index - 1, seams.back().vertex};
    }
    if (front.headEnd >= back.headEnd)
        return false;

    slot.building.clear();
    if (front.headEnd > k)
        strokeStretch(f, slot, xs, ys, 0, front.headEnd - k, line, seriesFrom, 0);
    const std::size_t head = f.plot.size() - seriesFrom;
    // One block copy: vector::insert would copy vertex by vertex (ChartVertex has a constructor).
    // Nothing to copy may leave the mesh without storage, and memcpy must not see its null start.
    const std::size_t copied = back.vertex - front.vertex, at = f.plot.size();
    if (copied > 0) {
        reserveMore(f.plot, copied);
        f.plot.resize(at + copied);
        std::memcpy(static_cast<void *>(f.plot.data() + at), last.data() + slot.vertexFrom + front.vertex,
                    copied * sizeof(ChartVertex));
    }
    for (auto it = std::lower_bound(seams.begin(), seams.end(), front.headEnd,
                                    [](const SeriesSeam &s, std::size_t i) { return s.index < i; });
         it != seams.end() && it->index <= back.headEnd; ++it)
        slot.building.push_back(SeriesSeam{it->index - k, it->vertex - front.vertex + head});
    if (back.tailFrom - k < count)
        strokeStretch(f, slot, xs, ys, back.tailFrom - k, count, line, seriesFrom, back.headEnd - k);
    return true;
}

// Draws a thinned line series into the plot mesh, from what its slot kept where it can, and
// keeps what the next frame needs.
void drawLine(ChartFrame &f, LineSeriesCache &slot, const XyDataSeries &data, const LineStroke &line)
{
    const std::size_t count = std::min(data.xValues().size(), data.yValues().size());
    const std::span<const double> xs(data.xValues().data(), count), ys(data.yValues().data(), count);
    const LineSeriesKey key = line.key();
    const std::size_t seriesFrom = f.plot.size();
    const bool usable = slot.frame != 0 && slot.frame + 1 == f.cache.frame && slot.key == key;
    if (!usable || !reuseLine(f, slot, xs, ys, line, seriesFrom)) {
        f.plot.resize(seriesFrom);
        slot.building.clear();
        strokeStretch(f, slot, xs, ys, 0, count, line, seriesFrom, 0);
    }
    slot.frame = f.cache.frame;
    slot.key = key;
    slot.xs.assign(xs.begin(), xs.end());
    slot.ys.assign(ys.begin(), ys.end());
    slot.vertexFrom = seriesFrom;
    slot.vertexCount = f.plot.size() - seriesFrom;
    slot.seams.swap(slot.building);
}

void buildFrame(ChartFrame &f, LabelWriter &labels, const ChartSurfaceModel &model, const QSizeF &size,
                const TextMeasure &measure, const ChartFrameOptions &options)
{
    ChartFrameCache &cache = f.cache;
    f.plotRect = QRectF();
    f.size = size;
    if (size.width() <= 0 || size.height() <= 0)
        return;
    cache.axes.resize(1 + model.yAxes.count());

    const NumericAxis *xAxis = model.xAxes[0];

    // Vertical layout: the x axis's tick labels below the plot.
    double bottom = kEdgeMargin;
    if (xAxis) {
        bottom = std::max(kMajorTick, kMinorTick) + kLabelPad;
        if (xAxis->drawLabels) {
            const float fontSize = xAxis->tickLabelStyle.fontSize;
            const MeasureFunction function = measureFunction(measure);
            if (!function || function != cache.zeroMeasure || fontSize != cache.zeroFontSize) {
                cache.zeroSize = measure(QStringLiteral("0"), fontSize);
                cache.zeroMeasure = function;
                cache.zeroFontSize = fontSize;
            }
            bottom += cache.zeroSize.height() + kLabelPad;
        }
    }
    const double top = kEdgeMargin;
    const double plotHeight = std::max(0.0, size.height() - top - bottom);

    // Y axes: ticks first (they depend only on the height), then their widths.
    struct YAxisLayout
    {
        const NumericAxis *axis;
        const TickSet *ticks;
        std::size_t firstLabel = 0; // into yLabels
        std::size_t labelCount = 0;
        double width = 0;
        double edge = 0; // x of the side facing the plot
        bool left = true;
    };
    struct YLabel
    {
        QString text;
        QSizeF size;
    };
    // Kept between frames only for their buffers.
    thread_local std::vector<YAxisLayout> yLayouts;
    thread_local std::vector<YLabel> yLabels;
    yLayouts.clear();
    yLabels.clear();
    double leftWidth = 0, rightWidth = 0;
    std::size_t yIndex = 0;
    for (const auto &axis : model.yAxes) {
        AxisFrameCache &axisCache = cache.axes[1 + yIndex++];
        YAxisLayout l{axis.get(), &cachedTicks(axisCache, axis->visibleRange, plotHeight, 28), yLabels.size(), 0, 0, 0,
                      isLeft(axis->axisAlignment)};
        double labelWidth = 0;
        if (axis->drawLabels) {
            TickLabels texts(axisCache, *axis, measure);
            for (double v : l.ticks->major) {
                const CachedTickLabel &label = texts.at(v, l.ticks->majorStep);
                yLabels.push_back(YLabel{label.text, label.size});
                labelWidth = std::max(labelWidth, label.size.width());
            }
            l.labelCount = yLabels.size() - l.firstLabel;
        }
        // Round up so that small label changes do not shift the plot from frame to frame.
        labelWidth = std::ceil(labelWidth / 8) * 8;
        l.width = kMajorTick + kLabelPad + labelWidth + (axis->drawLabels ? kLabelPad : 0);
        (l.left ? leftWidth : rightWidth) += l.width;
        yLayouts.push_back(l);
    }
    if (leftWidth == 0)
        leftWidth = kEdgeMargin;
    if (rightWidth == 0)
        rightWidth = kEdgeMargin;
    const QRectF plot(leftWidth, top, std::max(0.0, size.width() - leftWidth - rightWidth), plotHeight);
    f.plotRect = plot;

    // Background and plot area. The plot area is filled only where it differs from the
    // background: each fill is one more pass over most of the chart.
    // Solids go under the mesh: once a fill went into the mesh, the later ones follow it there.
    const auto fill = [&f](const QRectF &rect, const QColor &color) {
        if (color.alpha() == 255 && f.background.empty())
            f.solids.push_back({rect, color});
        else
            fillRect(f.background, rect, color);
    };
    if (options.fillBackground)
        fill(QRectF(QPointF(0, 0), size), model.backgroundColor);
    if (model.renderableSeriesAreaFillStyle.color != model.backgroundColor || model.backgroundColor.alpha() < 255)
        fill(plot, model.renderableSeriesAreaFillStyle.color);
    if (plot.width() <= 0 || plot.height() <= 0)
        return;

    // The grid is built again only when what it is made from changed: its mesh then stays as it
    // was, and the renderer is handed nothing new.
    GridKey &gridKey = cache.building;
    gridKey.plot = plot;
    gridKey.axes.clear();
    const TickSet *xTicks = nullptr;

    // X axis ticks and labels.
    if (xAxis) {
        AxisFrameCache &axisCache = cache.axes[0];
        const DoubleRange xr = xAxis->visibleRange;
        TickLabels texts(axisCache, *xAxis, measure);
        double labelWidth = 40;
        if (xAxis->drawLabels)
            labelWidth = std::max(texts.at(xr.min, xr.span() / 10).size.width(), texts.at(xr.max, xr.span() / 10).size.width());
        const TickSet &ticks = cachedTicks(axisCache, xr, plot.width(), std::max(50.0, labelWidth + 16));
        xTicks = &ticks;
        gridKey.axes.push_back(GridKey::Axis{0, xr, ticks.majorStep, ticks.minorStep, xAxis->drawMinorGridLines,
                                             xAxis->drawMajorGridLines, xAxis->minorGridLineStyle,
                                             xAxis->majorGridLineStyle});
        const AxisMapping mx = horizontalMapping(xr, plot);
        auto inside = [&](double px) { return px >= plot.left() - 0.01 && px <= plot.right() + 0.01; };
        if (xAxis->drawMinorTicks) {
            const Hairline pen(xAxis->minorGridLineStyle);
            for (double v : ticks.minor)
                if (double px = mx.map(v); inside(px))
                    hairlineV(f.overlay, px, plot.bottom(), plot.bottom() + kMinorTick, pen);
        }
        if (xAxis->drawMajorTicks) {
            const Hairline pen(xAxis->majorGridLineStyle);
            for (double v : ticks.major)
                if (double px = mx.map(v); inside(px))
                    hairlineV(f.overlay, px, plot.bottom(), plot.bottom() + kMajorTick, pen);
        }
        if (xAxis->drawLabels) {
            for (double v : ticks.major) {
                const double px = mx.map(v);
                if (!inside(px))
                    continue;
                const CachedTickLabel &label = texts.at(v, ticks.majorStep);
                const QSizeF s = label.size;
                const double x = std::clamp(px - s.width() / 2, 0.0, std::max(0.0, size.width() - s.width()));
                labels.add(label.text, xAxis->tickLabelStyle.fontSize, xAxis->tickLabelStyle.textColor,
                           QRectF(QPointF(x, plot.bottom() + kMajorTick + kLabelPad), s), false);
            }
        }
    }

    // Y axes, stacked outwards on each side.
    double leftEdge = plot.left(), rightEdge = plot.right();
    yIndex = 0;
    for (auto &l : yLayouts) {
        const NumericAxis &axis = *l.axis;
        ++yIndex;
        l.edge = l.left ? leftEdge : rightEdge;
        const double dir = l.left ? -1 : 1;
        const AxisMapping my = verticalMapping(axis.visibleRange, plot);
        auto inside = [&](double py) { return py >= plot.top() - 0.01 && py <= plot.bottom() + 0.01; };
        if (axis.drawMinorGridLines || axis.drawMajorGridLines)
            gridKey.axes.push_back(GridKey::Axis{yIndex, axis.visibleRange, l.ticks->majorStep, l.ticks->minorStep,
                                                 axis.drawMinorGridLines, axis.drawMajorGridLines,
                                                 axis.minorGridLineStyle, axis.majorGridLineStyle});
        if (axis.drawMinorTicks) {
            const Hairline pen(axis.minorGridLineStyle);
            for (double v : l.ticks->minor)
                if (double py = my.map(v); inside(py))
                    hairlineH(f.overlay, py, l.edge, l.edge + dir * kMinorTick, pen);
        }
        if (axis.drawMajorTicks) {
            const Hairline pen(axis.majorGridLineStyle);
            for (double v : l.ticks->major)
                if (double py = my.map(v); inside(py))
                    hairlineH(f.overlay, py, l.edge, l.edge + dir * kMajorTick, pen);
        }
        for (std::size_t i = 0; i < l.labelCount; ++i) {
            const double py = my.map(l.ticks->major[i]);
            if (!inside(py))
                continue;
            const YLabel &label = yLabels[l.firstLabel + i];
            const QSizeF s = label.size;
            const double x = l.left ? l.edge - kMajorTick - kLabelPad - s.width() : l.edge + kMajorTick + kLabelPad;
            const double y = std::clamp(py - s.height() / 2, 0.0, std::max(0.0, size.height() - s.height()));
            labels.add(label.text, axis.tickLabelStyle.fontSize, axis.tickLabelStyle.textColor, QRectF(QPointF(x, y), s),
                       false);
        }
        if (l.left)
            leftEdge -= l.width;
        else
            rightEdge += l.width;
    }

    // The grid: the x axis's lines, then each y axis's.
    if (!cache.gridValid || !(gridKey == cache.gridKey)) {
        f.grid.clear();
        if (xAxis) {
            const AxisMapping mx = horizontalMapping(xAxis->visibleRange, plot);
            auto inside = [&](double px) { return px >= plot.left() - 0.01 && px <= plot.right() + 0.01; };
            if (xAxis->drawMinorGridLines) {
                const Hairline pen(xAxis->minorGridLineStyle);
                for (double v : xTicks->minor)
                    if (double px = mx.map(v); inside(px))
                        hairlineV(f.grid, px, plot.top(), plot.bottom(), pen);
            }
            if (xAxis->drawMajorGridLines) {
                const Hairline pen(xAxis->majorGridLineStyle);
                for (double v : xTicks->major)
                    if (double px = mx.map(v); inside(px))
                        hairlineV(f.grid, px, plot.top(), plot.bottom(), pen);
            }
        }
        for (const auto &l : yLayouts) {
            const NumericAxis &axis = *l.axis;
            const AxisMapping my = verticalMapping(axis.visibleRange, plot);
            auto inside = [&](double py) { return py >= plot.top() - 0.01 && py <= plot.bottom() + 0.01; };
            if (axis.drawMinorGridLines) {
                const Hairline pen(axis.minorGridLineStyle);
                for (double v : l.ticks->minor)
                    if (double py = my.map(v); inside(py))
                        hairlineH(f.grid, py, plot.left(), plot.right(), pen);
            }
            if (axis.drawMajorGridLines) {
                const Hairline pen(axis.majorGridLineStyle);
                for (double v : l.ticks->major)
                    if (double py = my.map(v); inside(py))
                        hairlineH(f.grid, py, plot.left(), plot.right(), pen);
            }
        }
        std::swap(cache.gridKey, cache.building);
        cache.gridValid = true;
    }

    if (!xAxis)
        return;
    const AxisMapping mx = horizontalMapping(xAxis->visibleRange, plot);

    // Series in insertion order. A thinned line series reuses what its slot kept from the last
    // frame; any other kind leaves its slot empty.
    const bool keepLines = options.thinSeries && options.devicePixelRatio > 0 && std::isfinite(options.devicePixelRatio);
    cache.lines.resize(std::max(cache.lines.size(), model.renderableSeries.count()));
    std::size_t slotIndex = 0;
    for (const auto &series : model.renderableSeries) {
        LineSeriesCache &slot = cache.lines[slotIndex++];
        const std::uint64_t drawnIn = slot.frame;
        slot.frame = 0;
        const NumericAxis *yAxis = model.yAxisById(series->yAxisId);
        if (!yAxis || !series->dataSeries || series->dataSeries->count() == 0)
            continue;
        const AxisMapping my = verticalMapping(yAxis->visibleRange, plot);
        const XyDataSeries &data = *series->dataSeries;
        if (auto *line = dynamic_cast<const FastLineRenderableSeries *>(series.get())) {
            if (keepLines) {
                slot.frame = drawnIn;
                const LineStroke stroke{mx, my, plot, options.devicePixelRatio,
                                        line->strokeStyle.value_or(defaultSeriesStroke()),
                                        PixelColumns{plot.left(), options.devicePixelRatio}};
                drawLine(f, slot, data, stroke);
                continue;
            }
            if (options.thinSeries)
                reduceSeries(f.scratch, data.xValues(), data.yValues(), mx, my, plot.left(), plot.width(),
                             options.devicePixelRatio);
            else
                seriesPolylines(f.scratch, data.xValues(), data.yValues(), mx, my);
            const PixelColumns columns{plot.left(), options.devicePixelRatio};
            strokePolylines(f.plot, f.scratch, line->strokeStyle.value_or(defaultSeriesStroke()), plot,
                            options.thinSeries ? &columns : nullptr);
        } else if (auto *scatter = dynamic_cast<const XyScatterRenderableSeries *>(series.get())) {
            if (!scatter->pointMarker)
                continue;
            const EllipsePointMarker &m = *scatter->pointMarker;
            const Rgba fillColor = premultiplied(m.fillStyle.color);
            const Rgba strokeColor = premultiplied(m.strokeStyle.color);
            const QRectF reach = plot.adjusted(-m.width, -m.height, m.width, m.height);
            for (std::size_t i = 0; i < data.count(); ++i) {
                const double x = data.xValues()[i], y = data.yValues()[i];
                if (!std::isfinite(x) || !std::isfinite(y))
                    continue;
                const QPointF c(mx.map(x), my.map(y));
                if (reach.contains(c))
                    ellipse(f.plot, c, m.width / 2, m.height / 2, m, fillColor, strokeColor);
            }
        }
    }

    // Annotations in insertion order.
    for (const auto &annotation : model.annotations) {
        const NumericAxis *yAxis = model.yAxisById(annotation->yAxisId);
        if (auto *box = dynamic_cast<const BoxAnnotation *>(annotation.get())) {
            if (!yAxis)
                continue;
            const AxisMapping my = verticalMapping(yAxis->visibleRange, plot);
            QRectF r = QRectF(QPointF(mx.map(box->x1), my.map(box->y2)), QPointF(mx.map(box->x2), my.map(box->y1)))
                           .normalized();
            r = r.intersected(plot.adjusted(-1, -1, 1, 1));
            if (r.isEmpty())
                continue;
            fillRect(f.plot, r, box->fillBrush.color);
            if (box->borderPen.thickness > 0 && box->borderPen.color.alpha() > 0) {
                const Hairline pen(box->borderPen);
                hairlineH(f.plot, r.top(), r.left(), r.right(), pen);
                hairlineH(f.plot, r.bottom(), r.left(), r.right(), pen);
                hairlineV(f.plot, r.left(), r.top(), r.bottom(), pen);
                hairlineV(f.plot, r.right(), r.top(), r.bottom(), pen);
            }
        } else if (auto *line = dynamic_cast<const VerticalLineAnnotation *>(annotation.get())) {
            const double px = mx.map(line->x1);
            if (!std::isfinite(px) || px < plot.left() - line->stroke.thickness || px > plot.right() + line->stroke.thickness)
                continue;
            Polylines seg;
            seg.starts.push_back(0);
            seg.points = {QPointF(px, plot.top()), QPointF(px, plot.bottom())};
            strokePolylines(f.plot, seg, line->stroke, plot);
            double labelTop = plot.top() + 2;
            for (const AnnotationLabel &label : line->annotationLabels) {
                if (label.text.isEmpty())
                    continue;
                const QSizeF s = measure(label.text, label.fontStyle.fontSize);
                const double gap = line->stroke.thickness / 2 + 3;
                const double x = label.labelPlacement == LabelPlacement::TopLeft ? px - gap - s.width() : px + gap;
                labels.add(label.text, label.fontStyle.fontSize, label.fontStyle.textColor, QRectF(QPointF(x, labelTop), s),
                           true);
                labelTop += s.height();
            }
        }
    }

    // Plot border on top of the content.
    const SolidPenStyle &border = model.renderableSeriesAreaBorderStyle;
    if (border.thickness > 0 && border.color.alpha() > 0) {
        const Hairline pen(border);
        hairlineH(f.overlay, plot.top(), plot.left(), plot.right(), pen);
        hairlineH(f.overlay, plot.bottom(), plot.left(), plot.right(), pen);
        hairlineV(f.overlay, plot.left(), plot.top(), plot.bottom(), pen);
        hairlineV(f.overlay, plot.right(), plot.top(), plot.bottom(), pen);
    }
}

} // namespace

void buildChartFrame(ChartFrame &f, const ChartSurfaceModel &model, const QSizeF &size, const TextMeasure &measure,
                     const ChartFrameOptions &options)
{
    // Cleared, not freed: the buffers of the last frame are reused. The grid is cleared where it
    // is built again, the labels are written over.
    f.solids.clear();
    f.background.clear();
    // The last plot mesh is kept for the line series to copy from.
    f.plot.swap(f.cache.lastPlot);
    f.plot.clear();
    ++f.cache.frame;
    f.overlay.clear();
    {
        LabelWriter labels(f.labels);
        buildFrame(f, labels, model, size, measure, options);
    }
    // A frame that stopped before its grid (no size, no plot area) has none, and the next one
    // builds it again.
    if (f.plotRect.width() <= 0 || f.plotRect.height() <= 0) {
        f.grid.clear();
        f.cache.gridValid = false;
    }
}

} // namespace qv
