import QtQuick
import QorView

// One series of a card's legend: a tap shows or hides it, a long press shows it alone.
Rectangle {
    id: root

    required property EdaLegendChipModel chip

    signal toggled()
    signal soloed()

    objectName: chip.accessibilityId
    implicitWidth: row.implicitWidth + 14
    implicitHeight: row.implicitHeight + 8
    radius: height / 2
    color: chip.shown ? Qt.alpha(chip.color, 0.16) : Theme.cardBackgroundColor
    border.width: 1
    border.color: chip.shown ? Qt.alpha(chip.color, 0.72) : Qt.alpha(Theme.cardBorderColor, Theme.cardBorderColor.a * 0.8)
    Accessible.role: Accessible.Button
    Accessible.name: chip.label
    Accessible.description: chip.accessibilityValue

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: root.chip.color
            opacity: root.chip.shown ? 1.0 : 0.35
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.chip.label
            font.pixelSize: Theme.caption2Size
            color: root.chip.shown ? Theme.primaryTextColor : Theme.secondaryTextColor
            textFormat: Text.PlainText
        }
    }

    TapHandler {
        longPressThreshold: 0.35
        dragThreshold: 10
        onTapped: root.toggled()
        onLongPressed: root.soloed()
    }
}
