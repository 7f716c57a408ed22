#pragma once

#include "ChartGeometry.h"
#include "ChartKit.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace qv {

// A chart on the Qt Quick scene graph: draws its ChartSurfaceModel (axes, series, annotations)
// with vertex-coloured triangles, the plot content clipped to the plot area, and labels from a
// texture cache. A redraw request computes the geometry once in the polish step of the next
// frame, however many changes came before it.
class ChartSurface : public QQuickItem, public ChartSurfaceModel
{
    Q_OBJECT
    QML_ELEMENT
    // False leaves the item's background to what lies under the chart, for a chart on a page of
    // the same colour: on a software renderer each fill of the chart's area costs about a tenth
    // of a frame.
    Q_PROPERTY(bool fillsBackground READ fillsBackground WRITE setFillsBackground NOTIFY fillsBackgroundChanged)

public:
    explicit ChartSurface(QQuickItem *parent = nullptr);
    ~ChartSurface() override;

    // The geometry of the last polish (for tests and benchmarks).
    const ChartFrame &frame() const { return m_frame; }
    // Label sizes in the font the surface draws with.
    static QSizeF measureText(const QString &text, float fontSize);
    // Line series are thinned to what the plot's pixel columns show (the default); off draws a
    // line through every point, to compare the two pictures.
    void setSeriesThinning(bool thin);
    bool seriesThinning() const { return m_thinSeries; }
    bool fillsBackground() const { return m_fillsBackground; }
    void setFillsBackground(bool fills);

signals:
    void fillsBackgroundChanged();

protected:
    void redrawRequested() override;
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    // A hidden chart asks for no frames: what changed meanwhile is drawn when it shows again.
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    ChartFrame m_frame;
    bool m_frameDirty = true;
    bool m_thinSeries = true;
    bool m_fillsBackground = true;
};

} // namespace qv
