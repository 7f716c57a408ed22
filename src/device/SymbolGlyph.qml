import QtQuick

// Stand-in for a system symbol until the symbol font is wired: draws one neutral glyph in the
// symbol's size and colour so layouts keep their shape. SymbolGlyph { name: "pencil" }.
Text {
    property string name
    property real pointSize: 17

    text: "\u25CF"
    font.pixelSize: Math.round(pointSize * 0.8)
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.name: name
}
