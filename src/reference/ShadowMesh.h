#pragma once

#include <QList>
#include <QQuickItem>
#include <QSGGeometry>
#include <QSizeF>

#include <vector>

namespace qv {

// A soft shadow of stacked rings under a rounded shape, drawn as one mesh. Ring k (innermost
// first) darkens everything from its outer edge, (k + 1) * spacing beyond the shape, in to
// `reachUnder` below the shape's edge with its own opacity; where rings overlap their darkness
// stacks. Drawn as rings, each ring is a separate antialiased band over the whole outline, which a
// software renderer pays for ring by ring. Here the stacked darkness is sampled at the middle of
// each band and the mesh runs from outline to outline with the darkness interpolated in between;
// outlines whose darkness lies within half a level of its neighbours' line are left out.
struct ShadowStyle
{
    qreal cornerRadius = 14;
    qreal offsetY = 4;
    qreal spacing = 1;
    QList<qreal> ringOpacities;
};

// How far the shadow reaches in under the (unshifted) shape.
qreal shadowReachUnder(const ShadowStyle &style);

// The shadow's triangles for a shape of `size` at (0, 0), in premultiplied black; empty when the
// style draws nothing.
std::vector<QSGGeometry::ColoredPoint2D> shadowTriangles(const QSizeF &size, const ShadowStyle &style);

class ShadowMesh : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY styleChanged)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY styleChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY styleChanged)
    Q_PROPERTY(QList<qreal> ringOpacities READ ringOpacities WRITE setRingOpacities NOTIFY styleChanged)
    Q_PROPERTY(qreal reachUnder READ reachUnder NOTIFY styleChanged)

public:
    explicit ShadowMesh(QQuickItem *parent = nullptr);

    qreal cornerRadius() const { return m_style.cornerRadius; }
    void setCornerRadius(qreal radius);
    qreal offsetY() const { return m_style.offsetY; }
    void setOffsetY(qreal offset);
    qreal spacing() const { return m_style.spacing; }
    void setSpacing(qreal spacing);
    QList<qreal> ringOpacities() const { return m_style.ringOpacities; }
    void setRingOpacities(const QList<qreal> &opacities);
    qreal reachUnder() const { return shadowReachUnder(m_style); }

signals:
    void styleChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void changed();

    ShadowStyle m_style;
};

} // namespace qv
