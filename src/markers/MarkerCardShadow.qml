import QtQuick
import QorView

// A soft shadow under an opaque rounded card: black at `strength` in all, spread over `blur` points
// (two per ring, each ring fainter than the one inside it) and lowered by `lift`. The default is
// the marker cards' shadow. One mesh (ShadowMesh), so it costs a frame little while it shows.
ShadowMesh {
    id: shadow

    required property Rectangle target
    property real strength: 0.16
    property real lift: 8
    property int blur: 20

    readonly property int rings: Math.max(1, Math.round(shadow.blur / 2))

    x: target.x
    y: target.y
    width: target.width
    height: target.height
    cornerRadius: shadow.target.radius
    offsetY: shadow.lift
    spacing: 2
    ringOpacities: {
        const opacities = []
        for (let i = 0; i < shadow.rings; ++i)
            opacities.push(shadow.strength / shadow.rings * (1 - i / shadow.rings))
        return opacities
    }
}
