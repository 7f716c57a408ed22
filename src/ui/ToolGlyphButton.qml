import QtQuick
import QtQuick.Templates as T
import QorView

// A bar button that is just a symbol in the accent colour. With no text to read, it names itself
// in a tooltip (and to assistive tools): give every one a toolTipText.
T.AbstractButton {
    id: control

    property string symbolName
    property string toolTipText

    implicitWidth: 32
    implicitHeight: 32
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: toolTipText
    contentItem: SymbolImage {
        name: control.symbolName
        font.pixelSize: Theme.title3Size
        color: Theme.appAccentColor
        opacity: control.down ? 0.4 : 1.0
    }

    ButtonFeedback {
        button: control
        radius: 8
        toolTipText: control.toolTipText
    }
}
