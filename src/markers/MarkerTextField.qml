import QtQuick
import QtQuick.Templates as T
import QorView

// A one-line text field with a rounded border, in the theme's colours.
T.TextField {
    id: field

    implicitWidth: 200
    implicitHeight: Math.max(34, contentHeight + topPadding + bottomPadding)
    topPadding: 6
    bottomPadding: 6
    leftPadding: 8
    rightPadding: 8
    verticalAlignment: TextInput.AlignVCenter
    font.pixelSize: Theme.bodySize
    color: Theme.primaryTextColor
    placeholderTextColor: Theme.tertiaryTextColor
    selectionColor: Theme.appAccentColor
    selectedTextColor: "white"
    selectByMouse: true

    background: Rectangle {
        radius: 6
        color: Theme.backgroundColor
        border.width: 1
        border.color: Theme.separatorColor
    }

    Text {
        x: field.leftPadding
        width: field.width - field.leftPadding - field.rightPadding
        anchors.verticalCenter: parent.verticalCenter
        visible: field.text.length === 0 && field.preeditText.length === 0
        text: field.placeholderText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: field.font
        color: field.placeholderTextColor
    }
}
