pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QorView

// The live containers' bottom bar, 44 high: the marker and line-thickness buttons with the marker
// strip at the leading edge, "Signals" at the trailing edge.
Item {
    id: bar

    required property BluetoothService service
    required property MarkerStore store
    required property RecordingScreenModel screen

    objectName: "bottomBarHelper"
    implicitHeight: 44

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        spacing: 0

        RowLayout {
            objectName: "bottomBarLeading"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            spacing: 10

            MarkerToggleButton {
                screen: bar.screen
            }
            LineThicknessToggleButton {
                screen: bar.screen
            }
            // A Repeater of at most one: the strip (and its style rebuild) comes each time it is
            // switched on.
            Repeater {
                model: bar.screen.showMarkersInBottomBar ? 1 : 0
                // Up to its share of the bar; where the bar is short of room the strip gives way
                // (and scrolls), never the buttons' words.
                MarkerScrollView {
                    Layout.fillHeight: true
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Layout.preferredWidth: Layout.maximumWidth
                    Layout.maximumWidth: Math.min(implicitWidth, bar.screen.stripMaxWidth(bar.width))
                    service: bar.service
                    store: bar.store
                }
            }
            Item {
                Layout.fillWidth: true
            }
        }
        SignalsToggleButton {
            Layout.rightMargin: 20
            Layout.leftMargin: 10
            screen: bar.screen
        }
    }
}
