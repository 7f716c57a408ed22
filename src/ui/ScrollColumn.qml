import QtQuick
import QtQuick.Layouts
import QtQuick.Controls

// A column that scrolls when its content does not fit: the app's sidebars, sheets and settings
// put their content in one. Children are laid out as in a ColumnLayout; with fillsViewport the
// column is at least as tall as the view, so Layout.fillHeight children take the spare height and
// keep their minimum when there is none. Keyboard focus moving to an item inside scrolls it into
// view (KeyboardFocus, as in every Flickable).
Flickable {
    id: flick

    default property alias content: body.data
    property alias spacing: body.spacing
    property bool fillsViewport: false

    contentWidth: width
    contentHeight: Math.max(body.implicitHeight, fillsViewport ? height : 0)
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick

    ScrollBar.vertical: ScrollBar {
        objectName: "scrollBar"
        policy: flick.contentHeight > flick.height + 0.5 ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
    }

    // The column can outlive the view by a moment while a screen is torn down.
    ColumnLayout {
        id: body
        width: flick?.width ?? 0
        height: flick?.contentHeight ?? 0
        spacing: 0
    }
}
