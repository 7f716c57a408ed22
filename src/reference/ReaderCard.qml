import QtQuick
import QorView

// The reader's card: a rounded rectangle (radius 14) on the system background with a soft shadow;
// its content is cut to the same rounded shape. The pages draw no background of their own: the
// card's colour shows through them.
Item {
    id: root

    // The colour around the card, drawn over the content's corners to round them.
    property color maskColor: Theme.backgroundColor
    readonly property int cornerRadius: 14
    default property alias content: contentArea.data

    SoftShadow {
        id: shadow
        cornerRadius: root.cornerRadius
    }

    // On a page of the card's own colour only the rim over the shadow is drawn: a fill of the
    // whole card would change no pixel a blended rim does not, at many times the cost.
    Rectangle {
        readonly property bool rimOnly: Qt.colorEqual(root.maskColor, Theme.backgroundColor)
        anchors.fill: parent
        radius: root.cornerRadius
        color: rimOnly ? "transparent" : Theme.backgroundColor
        border.width: rimOnly ? shadow.reachUnder + 2 : 0
        border.color: Theme.backgroundColor
    }

    Item {
        id: contentArea
        anchors.fill: parent
        clip: true
    }

    // The inner edge of this border is the card's rounded outline: it covers the content's square
    // corners. (6 reaches past the corners of a radius of 14.)
    Rectangle {
        readonly property int band: 6
        anchors { fill: parent; margins: -band }
        radius: root.cornerRadius + band
        color: "transparent"
        border.width: band
        border.color: root.maskColor
    }
}
