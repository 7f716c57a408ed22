import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QorView

// An alert over the window on the app's layer (AppLayer): a title, a message and its buttons (the
// accept button is left out when `acceptText` is empty). `accepted` and `rejected` tell which one
// closed it; Escape is the reject button. It opens with the accept button focused (the reject
// button when there is none), so Return answers.
AppLayer {
    id: alert

    property string message
    property string acceptText
    property string rejectText

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 320, 320)
    padding: 16
    topPadding: 20
    defaultButton: alert.acceptText.length > 0 ? acceptButton : rejectButton

    background: Rectangle {
        radius: 14
        color: Theme.sheetRowColor
        border.width: 1
        border.color: Theme.cardBorderColor
    }

    header: Item {
        implicitHeight: childrenRect.height
        Text {
            width: alert.width
            topPadding: 20
            leftPadding: 16
            rightPadding: 16
            text: alert.title
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryTextColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
    }

    // The title and message wrap to the alert's own width, not to the width the layer hands its
    // parts: that one is set again whenever the height changes, and the wrapped height would feed
    // back into it.
    contentItem: Item {
        implicitHeight: childrenRect.height
        Text {
            objectName: "alertMessage"
            width: alert.width - alert.leftPadding - alert.rightPadding
            text: alert.message
            font.pixelSize: Theme.footnoteSize
            color: Theme.primaryTextColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
    }

    footer: ColumnLayout {
        spacing: 8
        SidebarPrimaryButton {
            id: acceptButton
            objectName: "alertAccept"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: alert.acceptText.length > 0
            text: alert.acceptText
            onClicked: alert.accept()
        }
        SidebarSecondaryButton {
            id: rejectButton
            objectName: "alertReject"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            text: alert.rejectText
            onClicked: alert.reject()
        }
    }
}
