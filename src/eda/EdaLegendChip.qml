import QtQuick
import QtQuick.Templates as T
import QorView

// One series of a card's legend: a click, Return, Enter or Space shows or hides it; a press held
// for 0.35 s shows it alone. Tab reaches it.
T.AbstractButton {
    id: root

    required property EdaLegendChipModel chip
    // What the chip shows. Its model goes before it when the card list is torn down: then it shows
    // nothing.
    readonly property bool shown: root.chip?.shown ?? false
    readonly property color seriesColor: root.chip?.color ?? "transparent"
    readonly property string label: root.chip?.label ?? ""
    // The press being held has shown the series alone: its release does not toggle it too.
    property bool held: false

    signal toggleRequested()
    signal soloed()

    objectName: root.chip?.accessibilityId ?? ""
    implicitWidth: row.implicitWidth + 14
    implicitHeight: row.implicitHeight + 8
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.description: root.chip?.accessibilityValue ?? ""

    onPressed: {
        root.held = false
        holdTimer.restart()
    }
    onReleased: holdTimer.stop()
    onCanceled: holdTimer.stop()
    onClicked: {
        if (!root.held)
            root.toggleRequested()
    }

    Timer {
        id: holdTimer
        interval: 350
        onTriggered: {
            root.held = true
            root.soloed()
        }
    }

    background: Rectangle {
        radius: height / 2
        color: root.shown ? Qt.alpha(root.seriesColor, 0.16) : Theme.cardBackgroundColor
        border.width: 1
        border.color: root.shown ? Qt.alpha(root.seriesColor, 0.72)
                                      : Qt.alpha(Theme.cardBorderColor, Theme.cardBorderColor.a * 0.8)
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: root.seriesColor
            opacity: root.shown ? 1.0 : 0.35
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            font.pixelSize: Theme.caption2Size
            color: root.shown ? Theme.primaryTextColor : Theme.secondaryTextColor
            textFormat: Text.PlainText
        }
    }

    ButtonFeedback {
        button: root
        radius: root.height / 2
    }
}
