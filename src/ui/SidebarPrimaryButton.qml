import QtQuick
import QtQuick.Templates as T
import QorView

// The primary sidebar button: a full-width label in the headline font, semibold and white, on a
// rounded fill of `tint`; the fill fades to 0.75 while pressed. Give it a text and an optional
// trailing symbol, or a contentItem of your own (labelFont and labelColor are meant for it).
T.Button {
    id: control

    property color tint: Theme.appAccentColor
    property string symbolName
    property font labelFont: Qt.font({ pixelSize: Theme.headlineSize, weight: Font.DemiBold })
    property color labelColor: "white"
    // Shows and keeps the focus, but a press does nothing now (a start waiting for the recorder's
    // answer): no hover or pressed look; the action's own rules ignore the press.
    property bool inert: false
    property real fillOpacity: control.down && !control.inert ? 0.75 : 1.0

    Behavior on fillOpacity {
        NumberAnimation { duration: 150; easing.type: Easing.InOutQuad }
    }

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: 10
    bottomPadding: 10
    leftPadding: 12
    rightPadding: 12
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
        color: Qt.rgba(control.tint.r, control.tint.g, control.tint.b, control.tint.a * control.fillOpacity)
    }

    // The fill already fades while pressed; the tint shows hover only.
    ButtonFeedback {
        button: control
        radius: 12
        tints: !control.down
        works: control.enabled && !control.inert
    }
}
