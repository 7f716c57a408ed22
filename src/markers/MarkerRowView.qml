import QtQuick
import QorView

// One stored marker in the pop-up's list: a delete button in edit mode, then the card (colour
// dot, symbol, name, kind and sound badges, mode symbol). What a tap does comes from `mode`.
Item {
    id: row

    required property string marker
    required property string emoji
    required property color color
    required property bool isPhase
    required property bool isSilent
    required property markerRowMode mode

    signal deleteRequested()
    signal activated()

    implicitHeight: card.implicitHeight
    implicitWidth: 300

    PlainButton {
        id: deleteButton
        objectName: "deleteButton"
        // Its row deleted, the minus of the row that takes its place (the one before, when it was
        // the last) takes the focus.
        readonly property string focusSuccessor: "deleteButton"
        visible: row.mode.showsDelete
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? implicitWidth : 0
        contentItem: SymbolImage {
            name: "minus.circle.fill"
            color: Theme.redColor
            font.pixelSize: Theme.title3Size
        }
        onClicked: row.deleteRequested()
    }

    // The card is the row button; its content is a plain child so that it can be laid out by id.
    PlainButton {
        id: card
        objectName: "rowButton"
        anchors.left: deleteButton.right
        anchors.leftMargin: deleteButton.visible ? 8 : 0
        anchors.right: parent.right
        enabled: row.mode.enabled
        implicitHeight: cardContent.implicitHeight + 20
        onClicked: row.activated()

        background: Rectangle {
            radius: 12
            color: Theme.backgroundColor
            border.width: 1.5
            border.color: Qt.rgba(row.color.r, row.color.g, row.color.b, 0.4)
        }

        Item {
            id: cardContent
            anchors.fill: parent
            anchors.topMargin: 10
            anchors.bottomMargin: 10
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            implicitHeight: Math.max(content.implicitHeight, modeGlyph.implicitHeight)

            Row {
                id: content
                anchors.left: parent.left
                anchors.right: modeGlyph.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    radius: 5
                    color: row.color
                }
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.emoji.length > 0
                    name: row.emoji
                    color: row.color
                    font.pixelSize: Theme.bodySize
                }
                Text {
                    objectName: "markerName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, content.width - x - kind.width - sound.width - 2 * content.spacing)
                    text: row.marker
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Theme.bodySize
                    font.weight: Font.Medium
                    color: Theme.primaryTextColor
                }
                MarkerBadge {
                    id: kind
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.isPhase ? "phase" : "moment"
                    tint: row.color
                }
                MarkerBadge {
                    id: sound
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.isSilent ? "silent" : "regular"
                    tint: row.color
                }
            }
            SymbolImage {
                id: modeGlyph
                objectName: "modeSymbol"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: row.mode.modeSymbol
                color: row.color
                font.pixelSize: Theme.captionSize
            }
        }
    }
}
