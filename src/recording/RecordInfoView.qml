pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QorView

// The record-info panel, the sidebar of the recording screen: which recorder is connected, its
// battery and card, the participant fields, start/stop, the device actions and status, the
// marker button and the version line. Its rules and timers are RecordInfoModel's.
Rectangle {
    id: root

    required property BluetoothService service
    // Holds the screen awake during the timed measurement of its own cover; null: nothing does.
    property KeepAwake keepAwake: null
    property bool phoneLayout: false
    // Extra buttons of the host at either end of the panel's top bar.
    property alias topBarLeading: leadingSlot.children
    property alias topBarTrailing: trailingSlot.children
    // False where the host shows the one timed-measurement cover: the timer button then asks for
    // it with timerRequested().
    property bool ownsTimerCover: true

    signal timerRequested()

    readonly property alias model: panel

    implicitWidth: 340

    gradient: Gradient {
        GradientStop { position: 0; color: Theme.groupedBackgroundColor }
        GradientStop {
            position: 1
            color: Qt.rgba(Theme.appAccentLightColor.r, Theme.appAccentLightColor.g, Theme.appAccentLightColor.b, 0.35)
        }
    }

    RecordInfoModel {
        id: panel
        service: root.service
        phoneLayout: root.phoneLayout
    }
    Component.onCompleted: panel.appear()
    Component.onDestruction: panel.disappear()

    ColumnLayout {
        anchors.fill: parent
        anchors.bottomMargin: 2
        spacing: 10

        // Top bar: the timed measurement and the settings.
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            Layout.rightMargin: 8
            Layout.leftMargin: 8
            spacing: 4
            Row {
                id: leadingSlot
                spacing: 4
            }
            Item { Layout.fillWidth: true }
            Row {
                id: trailingSlot
                spacing: 4
            }
            ToolGlyphButton {
                objectName: "timerButton"
                symbolName: "timer"
                toolTipText: "Timed measurement"
                onClicked: root.ownsTimerCover ? panel.openTimer() : root.timerRequested()
            }
            ToolGlyphButton {
                objectName: "settingsButton"
                symbolName: "gear"
                toolTipText: "Settings"
                onClicked: panel.toggleSettings()
            }
        }

        RecordInfoHeader {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            panel: panel
        }

        ScrollView {
            id: form
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            Column {
                width: form.availableWidth
                spacing: 7

                Rectangle {
                    x: 14
                    width: parent.width - 28
                    height: fieldsSection.implicitHeight + 17
                    radius: 10
                    color: Theme.cardBackgroundColor
                    enabled: panel.fieldsEnabled
                    opacity: panel.fieldsEnabled ? 1 : 0.55
                    RecordingInfoTextFields {
                        id: fieldsSection
                        objectName: "recordingInfoFields"
                        x: 12
                        y: 12
                        width: parent.width - 24
                        service: root.service
                    }
                }

                Column {
                    x: 7
                    width: parent.width - 14
                    spacing: 7
                    StartStopRecordingButton {
                        objectName: "startStopButton"
                        width: parent.width
                        service: root.service
                    }
                    OtherButtons {
                        width: parent.width
                        panel: panel
                    }
                }

                DeviceInfoSection {
                    objectName: "deviceInfoSection"
                    x: 12
                    width: parent.width - 24
                    service: root.service
                    diskUsePerHour: 205
                    batteryUsePerHour: 4
                }
                Item { width: 1; height: 8 }
            }
        }

        // Footer.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 10
            Text {
                objectName: "markersUnavailable"
                Layout.fillWidth: true
                visible: !panel.supportsMarkers
                text: "Markers are not available on this device."
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryTextColor
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
            }
            SidebarSecondaryButton {
                objectName: "editMarkersButton"
                Layout.fillWidth: true
                visible: panel.supportsMarkers
                text: "Edit Markers"
                symbolName: "pencil"
                onClicked: panel.toggleMarkers()
            }
            Text {
                objectName: "versionLine"
                Layout.alignment: Qt.AlignHCenter
                text: AppInfo.footerText
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryTextColor
                textFormat: Text.PlainText
            }
        }
    }

    // The timed measurement covers the whole window while it is open.
    TimerCover {
        objectName: "timerCover"
        shown: root.ownsTimerCover && panel.timerViewShown
        service: root.service
        keepAwake: root.keepAwake
        onCloseRequested: panel.closeTimer()
    }
}
