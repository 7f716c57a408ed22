pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import QorView

// Laid over a data screen until the recording screen's bottom bar exists: a "Signals" button at the
// bottom trailing corner and the selector card it opens above it, the processed selector while the
// processed charts are shown and the raw one otherwise. "Close" or a tap outside the card closes
// it. Takes touches outside the button only while the card is open.
Item {
    id: host

    required property BluetoothService service
    property bool showSignalSelector: false
    readonly property Item selector: rawSelector.count > 0 ? rawSelector.itemAt(0)
                                                          : processedSelector.count > 0 ? processedSelector.itemAt(0) : null

    // Practically invisible: it does not dim the charts, it only catches the tap that closes.
    MouseArea {
        objectName: "signalSelectorTapCatcher"
        anchors.fill: parent
        visible: host.showSignalSelector
        onClicked: host.showSignalSelector = false
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.01)
        }
    }

    Rectangle {
        id: card
        objectName: "signalSelectorCard"
        visible: host.showSignalSelector
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 56
        width: 290 + 2 * 10
        height: Math.min(420, host.selector ? host.selector.implicitHeight : 0) + 2 * 10
        radius: 14
        color: Theme.sheetBackgroundColor
        border.width: 1
        border.color: Theme.cardBorderColor

        // Taps between the rows stay on the card.
        MouseArea { anchors.fill: parent }

        // Each selector is a Repeater of at most one: switching views swaps it in place.
        Repeater {
            id: rawSelector
            model: host.showSignalSelector && !host.service.viewProcessedActive ? 1 : 0
            Signalselector {
                objectName: "rawSignalSelector"
                x: 10
                y: 10
                width: card.width - 20
                height: card.height - 20
                service: host.service
                onCloseRequested: host.showSignalSelector = false
            }
        }
        Repeater {
            id: processedSelector
            model: host.showSignalSelector && host.service.viewProcessedActive ? 1 : 0
            SignalSelectorProcesed {
                objectName: "processedSignalSelector"
                x: 10
                y: 10
                width: card.width - 20
                height: card.height - 20
                service: host.service
                onCloseRequested: host.showSignalSelector = false
            }
        }
    }

    T.AbstractButton {
        id: signalsButton
        objectName: "signalsButton"
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: (44 - height) / 2
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        padding: 8
        leftPadding: 12
        rightPadding: 12
        onClicked: host.showSignalSelector = !host.showSignalSelector

        contentItem: Row {
            spacing: 6
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: "checklist"
                font.pixelSize: Theme.subheadlineSize + 2
                color: Theme.appAccentColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Signals")
                textFormat: Text.PlainText
                font.pixelSize: Theme.subheadlineSize
                font.weight: Font.DemiBold
                color: Theme.appAccentColor
            }
        }
        background: Rectangle {
            radius: height / 2
            color: Theme.cardBackgroundColor
            border.width: 1
            border.color: Theme.cardBorderColor
            opacity: signalsButton.down ? 0.75 : 1.0
        }
    }
}
