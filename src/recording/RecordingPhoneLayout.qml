pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QorView

// The recording screen on a phone: one column, the record-info panel as the page. Its top bar
// carries the live-data button (enabled once the recorder records) and the book that pushes the
// reader; a version-log request pushes the reader too. Escape on the reader is its "Back".
Item {
    id: phone

    required property BluetoothService service
    // The reader's download link and manual address; null leaves them out.
    property FirmwareUpdateChecker firmwareChecker: null
    property DeploymentSettings deploymentSettings: null
    required property RecordingScreenModel screen

    signal timerRequested()

    objectName: "phoneLayout"

    // The reader is pushed while the model asks for it.
    readonly property bool showsReader: phone.screen.showDocumentation
    onShowsReaderChanged: {
        if (phone.showsReader && stack.depth === 1) {
            stack.push(detailPage)
            // The keys go to the page shown (the book that pushed it is hidden now).
            backButton.forceActiveFocus()
        } else if (!phone.showsReader && stack.depth > 1) {
            stack.pop()
        }
    }

    Rectangle {
        id: navBar
        objectName: "readerBar"
        visible: stack.depth > 1
        width: phone.width
        height: visible ? 50 : 0
        color: Theme.groupedBackgroundColor
        z: 1

        BarTextButton {
            id: backButton
            objectName: "backButton"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: "\u2039 Back"
            onClicked: phone.screen.showDocumentation = false
            EscapeGoesBack { button: backButton }
        }
        Text {
            objectName: "navTitle"
            anchors.centerIn: parent
            text: (stack.currentItem as DetailView)?.title ?? ""
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryTextColor
            textFormat: Text.PlainText
        }
    }

    StackView {
        id: stack
        objectName: "phoneStack"
        anchors { left: parent.left; right: parent.right; top: navBar.bottom; bottom: parent.bottom }
        initialItem: RecordInfoView {
            objectName: "recordInfoView"
            service: phone.service
            phoneLayout: true
            ownsTimerCover: false
            onTimerRequested: phone.timerRequested()
            topBarTrailing: [
                ToolGlyphButton {
                    objectName: "phoneLiveDataButton"
                    symbolName: "ecg.text.page.fill"
                    toolTipText: "Live data"
                    enabled: phone.screen.phoneLiveDataEnabled
                    opacity: enabled ? 1 : 0.35
                    onClicked: phone.screen.openPhoneLiveData()
                },
                ToolGlyphButton {
                    objectName: "bookButton"
                    symbolName: "book.fill"
                    toolTipText: "Manual"
                    onClicked: phone.screen.showDocumentation = true
                }
            ]
        }
    }

    Component {
        id: detailPage
        DetailView {
            objectName: "detailView"
            service: phone.service
            firmwareChecker: phone.firmwareChecker
            deploymentSettings: phone.deploymentSettings
            callingView: "StartRecordingUIView"
            openOnVersionLog: false
        }
    }
}
