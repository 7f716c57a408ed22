import QtQuick
import QtQuick.Templates as T
import QorView

// One chip of the time-window control: its text in the accent colour when selected, on a
// background capsule with a thin outline.
T.AbstractButton {
    id: chip

    property bool selected: false
    property int fontSize: Theme.caption2Size

    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    contentItem: Text {
        text: chip.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: chip.fontSize
        font.weight: Font.DemiBold
        color: chip.selected ? Theme.appAccentColor : Theme.secondaryTextColor
    }

    background: Rectangle {
        radius: height / 2
        color: Qt.alpha(Theme.adaptiveBackgroundColor, 0.95)
        border.width: 1
        border.color: chip.selected ? Qt.alpha(Theme.appAccentColor, 0.6) : Qt.alpha(Theme.secondaryTextColor, 0.25)
    }
}
