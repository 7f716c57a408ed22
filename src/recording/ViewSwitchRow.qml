pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QorView

// The switch between the raw and the processed charts, with the live EDA metrics card before it
// for a recorder that streams EDA.
RowLayout {
    id: row

    required property BluetoothService service
    required property Scheduler scheduler
    required property RecordingScreenModel screen
    // The metrics card sits here unless the bar gives it a line of its own (a phone).
    property bool showsMetricsCard: true

    objectName: "viewSwitchRow"
    spacing: 8

    Repeater {
        model: row.screen.showsEdaCard && row.showsMetricsCard ? 1 : 0
        EdaTopMetricsCard {
            objectName: "edaTopMetricsCard"
            Layout.fillWidth: true
            Layout.minimumWidth: 60
            Layout.maximumWidth: implicitWidth
            service: row.service
            scheduler: row.scheduler
        }
    }
    BarTextButton {
        objectName: "viewSwitchButton"
        text: row.screen.viewSwitchText
        pixelSize: Theme.title3Size
        onClicked: row.screen.toggleViewProcessed()
    }
}
