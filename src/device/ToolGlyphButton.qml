import QtQuick
import QtQuick.Templates as T
import QorView

// A bar button that is just a symbol in the accent colour.
T.AbstractButton {
    id: control

    property string symbolName

    implicitWidth: 32
    implicitHeight: 32
    contentItem: SymbolImage {
        name: control.symbolName
        font.pixelSize: Theme.title3Size
        color: Theme.appAccentColor
        opacity: control.down ? 0.4 : 1.0
    }
}
