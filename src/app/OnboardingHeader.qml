import QtQuick
import QorView

// The head of every sign-in step: a symbol in the accent colour, a large bold title and a
// subtitle in the secondary colour, centred.
Column {
    id: header

    property string symbolName
    property int symbolSize: 44
    property string title
    property string subtitle

    spacing: 8

    SymbolImage {
        anchors.horizontalCenter: parent.horizontalCenter
        name: header.symbolName
        font.pixelSize: header.symbolSize
        color: Theme.appAccentColor
    }
    Text {
        objectName: "onboardingTitle"
        width: header.width
        text: header.title
        font.pixelSize: Theme.largeTitleSize
        font.weight: Font.Bold
        color: Theme.primaryTextColor
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    Text {
        objectName: "onboardingSubtitle"
        width: header.width
        text: header.subtitle
        font.pixelSize: Theme.bodySize
        color: Theme.secondaryTextColor
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
}
