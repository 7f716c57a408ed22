import QtQuick
import QtQuick.Templates as T
import QorView

// The text field of a sign-in step: plain typing (no capitals, no corrections), on the system
// background with a thin border that turns red while `error` holds.
T.TextField {
    id: field

    property bool error: false

    implicitWidth: 200
    implicitHeight: contentHeight + topPadding + bottomPadding
    topPadding: 12
    bottomPadding: 12
    leftPadding: 14
    rightPadding: 14
    font.pixelSize: Theme.bodySize
    color: Theme.primaryTextColor
    selectionColor: Theme.appAccentColor
    selectedTextColor: "white"
    placeholderTextColor: Theme.tertiaryTextColor
    verticalAlignment: TextInput.AlignVCenter
    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText

    // The placeholder is drawn by hand: the template has none of its own.
    Text {
        x: field.leftPadding
        y: field.topPadding
        width: field.width - field.leftPadding - field.rightPadding
        height: field.height - field.topPadding - field.bottomPadding
        visible: field.text.length === 0 && field.preeditText.length === 0
        text: field.placeholderText
        font: field.font
        color: field.placeholderTextColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }

    background: Rectangle {
        radius: 12
        color: Theme.backgroundColor
        border.width: 1
        border.color: field.error ? Qt.rgba(Theme.redColor.r, Theme.redColor.g, Theme.redColor.b, 0.6) : Theme.cardBorderColor
        Behavior on border.color {
            ColorAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }
    }
}
