#include "ShadowMesh.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

namespace {

// One outline of the mesh: the shape grown by `spread` (shrunk when negative), with the darkness
// there.
struct Outline
{
    qreal spread;
    qreal alpha;
};

// The darkness in each ring's band, from the outermost ring inwards: every ring whose outer edge
// lies at or beyond the band darkens it.
std::vector<qreal> bandAlphas(const QList<qreal> &opacities)
{
    std::vector<qreal> alphas(std::size_t(opacities.size()));
    qreal clear = 1;
    for (qsizetype k = opacities.size() - 1; k >= 0; --k) {
        clear *= 1 - std::clamp(opacities[k], 0.0, 1.0);
        alphas[std::size_t(k)] = 1 - clear;
    }
    return alphas;
}

// The smallest outline: in under the shape, clear of its antialiased edge wherever the offset puts
// the shadow.
qreal innerSpread(const ShadowStyle &style) { return -(std::abs(style.offsetY) + 2); }

std::vector<Outline> outlines(const ShadowStyle &style)
{
    const std::vector<qreal> alphas = bandAlphas(style.ringOpacities);
    const qreal spacing = std::max(style.spacing, 0.0);
    std::vector<Outline> all;
    if (alphas.empty() || spacing <= 0 || alphas.front() <= 0)
        return all;
    // In under the shape the innermost band's darkness holds; the outermost ring's edge fades out
    // over one more half point, as its antialiased edge would.
    all.push_back({innerSpread(style), alphas.front()});
    for (std::size_t k = 0; k < alphas.size(); ++k)
        all.push_back({(qreal(k) + 0.5) * spacing, alphas[k]});
    all.push_back({qreal(alphas.size()) * spacing + 0.5, 0});

    // Outlines the line between their kept neighbours passes within half a level of add nothing.
    std::vector<Outline> kept{all.front(), all[1]};
    std::size_t from = 1;
    for (std::size_t to = 3; to < all.size(); ++to) {
        bool fits = true;
        for (std::size_t m = from + 1; m < to && fits; ++m) {
            const qreal t = (all[m].spread - all[from].spread) / (all[to].spread - all[from].spread);
            const qreal line = all[from].alpha + t * (all[to].alpha - all[from].alpha);
            fits = std::abs(line - all[m].alpha) * 255 <= 0.5;
        }
        if (!fits) {
            kept.push_back(all[to - 1]);
            from = to - 1;
        }
    }
    kept.push_back(all.back());
    return kept;
}

} // namespace

qreal shadowReachUnder(const ShadowStyle &style) { return std::abs(style.offsetY) - innerSpread(style); }

std::vector<QSGGeometry::ColoredPoint2D> shadowTriangles(const QSizeF &size, const ShadowStyle &style)
{
    std::vector<QSGGeometry::ColoredPoint2D> out;
    const std::vector<Outline> rings = outlines(style);
    if (rings.size() < 2 || size.isEmpty())
        return out;

    const qreal radius = std::max(style.cornerRadius, 0.0);
    const qreal w = size.width();
    const qreal h = size.height();
    // Points per quarter circle, enough for the widest outline to look round.
    const qreal widest = radius + rings.back().spread;
    const int steps = std::clamp(int(std::ceil(widest / 3)), 1, 16);
    const int perCorner = steps + 1;
    const int count = 4 * perCorner;

    // One outline as `count` points: the corners clockwise from the top left, each an arc.
    const auto outlinePoints = [&](const Outline &o, std::vector<QPointF> &points) {
        points.clear();
        const qreal s = o.spread;
        const qreal rho = std::max(radius + s, 0.0);
        const qreal left = -s + rho;
        const qreal right = w + s - rho;
        const qreal top = style.offsetY - s + rho;
        const qreal bottom = style.offsetY + h + s - rho;
        const QPointF centres[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        for (int c = 0; c < 4; ++c) {
            for (int i = 0; i <= steps; ++i) {
                const qreal angle = std::numbers::pi * (1 + c * 0.5 + 0.5 * i / steps);
                points.emplace_back(centres[c].x() + rho * std::cos(angle), centres[c].y() + rho * std::sin(angle));
            }
        }
    };

    out.reserve((rings.size() - 1) * std::size_t(count) * 6);
    std::vector<QPointF> inner;
    std::vector<QPointF> outer;
    outlinePoints(rings.front(), inner);
    for (std::size_t r = 1; r < rings.size(); ++r) {
        outlinePoints(rings[r], outer);
        const auto a0 = static_cast<unsigned char>(std::lround(std::clamp(rings[r - 1].alpha, 0.0, 1.0) * 255));
        const auto a1 = static_cast<unsigned char>(std::lround(std::clamp(rings[r].alpha, 0.0, 1.0) * 255));
        const auto put = [&](const QPointF &p, unsigned char a) {
            QSGGeometry::ColoredPoint2D v;
            v.set(float(p.x()), float(p.y()), 0, 0, 0, a);
            out.push_back(v);
        };
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            put(inner[i], a0);
            put(inner[j], a0);
            put(outer[j], a1);
            put(inner[i], a0);
            put(outer[j], a1);
            put(outer[i], a1);
        }
        std::swap(inner, outer);
    }
    return out;
}

ShadowMesh::ShadowMesh(QQuickItem *parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void ShadowMesh::changed()
{
    emit styleChanged();
    update();
}

void ShadowMesh::setCornerRadius(qreal radius)
{
    if (qFuzzyCompare(m_style.cornerRadius, radius))
        return;
    m_style.cornerRadius = radius;
    changed();
}

void ShadowMesh::setOffsetY(qreal offset)
{
    if (qFuzzyCompare(m_style.offsetY, offset))
        return;
    m_style.offsetY = offset;
    changed();
}

void ShadowMesh::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_style.spacing, spacing))
        return;
    m_style.spacing = spacing;
    changed();
}

void ShadowMesh::setRingOpacities(const QList<qreal> &opacities)
{
    if (m_style.ringOpacities == opacities)
        return;
    m_style.ringOpacities = opacities;
    changed();
}

void ShadowMesh::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *ShadowMesh::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const std::vector<QSGGeometry::ColoredPoint2D> triangles = shadowTriangles(size(), m_style);
    if (triangles.empty()) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGGeometryNode *>(old);
    if (!node) {
        node = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    QSGGeometry *geometry = node->geometry();
    geometry->allocate(int(triangles.size()));
    std::copy(triangles.begin(), triangles.end(), geometry->vertexDataAsColoredPoint2D());
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

} // namespace qv
