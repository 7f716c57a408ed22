import QtQuick
import QtQuick.Templates as T
import QorView

// A text field with a thin rounded border, as the settings form uses it. `digitsOnly` lets only
// digits be typed; what counts as a valid value is still checked in C++ before anything is sent.
T.TextField {
    id: field

    property bool digitsOnly: false

    implicitWidth: 200
    implicitHeight: 34
    leftPadding: 8
    rightPadding: 8
    verticalAlignment: TextInput.AlignVCenter
    font.pixelSize: Theme.subheadlineSize
    color: Theme.primaryTextColor
    placeholderTextColor: Theme.tertiaryTextColor
    selectionColor: Theme.appAccentColor
    selectedTextColor: "white"
    inputMethodHints: field.digitsOnly ? Qt.ImhDigitsOnly : Qt.ImhNone
    validator: RegularExpressionValidator { regularExpression: field.digitsOnly ? /[0-9]*/ : /.*/ }

    // The placeholder sits in the field's own text area.
    Text {
        x: field.leftPadding
        width: field.width - field.leftPadding - field.rightPadding
        height: field.height
        visible: field.length === 0 && !field.preeditText
        text: field.placeholderText
        font: field.font
        color: field.placeholderTextColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }

    background: Rectangle {
        radius: 6
        color: Theme.cardBackgroundColor
        border.width: 1
        border.color: Theme.separatorColor
    }
}
