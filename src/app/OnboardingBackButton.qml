import QtQuick
import QtQuick.Templates as T
import QorView

// "Back" under a sign-in step: a chevron and the word, in the secondary colour. Escape works it.
T.AbstractButton {
    id: back

    text: "Back"
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    padding: 6
    opacity: back.down ? 0.6 : 1.0

    EscapeGoesBack { button: back }

    contentItem: Row {
        spacing: 4
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.left"
            font.pixelSize: Theme.captionSize
            font.weight: Font.DemiBold
            color: Theme.secondaryTextColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: back.text
            font.pixelSize: Theme.subheadlineSize
            font.weight: Font.Medium
            color: Theme.secondaryTextColor
            textFormat: Text.PlainText
        }
    }
}
