import QtQuick
import QtQuick.Templates as T
import QorView

// A card with a header button (symbol, title, chevron) that opens and closes its content with a
// short animation. The owner keeps the open state: the header asks for a toggle.
Item {
    id: root

    property string title
    property string symbolName
    property bool expanded: false
    signal toggleRequested()
    default property alias content: body.data

    readonly property real openHeight: divider.height + body.childrenRect.height + 24
    // The opening animation has ended.
    readonly property bool fullyOpen: root.expanded && reveal.height === root.openHeight

    implicitHeight: header.height + reveal.height
    height: implicitHeight

    Rectangle {
        anchors { fill: parent; leftMargin: 14; rightMargin: 14 }
        radius: 12
        color: Theme.cardBackgroundColor
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.06)
    }

    // Tab reaches the header; a click, Return, Enter or Space asks for a toggle.
    T.AbstractButton {
        id: header
        objectName: "cardHeader"
        anchors { left: parent.left; right: parent.right; leftMargin: 14; rightMargin: 14 }
        height: Math.max(titleText.implicitHeight, symbol.implicitHeight) + 24
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: root.title
        Accessible.checkable: true
        Accessible.checked: root.expanded
        onClicked: root.toggleRequested()

        SymbolImage {
            id: symbol
            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
            width: 20
            name: root.symbolName
            font.pixelSize: Theme.subheadlineSize + 2
            color: Theme.blueColor
        }
        Text {
            id: titleText
            objectName: "cardTitle"
            anchors { left: symbol.right; leftMargin: 10; right: chevron.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
            text: root.title
            font.pixelSize: Theme.subheadlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryTextColor
            // A long title on a narrow phone takes a second line rather than being cut.
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        SymbolImage {
            id: chevron
            objectName: "chevron"
            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
            name: root.expanded ? "chevron.up" : "chevron.down"
            font.pixelSize: Theme.captionSize + 2
            color: Theme.secondaryTextColor
        }
        ButtonFeedback {
            button: header
            radius: 12
        }
    }

    Item {
        id: reveal
        anchors { left: parent.left; right: parent.right; top: header.bottom; leftMargin: 14; rightMargin: 14 }
        height: root.expanded ? root.openHeight : 0
        clip: true
        Behavior on height { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }

        Rectangle {
            id: divider
            anchors { left: parent.left; right: parent.right; leftMargin: 14; rightMargin: 14 }
            height: 1
            color: Theme.separatorColor
        }
        Item {
            id: body
            objectName: "cardContent"
            visible: root.expanded || reveal.height > 0
            anchors { left: parent.left; right: parent.right; top: divider.bottom; leftMargin: 14; rightMargin: 14; topMargin: 12 }
            height: childrenRect.height
        }
    }
}
