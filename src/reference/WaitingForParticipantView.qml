import QtQuick
import QorView

// The waiting screen: a line for the participant and the wheel, which turns three times and comes
// to rest each time the screen comes into view (still when motion is reduced).
Item {
    id: root

    property bool reduceMotion: false
    readonly property alias wheelRotation: wheel.rotation
    readonly property bool spinning: spin.running

    function startSpin() {
        spin.stop()
        wheel.rotation = 0
        if (!root.reduceMotion)
            spin.start()
    }

    Component.onCompleted: root.startSpin()

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 24

        Text {
            id: title
            objectName: "waitingTitle"
            width: parent.width
            text: "Waiting for the next participant..."
            font.pixelSize: Theme.title2Size
            font.weight: Font.DemiBold
            color: Theme.primaryTextColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }

        Image {
            id: wheel
            objectName: "participantWheel"
            readonly property real side: Math.max(0, Math.min(360, parent.width,
                                                              root.height - 48 - 24 - title.height))
            anchors.horizontalCenter: parent.horizontalCenter
            width: side
            height: side
            source: "qrc:/QorView/reference/NextParticipantWheel.png"
            sourceSize.width: 720
            sourceSize.height: 720
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
            Accessible.name: "Participant waiting wheel"
            Accessible.role: Accessible.Graphic
        }
    }

    NumberAnimation {
        id: spin
        target: wheel
        property: "rotation"
        from: 0
        to: 1080
        duration: 2400
        easing.type: Easing.OutQuad
    }
}
