import QtQuick
import QtQuick.Templates as T
import QorView

// A role to choose on the first sign-in step: symbol, name and a chevron on a bordered card. Tab
// reaches it; a click, Return, Enter or Space chooses it.
T.AbstractButton {
    id: card

    property string symbolName

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: 14
    bottomPadding: 14
    leftPadding: 18
    rightPadding: 18
    opacity: card.down ? 0.7 : 1.0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: text

    contentItem: Item {
        implicitWidth: children[0].implicitWidth + children[2].implicitWidth + children[1].implicitWidth + 24
        implicitHeight: Math.max(children[0].implicitHeight, children[1].implicitHeight)
        SymbolImage {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            name: card.symbolName
            font.pixelSize: Theme.title3Size
            color: Theme.primaryTextColor
        }
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 40
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            text: card.text
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryTextColor
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        SymbolImage {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.right"
            font.pixelSize: Theme.captionSize
            font.weight: Font.DemiBold
            color: Theme.secondaryTextColor
        }
    }

    background: Rectangle {
        radius: 14
        color: Theme.cardBackgroundColor
        border.width: 1
        border.color: Theme.cardBorderColor
    }

    // The card already fades while pressed; the tint shows hover only.
    ButtonFeedback {
        button: card
        radius: 14
        tints: !card.down
    }
}
