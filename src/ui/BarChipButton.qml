import QtQuick
import QtQuick.Templates as T
import QorView

// The chip look of the bottom bar's buttons: a symbol (and an optional text) in the subheadline
// font, semibold, on the card colour with a thin border. It looks the same whether what it opens
// is open or not.
T.AbstractButton {
    id: control

    property string symbolName
    property string toolTipText

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: 8
    bottomPadding: 8
    leftPadding: 10
    rightPadding: 10
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: control.text.length > 0 ? control.text : control.toolTipText

    contentItem: Row {
        spacing: 6
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: control.symbolName
            font.pixelSize: Theme.subheadlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryTextColor
        }
        Text {
            objectName: "chipLabel"
            anchors.verticalCenter: parent.verticalCenter
            visible: control.text.length > 0
            text: control.text
            font.pixelSize: Theme.subheadlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryTextColor
            textFormat: Text.PlainText
        }
    }

    background: Rectangle {
        radius: 10
        color: Theme.cardBackgroundColor
        border.width: 1
        border.color: Theme.cardBorderColor
    }

    ButtonFeedback {
        button: control
        radius: 10
        toolTipText: control.text.length > 0 ? "" : control.toolTipText
    }
}
