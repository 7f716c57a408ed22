import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QorView

// The "Loose Back Electrode" alert, shown while the service reports a loose electrode. "OK" reads
// the electrode again, "Ignore" keeps the alert away until the next recording start; closing it
// either way clears the report. Escape is "OK", the alert's cancel button.
AppLayer {
    id: alert

    required property BluetoothService service
    // Off where a host shows one alert for several screens.
    property bool active: true
    // Shown under the title when given.
    property string message

    objectName: "looseElectrodeAlert"
    anchors.centerIn: Overlay.overlay
    // A light dim: the charts stay readable behind the alert.
    dimColor: Qt.rgba(0, 0, 0, 0.1)
    width: Math.min(320, parent ? parent.width - 40 : 320)
    padding: 20
    defaultButton: okButton

    readonly property bool raised: alert.active && alert.service !== null && alert.service.showLooseElectrodeDetection
    onRaisedChanged: raised ? open() : close()
    Component.onCompleted: if (raised) open()
    onRejected: {
        if (alert.service)
            alert.service.looseElectrodeRecheck()
    }
    onClosed: if (alert.active && alert.service && alert.service.showLooseElectrodeDetection)
                  alert.service.showLooseElectrodeDetection = false

    background: Rectangle {
        radius: 14
        color: Theme.cardBackgroundColor
        border.width: 1
        border.color: Theme.cardBorderColor
    }

    // The layer's only child: the layer takes its size from it.
    ColumnLayout {
        width: alert.availableWidth
        spacing: 16
        Text {
            objectName: "looseElectrodeTitle"
            Layout.fillWidth: true
            text: "Loose Back Electrode"
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryTextColor
        }
        Text {
            objectName: "looseElectrodeMessage"
            Layout.fillWidth: true
            visible: alert.message.length > 0
            text: alert.message
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Theme.footnoteSize
            color: Theme.primaryTextColor
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            SidebarSecondaryButton {
                id: okButton
                objectName: "looseElectrodeOk"
                Layout.fillWidth: true
                text: "OK"
                onClicked: {
                    if (alert.service)
                        alert.service.looseElectrodeRecheck()
                    alert.close()
                }
            }
            SidebarSecondaryButton {
                objectName: "looseElectrodeIgnore"
                Layout.fillWidth: true
                text: "Ignore"
                labelColor: "#FF3B30"
                onClicked: {
                    if (alert.service)
                        alert.service.disarmLooseElectrodeAlert()
                    alert.close()
                }
            }
        }
    }
}
