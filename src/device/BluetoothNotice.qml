import QtQuick
import QorView

// A small card that says why nothing is found while Bluetooth is off, not allowed or missing,
// and what to do; it is hidden otherwise. The host places it over its screen and hands it the
// app's BluetoothAvailability. It takes no clicks: what is beneath stays usable.
Rectangle {
    id: notice

    property BluetoothAvailability availability: null

    visible: availability !== null && availability.showsNotice
    implicitWidth: 420
    implicitHeight: noticeRow.implicitHeight + 20
    radius: 12
    color: Theme.cardBackgroundColor
    border.width: 1
    border.color: Theme.cardBorderColor
    Accessible.role: Accessible.AlertMessage
    Accessible.name: noticeText.text

    // Shadow, so that the card reads as lying over the screen.
    Rectangle {
        z: -1
        y: 3
        width: parent.width
        height: parent.height
        radius: parent.radius + 2
        color: "transparent"
        border.width: 4
        border.color: Qt.rgba(0, 0, 0, 0.08)
    }

    Row {
        id: noticeRow
        x: 14
        y: 10
        width: parent.width - 28
        spacing: 10

        SymbolImage {
            id: noticeGlyph
            name: "exclamationmark.triangle.fill"
            font.pixelSize: Theme.title3Size
            color: Theme.warningColor
        }
        Text {
            id: noticeText
            objectName: "bluetoothNoticeText"
            anchors.verticalCenter: parent.verticalCenter
            width: noticeRow.width - noticeGlyph.width - noticeRow.spacing
            text: notice.availability !== null ? notice.availability.noticeText : ""
            font.pixelSize: Theme.subheadlineSize
            color: Theme.primaryTextColor
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }
}
