import QtQuick
import QorView

// The picture card's heart rate: a red heart that stands enlarged between beats and the rate in
// large digits, on a white capsule; read out as one element.
Rectangle {
    id: badge

    required property IBI ibi
    required property ParticipantHeaderModel headerModel

    objectName: "heartRateBadge"
    width: badgeRow.implicitWidth + 20
    height: badgeRow.implicitHeight + 12
    radius: height / 2
    color: "white"

    Accessible.role: Accessible.StaticText
    Accessible.name: "Heart rate"
    Accessible.description: badge.headerModel.heartRateAccessibilityValue

    Row {
        id: badgeRow
        anchors.centerIn: parent
        spacing: 5
        SymbolImage {
            objectName: "badgeHeart"
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
            name: "heart.fill"
            font.pixelSize: Theme.title2Size
            color: Theme.redColor
            // A step, not an animation: an animation would draw frames of its own between the charts'.
            scale: (badge.ibi?.notBeat ?? false) ? 1.2 : 1.0
        }
        Text {
            objectName: "heartRateValue"
            Accessible.ignored: true
            anchors.verticalCenter: parent.verticalCenter
            text: badge.headerModel.heartRateText
            textFormat: Text.PlainText
            font.pixelSize: 42
            font.bold: true
            color: Theme.redColor
        }
    }
}
