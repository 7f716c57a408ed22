#include "ChartGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// A one-pixel wide, pixel-aligned line for grids and ticks; thinner pens draw fainter.
void hairlineV(std::vector<ChartVertex> &out, double x, double y0, double y1, const SolidPenStyle &pen)
{
    if (pen.thickness <= 0)
        return;
    const double w = std::max(1.0, double(pen.thickness));
    const double factor = std::min(1.0, double(pen.thickness));
    const double left = std::floor(x + 0.5 - w / 2);
    fillRectRgba(out, QRectF(left, std::min(y0, y1), std::round(w), std::abs(y1 - y0)), premultiplied(pen.color, factor));
}

void hairlineH(std::vector<ChartVertex> &out, double y, double x0, double x1, const SolidPenStyle &pen)
{
    if (pen.thickness <= 0)
        return;
    const double w = std::max(1.0, double(pen.thickness));
    const double factor = std::min(1.0, double(pen.thickness));
    const double top = std::floor(y + 0.5 - w / 2);
    fillRectRgba(out, QRectF(std::min(x0, x1), top, std::abs(x1 - x0), std::round(w)), premultiplied(pen.color, factor));
}

// Writes at most 18 vertices at v and returns the end.
ChartVertex *segmentTriangles(ChartVertex *v, QPointF p0, QPointF p1, double core, double outer, double ext, Rgba solid,
                              Rgba clear, bool fringe)
{
    const double dx = p1.x() - p0.x();
    const double dy = p1.y() - p0.y();
    const double len = std::sqrt(dx * dx + dy * dy);
    QPointF u(1, 0);
    if (len > 1e-9)
        u = QPointF(dx / len, dy / len);
    const QPointF n(-u.y(), u.x());
    // Square caps close the notches where consecutive segments meet at an angle.
    const QPointF a = p0 - u * ext;
    const QPointF b = p1 + u * ext;
    if (!fringe)
        return quad(v, a + n * outer, solid, b + n * outer, solid, b - n * outer, solid, a - n * outer, solid);
    v = quad(v, a + n * outer, clear, b + n * outer, clear, b + n * core, solid, a + n * core, solid);
    if (core > 0)
        v = quad(v, a + n * core, solid, b + n * core, solid, b - n * core, solid, a - n * core, solid);
    return quad(v, a - n * core, solid, b - n * core, solid, b - n * outer, clear, a - n * outer, clear);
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

void ellipse(std::vector<ChartVertex> &out, QPointF c, double rx, double ry, const EllipsePointMarker &m)
{
    constexpr int kSteps = kEllipseSteps;
    const EllipseAngles &angle = ellipseAngles();
    const Rgba fill = premultiplied(m.fillStyle.color);
    const double t = m.strokeStyle.thickness;
    const Rgba stroke = premultiplied(m.strokeStyle.color);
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
    out.points.clear();
    out.starts.clear();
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

void strokePolylines(std::vector<ChartVertex> &out, const Polylines &lines, const SolidPenStyle &pen,
                     const QRectF &clipRect, const PixelColumns *columns)
{
    if (pen.thickness <= 0 || pen.color.alpha() == 0)
        return;
    const double w = pen.thickness;
    const bool aa = pen.antiAliasing;
    // Below one pixel: one pixel of coverage at proportionally less alpha.
    const double coverage = std::min(1.0, w);
    const double hw = std::max(w, 1.0) / 2;
    const double core = aa ? std::max(hw - 0.5, 0.0) : hw;
    const double outer = aa ? hw + 0.5 : hw;
    const double ext = std::max(hw - 0.25, 0.0);
    const Rgba solid = premultiplied(pen.color, coverage);
    const Rgba clear{0, 0, 0, 0};
    const QRectF clip = clipRect.adjusted(-outer - 2, -outer - 2, outer + 2, outer + 2);
    // Sized for the worst case first, written through a pointer, then cut to what was written.
    const std::size_t perSegment = aa ? (core > 0 ? 18 : 12) : 6;
    const std::size_t start = out.size();
    reserveMore(out, lines.points.size() * perSegment);
    out.resize(start + lines.points.size() * perSegment);
    ChartVertex *v = out.data() + start;
    auto segment = [&](QPointF a, QPointF b) {
        if (clipSegment(a, b, clip))
            v = segmentTriangles(v, a, b, core, outer, ext, solid, clear, aa);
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
        std::size_t i = 0;
        while (i < line.size()) {
            const long long col = columns->at(line[i].x());
            std::size_t j = i, top = i, bottom = i;
            while (j + 1 < line.size() && columns->at(line[j + 1].x()) == col) {
                ++j;
                if (line[j].y() < line[top].y())
                    top = j;
                if (line[j].y() > line[bottom].y())
                    bottom = j;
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

void buildChartFrame(ChartFrame &f, const ChartSurfaceModel &model, const QSizeF &size, const TextMeasure &measure,
                     const ChartFrameOptions &options)
{
    // Cleared, not freed: the buffers of the last frame are reused.
    f.solids.clear();
    f.background.clear();
    f.grid.clear();
    f.plot.clear();
    f.overlay.clear();
    f.labels.clear();
    f.plotRect = QRectF();
    f.size = size;
    if (size.width() <= 0 || size.height() <= 0)
        return;

    const NumericAxis *xAxis = model.xAxes[0];

    // Vertical layout: the x axis's tick labels below the plot.
    double bottom = kEdgeMargin;
    if (xAxis) {
        bottom = std::max(kMajorTick, kMinorTick) + kLabelPad;
        if (xAxis->drawLabels)
            bottom += measure(QStringLiteral("0"), xAxis->tickLabelStyle.fontSize).height() + kLabelPad;
    }
    const double top = kEdgeMargin;
    const double plotHeight = std::max(0.0, size.height() - top - bottom);

    // Y axes: ticks first (they depend only on the height), then their widths.
    struct YAxisLayout
    {
        const NumericAxis *axis;
        TickSet ticks;
        std::vector<QString> texts;
        std::vector<QSizeF> sizes;
        double width = 0;
        double edge = 0; // x of the side facing the plot
        bool left = true;
    };
    std::vector<YAxisLayout> yLayouts;
    yLayouts.reserve(model.yAxes.count());
    double leftWidth = 0, rightWidth = 0;
    for (const auto &axis : model.yAxes) {
        YAxisLayout l{axis.get(), computeTicks(axis->visibleRange, plotHeight, 28), {}, {}, 0, 0, isLeft(axis->axisAlignment)};
        double labelWidth = 0;
        if (axis->drawLabels) {
            for (double v : l.ticks.major) {
                l.texts.push_back(tickLabel(*axis, v, l.ticks.majorStep));
                l.sizes.push_back(measure(l.texts.back(), axis->tickLabelStyle.fontSize));
                labelWidth = std::max(labelWidth, l.sizes.back().width());
            }
        }
        // Round up so that small label changes do not shift the plot from frame to frame.
        labelWidth = std::ceil(labelWidth / 8) * 8;
        l.width = kMajorTick + kLabelPad + labelWidth + (axis->drawLabels ? kLabelPad : 0);
        (l.left ? leftWidth : rightWidth) += l.width;
        yLayouts.push_back(std::move(l));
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

    // X axis ticks, grid and labels.
    if (xAxis) {
        const DoubleRange xr = xAxis->visibleRange;
        double labelWidth = 40;
        if (xAxis->drawLabels) {
            labelWidth = std::max(measure(tickLabel(*xAxis, xr.min, xr.span() / 10), xAxis->tickLabelStyle.fontSize).width(),
                                  measure(tickLabel(*xAxis, xr.max, xr.span() / 10), xAxis->tickLabelStyle.fontSize).width());
        }
        const TickSet ticks = computeTicks(xr, plot.width(), std::max(50.0, labelWidth + 16));
        const AxisMapping mx = horizontalMapping(xr, plot);
        auto inside = [&](double px) { return px >= plot.left() - 0.01 && px <= plot.right() + 0.01; };
        if (xAxis->drawMinorGridLines)
            for (double v : ticks.minor)
                if (double px = mx.map(v); inside(px))
                    hairlineV(f.grid, px, plot.top(), plot.bottom(), xAxis->minorGridLineStyle);
        if (xAxis->drawMajorGridLines)
            for (double v : ticks.major)
                if (double px = mx.map(v); inside(px))
                    hairlineV(f.grid, px, plot.top(), plot.bottom(), xAxis->majorGridLineStyle);
        if (xAxis->drawMinorTicks)
            for (double v : ticks.minor)
                if (double px = mx.map(v); inside(px))
                    hairlineV(f.overlay, px, plot.bottom(), plot.bottom() + kMinorTick, xAxis->minorGridLineStyle);
        if (xAxis->drawMajorTicks)
            for (double v : ticks.major)
                if (double px = mx.map(v); inside(px))
                    hairlineV(f.overlay, px, plot.bottom(), plot.bottom() + kMajorTick, xAxis->majorGridLineStyle);
        if (xAxis->drawLabels) {
            for (double v : ticks.major) {
                const double px = mx.map(v);
                if (!inside(px))
                    continue;
                const QString text = tickLabel(*xAxis, v, ticks.majorStep);
                const QSizeF s = measure(text, xAxis->tickLabelStyle.fontSize);
                const double x = std::clamp(px - s.width() / 2, 0.0, std::max(0.0, size.width() - s.width()));
                f.labels.push_back(ChartLabel{text, xAxis->tickLabelStyle.fontSize, xAxis->tickLabelStyle.textColor,
                                              QRectF(QPointF(x, plot.bottom() + kMajorTick + kLabelPad), s), false});
            }
        }
    }

    // Y axes, stacked outwards on each side.
    double leftEdge = plot.left(), rightEdge = plot.right();
    for (auto &l : yLayouts) {
        const NumericAxis &axis = *l.axis;
        l.edge = l.left ? leftEdge : rightEdge;
        const double dir = l.left ? -1 : 1;
        const AxisMapping my = verticalMapping(axis.visibleRange, plot);
        auto inside = [&](double py) { return py >= plot.top() - 0.01 && py <= plot.bottom() + 0.01; };
        if (axis.drawMinorGridLines)
            for (double v : l.ticks.minor)
                if (double py = my.map(v); inside(py))
                    hairlineH(f.grid, py, plot.left(), plot.right(), axis.minorGridLineStyle);
        if (axis.drawMajorGridLines)
            for (double v : l.ticks.major)
                if (double py = my.map(v); inside(py))
                    hairlineH(f.grid, py, plot.left(), plot.right(), axis.majorGridLineStyle);
        if (axis.drawMinorTicks)
            for (double v : l.ticks.minor)
                if (double py = my.map(v); inside(py))
                    hairlineH(f.overlay, py, l.edge, l.edge + dir * kMinorTick, axis.minorGridLineStyle);
        if (axis.drawMajorTicks)
            for (double v : l.ticks.major)
                if (double py = my.map(v); inside(py))
                    hairlineH(f.overlay, py, l.edge, l.edge + dir * kMajorTick, axis.majorGridLineStyle);
        for (std::size_t i = 0; i < l.texts.size(); ++i) {
            const double py = my.map(l.ticks.major[i]);
            if (!inside(py))
                continue;
            const QSizeF s = l.sizes[i];
            const double x = l.left ? l.edge - kMajorTick - kLabelPad - s.width() : l.edge + kMajorTick + kLabelPad;
            const double y = std::clamp(py - s.height() / 2, 0.0, std::max(0.0, size.height() - s.height()));
            f.labels.push_back(ChartLabel{l.texts[i], axis.tickLabelStyle.fontSize, axis.tickLabelStyle.textColor,
                                          QRectF(QPointF(x, y), s), false});
        }
        if (l.left)
            leftEdge -= l.width;
        else
            rightEdge += l.width;
    }

    if (!xAxis)
        return;
    const AxisMapping mx = horizontalMapping(xAxis->visibleRange, plot);

    // Series in insertion order.
    for (const auto &series : model.renderableSeries) {
        const NumericAxis *yAxis = model.yAxisById(series->yAxisId);
        if (!yAxis || !series->dataSeries || series->dataSeries->count() == 0)
            continue;
        const AxisMapping my = verticalMapping(yAxis->visibleRange, plot);
        const XyDataSeries &data = *series->dataSeries;
        if (auto *line = dynamic_cast<const FastLineRenderableSeries *>(series.get())) {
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
            const QRectF reach = plot.adjusted(-m.width, -m.height, m.width, m.height);
            for (std::size_t i = 0; i < data.count(); ++i) {
                const double x = data.xValues()[i], y = data.yValues()[i];
                if (!std::isfinite(x) || !std::isfinite(y))
                    continue;
                const QPointF c(mx.map(x), my.map(y));
                if (reach.contains(c))
                    ellipse(f.plot, c, m.width / 2, m.height / 2, m);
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
            const SolidPenStyle &pen = box->borderPen;
            if (pen.thickness > 0 && pen.color.alpha() > 0) {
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
                f.labels.push_back(ChartLabel{label.text, label.fontStyle.fontSize, label.fontStyle.textColor,
                                              QRectF(QPointF(x, labelTop), s), true});
                labelTop += s.height();
            }
        }
    }

    // Plot border on top of the content.
    const SolidPenStyle &border = model.renderableSeriesAreaBorderStyle;
    if (border.thickness > 0 && border.color.alpha() > 0) {
        hairlineH(f.overlay, plot.top(), plot.left(), plot.right(), border);
        hairlineH(f.overlay, plot.bottom(), plot.left(), plot.right(), border);
        hairlineV(f.overlay, plot.left(), plot.top(), plot.bottom(), border);
        hairlineV(f.overlay, plot.right(), plot.top(), plot.bottom(), border);
    }
    return;
}

} // namespace qv
