/*
 * Supplies the scene graph material shared by chart meshes: precompiled vertex and fragment
 * shaders, a uniform update that writes the combined matrix and opacity, and the vertex layout.
 * All instances report one type and compare equal, and blending is on.
 */
#include "ChartMeshMaterial.h"

#include "ChartGeometry.h"

#include <QSGMaterialShader>

#include <cstring>

namespace qv {

namespace {

class ChartMeshShader : public QSGMaterialShader
{
public:
    ChartMeshShader()
    {
        setShaderFileName(VertexStage, QStringLiteral(":/QorView/shaders/chartmesh.vert.qsb"));
        setShaderFileName(FragmentStage, QStringLiteral(":/QorView/shaders/chartmesh.frag.qsb"));
    }

    bool updateUniformData(RenderState &state, QSGMaterial *, QSGMaterial *) override
    {
        bool changed = false;
        QByteArray *buffer = state.uniformData();
        if (state.isMatrixDirty()) {
            const QMatrix4x4 m = state.combinedMatrix();
            // The uniform buffer holds the 4x4 float matrix in bytes 0 to 63 and the opacity float
            // at byte 64. It returns true only when something was written.
            std::memcpy(buffer->data(), m.constData(), 64);
            changed = true;
        }
        if (state.isOpacityDirty()) {
            const float opacity = state.opacity();
            std::memcpy(buffer->data() + 64, &opacity, 4);
            changed = true;
        }
        return changed;
    }
};

} // namespace

ChartMeshMaterial::ChartMeshMaterial() { setFlag(Blending); }

QSGMaterialType *ChartMeshMaterial::type() const
{
    static QSGMaterialType type;
    return &type;
}

QSGMaterialShader *ChartMeshMaterial::createShader(QSGRendererInterface::RenderMode) const
{
    return new ChartMeshShader;
}

// Zero means any two chart materials count as equal, so their meshes may share a batch.
int ChartMeshMaterial::compare(const QSGMaterial *) const { return 0; }

const QSGGeometry::AttributeSet &ChartMeshMaterial::attributes()
{
    // The layout is position (two floats), colour (four bytes) and edge (two floats) at locations
    // 0 to 2. The stride is sizeof(ChartVertex), so that struct must keep this order.
    static const QSGGeometry::Attribute list[] = {
        QSGGeometry::Attribute::createWithAttributeType(0, 2, QSGGeometry::FloatType, QSGGeometry::PositionAttribute),
        QSGGeometry::Attribute::createWithAttributeType(1, 4, QSGGeometry::UnsignedByteType, QSGGeometry::ColorAttribute),
        QSGGeometry::Attribute::createWithAttributeType(2, 2, QSGGeometry::FloatType, QSGGeometry::UnknownAttribute),
    };
    static const QSGGeometry::AttributeSet set = {3, int(sizeof(ChartVertex)), list};
    return set;
}

} // namespace qv
