import QtQuick
import QorView

// A system symbol by name, drawn as a glyph of the symbol font: SymbolImage { name: "heart.fill" }.
// Size it with font.pixelSize and tint it with color, like any text.
Text {
    property string name

    text: Symbols.glyph(name)
    rotation: Symbols.rotation(name)
    font.family: Symbols.fontFamily
    font.pixelSize: 20
    textFormat: Text.PlainText
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignHCenter
}
