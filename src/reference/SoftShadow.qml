import QtQuick
import QorView

// A soft shadow under an opaque rounded shape of the parent's size (Qt 6.4 has no blur without
// Qt5Compat). It looks like `blur` stacked rings one point apart, each darkening everything within
// its outer edge by opacityAtEdge / blur, and is drawn as one mesh (ShadowMesh) whose smallest
// outline lies `reachUnder` in under the shape. Put it first among the parent's children so it
// lies below.
ShadowMesh {
    id: root

    // Darkness at the shape's edge and how far it fades out; offsetY lowers it below the shape.
    property real opacityAtEdge: 0.08
    property int blur: 12

    anchors.fill: parent
    cornerRadius: 14
    offsetY: 4
    spacing: 1
    ringOpacities: {
        const rings = []
        for (let i = 0; i < root.blur; ++i)
            rings.push(root.opacityAtEdge / root.blur)
        return rings
    }
}
