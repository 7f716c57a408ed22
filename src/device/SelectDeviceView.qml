pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QorView

// The device-selection screen, shown while no chosen recorder is connected.
//
// Two layouts: the split layout (device column as a sidebar beside the reader, a floating button
// that brings a hidden sidebar back, and an edge swipe over the reader that hides or shows it; in
// a window too narrow for both columns, one of them over the whole width at a time) and
// the phone layout (a stack with the device column at its root and a book button that opens the
// reader). The host sets `phoneLayout` from the device idiom.
Item {
    id: root

    required property BluetoothService service
    required property Preferences preferenceStore
    // The app's scheduler for the prune timer; null: the controller keeps its own.
    required property Scheduler scheduler
    // For the reader: the firmware download link and the manual's address (either may be null).
    required property FirmwareUpdateChecker firmwareChecker
    required property DeploymentSettings deploymentSettings
    // The discovered devices; by default the service's list.
    property var deviceModel: service.deviceList
    property bool phoneLayout: false
    // Says why nothing is found while Bluetooth is off or missing.
    property BluetoothAvailability availability: null

    // Screen state.
    property bool showDetail: false
    property bool showAppearanceSettings: false
    // Column visibility of the split layout: false is "detail only".
    property bool sidebarVisible: true

    readonly property alias controller: screenController
    readonly property alias displaySettings: screenSettings

    // Runs the edge swipe of the split layout for a drag over the reader that ended.
    function endDetailDrag(startX, dx, dy) {
        const action = SelectDeviceRules.edgeSwipe(!sidebarVisible, startX, dx, dy)
        if (action === SelectDeviceRules.ShowSidebar)
            sidebarVisible = true
        else if (action === SelectDeviceRules.HideSidebar)
            sidebarVisible = false
    }

    SelectDeviceController {
        id: screenController
        deviceService: root.service
        phoneLayout: root.phoneLayout
        scheduler: root.scheduler
    }

    DiscoveryAppearanceSettings {
        id: screenSettings
        preferenceStore: root.preferenceStore
        deviceService: root.service
    }

    Component.onCompleted: screenController.appear()
    Component.onDestruction: screenController.disappear()

    // Split layout. (Each layout is a Repeater of at most one rather than a Loader: the components
    // of this file are bound to it, and Qt 6.4's Loader cannot create bound components.)
    Repeater {
        model: root.phoneLayout ? 0 : 1
        Item {
            id: split
            objectName: "splitLayout"
            width: root.width
            height: root.height

            Rectangle {
                id: sidebar
                objectName: "sidebar"
                // The full column width; the whole width when the two columns do not fit side by
                // side (one at a time: "Hide sidebar" shows the reader, the reopen button the list).
                width: SelectDeviceRules.sidebarWidth(split.width)
                height: parent.height
                x: root.sidebarVisible ? 0 : -width
                // Off screen it leaves the Tab order; coming back it joins at once, so that the
                // focus can go to it as it slides in.
                visible: root.sidebarVisible || x > -width
                color: Theme.groupedBackgroundColor
                Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }

                Item {
                    id: sidebarBar
                    width: parent.width
                    height: 50
                    ToolGlyphButton {
                        objectName: "hideSidebarButton"
                        // Once hidden, the button that brings the sidebar back takes the focus.
                        property Item focusSuccessor: reopen.face
                        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                        symbolName: "sidebar.left"
                        toolTipText: "Hide sidebar"
                        onClicked: root.sidebarVisible = false
                    }
                    ToolGlyphButton {
                        objectName: "displaySettingsButton"
                        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                        symbolName: "circle.lefthalf.filled"
                        toolTipText: "Display settings"
                        onClicked: root.showAppearanceSettings = true
                    }
                }

                DeviceColumn {
                    objectName: "deviceColumn"
                    anchors { left: parent.left; right: parent.right; top: sidebarBar.bottom; bottom: parent.bottom }
                    service: root.service
                    deviceModel: root.deviceModel
                    phoneLayout: false
                    controller: screenController
                    displaySettings: screenSettings
                }
            }

            Rectangle {
                z: 1
                x: sidebar.x + sidebar.width
                width: 1
                height: parent.height
                color: Theme.separatorColor
            }

            Item {
                id: detail
                objectName: "detailColumn"
                x: sidebar.x + sidebar.width
                width: parent.width - x
                height: parent.height
                clip: true
                // Pushed out by a full-width sidebar: nothing of it shows or takes the Tab key.
                visible: width > 0

                DetailView {
                    id: reader
                    anchors.fill: parent
                    service: root.service
                    firmwareChecker: root.firmwareChecker
                    deploymentSettings: root.deploymentSettings
                    callingView: "SelectDeviceView"
                    openOnVersionLog: false
                }

                DragHandler {
                    id: swipe
                    property real startX: 0
                    property vector2d lastTranslation: Qt.vector2d(0, 0)
                    target: null
                    dragThreshold: 20
                    onActiveChanged: {
                        if (active) {
                            startX = centroid.pressPosition.x
                            lastTranslation = translation
                        } else {
                            root.endDetailDrag(startX, lastTranslation.x, lastTranslation.y)
                        }
                    }
                    onTranslationChanged: if (active) lastTranslation = translation
                }
            }

            // It roams below the reader's tabs, so that it never hides one.
            DraggableSidebarReopenButton {
                id: reopen
                objectName: "reopenButton"
                z: 2
                anchors { fill: parent; topMargin: reader.tabBarHeight }
                isVisible: !root.sidebarVisible
                focusSuccessor: sidebar
                preferenceStore: root.preferenceStore
                keyX: "SidebarReopen.selectDevice.x"
                keyY: "SidebarReopen.selectDevice.y"
                scheduler: root.scheduler
                buttonSize: 44
                safeMargin: 12
                tapSuppressionDistance: 6
                onActivated: root.sidebarVisible = true
            }
        }
    }

    // Phone layout.
    Repeater {
        model: root.phoneLayout ? 1 : 0
        Item {
            id: phone
            objectName: "phoneLayout"
            width: root.width
            height: root.height

            Connections {
                target: root
                function onShowDetailChanged() {
                    if (root.showDetail && stack.depth === 1)
                        stack.push(detailPage)
                    else if (!root.showDetail && stack.depth > 1)
                        stack.pop()
                }
            }

            Rectangle {
                id: navBar
                width: parent.width
                height: 50
                color: Theme.groupedBackgroundColor
                z: 1

                BarTextButton {
                    id: backButton
                    objectName: "backButton"
                    visible: stack.depth > 1
                    anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                    text: "\u2039 Back"
                    onClicked: root.showDetail = false
                    EscapeGoesBack { button: backButton }
                }

                Row {
                    visible: stack.depth === 1
                    anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                    spacing: 14
                    ToolGlyphButton {
                        objectName: "displaySettingsButton"
                        symbolName: "circle.lefthalf.filled"
                        toolTipText: "Display settings"
                        onClicked: root.showAppearanceSettings = true
                    }
                    ToolGlyphButton {
                        objectName: "bookButton"
                        symbolName: "book.fill"
                        toolTipText: "Manual"
                        onClicked: root.showDetail = true
                    }
                }
            }

            StackView {
                id: stack
                objectName: "phoneStack"
                anchors { left: parent.left; right: parent.right; top: navBar.bottom; bottom: parent.bottom }
                initialItem: DeviceColumn {
                    objectName: "deviceColumn"
                    service: root.service
                    deviceModel: root.deviceModel
                    phoneLayout: true
                    controller: screenController
                    displaySettings: screenSettings
                }
            }

            Component {
                id: detailPage
                DetailView {
                    objectName: "detailView"
                    service: root.service
                    firmwareChecker: root.firmwareChecker
                    deploymentSettings: root.deploymentSettings
                    callingView: "SelectDeviceView"
                    openOnVersionLog: false
                }
            }
        }
    }

    // In the middle of the screen, where a phone's own Bluetooth alert would be.
    BluetoothNotice {
        objectName: "bluetoothNotice"
        z: 1
        availability: root.availability
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 24)
    }

    DiscoveryAppearanceSettingsView {
        id: settingsSheet
        objectName: "displaySettingsSheet"
        parent: Overlay.overlay
        // A phone's sheet rises from the bottom edge.
        fromBottom: root.phoneLayout
        service: root.service
        preferenceStore: root.preferenceStore
        visible: root.showAppearanceSettings
        onClosed: root.showAppearanceSettings = false
    }
}
