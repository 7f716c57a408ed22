import QtQuick
import QtQuick.Templates as T
import QorView

// The secondary sidebar button: a full-width label in the subheadline font, semibold, on the inset
// card colour with a thin border; the fill fades while pressed. Give it a text and an optional
// trailing symbol, or a contentItem of your own (labelFont and labelColor are meant for it).
T.Button {
    id: control

    property string symbolName
    property font labelFont: Qt.font({ pixelSize: Theme.subheadlineSize, weight: Font.DemiBold })
    property color labelColor: Theme.primaryTextColor
    property real fillOpacity: control.down ? 0.75 : 1.0

    Behavior on fillOpacity {
        NumberAnimation { duration: 150; easing.type: Easing.InOutQuad }
    }

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: 10
    bottomPadding: 10
    leftPadding: 10
    rightPadding: 10
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: text

    // No ids inside: the content item is created late (deferred), and an id would force it early.
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        Row {
            anchors.centerIn: parent
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: control.labelFont
                color: control.labelColor
                textFormat: Text.PlainText
            }
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.symbolName.length > 0
                name: control.symbolName
                font.pixelSize: control.labelFont.pixelSize
                color: control.labelColor
            }
        }
    }

    background: Rectangle {
        radius: 12
        color: Qt.rgba(Theme.cardInsetBackgroundColor.r, Theme.cardInsetBackgroundColor.g,
                       Theme.cardInsetBackgroundColor.b, Theme.cardInsetBackgroundColor.a * control.fillOpacity)
        border.width: 1
        border.color: Theme.cardBorderColor
    }

    // The fill already fades while pressed; the tint shows hover only.
    ButtonFeedback {
        button: control
        radius: 12
        tints: !control.down
    }
}
