#pragma once

#include <QSGGeometry>
#include <QSGMaterial>

namespace qv {

// The material of every chart mesh: vertex colours (premultiplied) with the antialiased stroke
// edges of ChartVertex, so a stroked segment is one quad instead of a solid core between two
// fading fringes. Meshes of this material batch with each other.
class ChartMeshMaterial : public QSGMaterial
{
public:
    ChartMeshMaterial();
    QSGMaterialType *type() const override;
    QSGMaterialShader *createShader(QSGRendererInterface::RenderMode renderMode) const override;
    int compare(const QSGMaterial *other) const override;

    // The vertex layout: position, colour, edge (ChartVertex).
    static const QSGGeometry::AttributeSet &attributes();
};

} // namespace qv
