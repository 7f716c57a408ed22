import QtQuick
import QtQuick.Templates as T
import QorView

// One button of the reader's tab bar: filled with the accent colour while chosen. Tab reaches it; a
// click, Return, Enter or Space chooses it.
T.AbstractButton {
    id: root

    required property string label
    required property bool selected
    // The label's height at this width (a long label wraps on a narrow screen).
    readonly property real labelHeight: labelText.implicitHeight

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.PageTab
    Accessible.name: label
    Accessible.checked: selected

    background: Rectangle {
        radius: 7
        color: root.selected ? Theme.appAccentColor : Theme.backgroundColor
    }

    Text {
        id: labelText
        objectName: "tabLabel"
        anchors { fill: parent; leftMargin: 2; rightMargin: 2; topMargin: 5; bottomMargin: 5 }
        text: root.label
        font.pixelSize: Theme.captionSize
        font.weight: Font.DemiBold
        color: root.selected ? Theme.backgroundColor : Theme.primaryTextColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }

    ButtonFeedback {
        button: root
        radius: 7
    }
}
