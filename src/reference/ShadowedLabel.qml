import QtQuick
import QorView

// A red label (a text or a symbol) lifted off a picture: a white halo around it and a black shadow
// one point below.
Item {
    id: label

    property string text
    property string symbolName
    property int pixelSize: Theme.headlineSize
    // A text that does not fit shrinks down to this size.
    property int minimumPixelSize: label.pixelSize
    property real shadowOpacity: 0.8

    implicitWidth: face.implicitWidth
    implicitHeight: face.implicitHeight

    readonly property string shown: label.symbolName.length > 0 ? Symbols.glyph(label.symbolName) : label.text

    // Where the app's own font family is read.
    Text {
        id: plain
        visible: false
    }
    Text {
        id: shadow
        y: 1
        width: label.width
        height: label.height
        text: label.shown
        textFormat: Text.PlainText
        font: face.font
        fontSizeMode: face.fontSizeMode
        minimumPixelSize: face.minimumPixelSize
        elide: face.elide
        color: "black"
        opacity: label.shadowOpacity * 0.5
    }
    Text {
        id: face
        width: label.width
        height: label.height
        text: label.shown
        textFormat: Text.PlainText
        font.family: label.symbolName.length > 0 ? Symbols.fontFamily : plain.font.family
        font.pixelSize: label.pixelSize
        font.weight: Font.DemiBold
        fontSizeMode: label.minimumPixelSize < label.pixelSize ? Text.HorizontalFit : Text.FixedSize
        minimumPixelSize: label.minimumPixelSize
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Theme.redColor
        style: Text.Outline
        styleColor: Qt.rgba(1, 1, 1, 0.9)
    }
}
