import QtQuick
import QorView

// "Continue" on a sign-in step: the full-width accent button, half transparent while it is off.
// While `busy` (the step is checking what was entered) a spinner turns beside the text and the
// button stays at full strength; the step ignores presses meanwhile.
SidebarPrimaryButton {
    id: button

    property bool busy: false

    text: "Continue"
    topPadding: 12
    bottomPadding: 12
    opacity: enabled || busy ? 1.0 : 0.5
    Accessible.description: busy ? "Checking" : ""

    // The text stays centred; the spinner sits to its right. No ids inside: the content item is
    // created late (deferred), and an id would force it early.
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        Text {
            anchors.centerIn: parent
            text: button.text
            font: button.labelFont
            color: button.labelColor
            textFormat: Text.PlainText
        }
        ActivityIndicator {
            objectName: "continueSpinner"
            x: (parent.width + parent.children[0].implicitWidth) / 2 + 10
            anchors.verticalCenter: parent.verticalCenter
            width: parent.children[0].implicitHeight
            height: width
            color: button.labelColor
            visible: button.busy
            running: button.busy
        }
    }
}
