import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QorView

// A modal sheet over the window: a header with the title and "Done", and content that scrolls
// when it does not fit. Escape, "Done" and a click outside close it; Tab stays inside it while it
// is open. Put the content inside as in a ColumnLayout:
//   AppSheet { title: "Display"; Text { ... } }
Popup {
    id: sheet

    default property alias content: body.content
    property string title
    property real preferredWidth: 540
    property real preferredHeight: 400

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(preferredWidth, (parent ? parent.width : preferredWidth) - 32)
    height: Math.min(preferredHeight, (parent ? parent.height : preferredHeight) - 48)
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: 12
        color: Theme.sheetBackgroundColor
    }

    Overlay.modal: Rectangle {
        color: Theme.dimColor
    }

    // A child rather than the contentItem: the content item is created late (deferred), and the
    // ids inside would force it early.
    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Navigation bar: inline title and a trailing "Done".
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            Text {
                objectName: "sheetTitle"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 2 * (doneButton.width + 24))
                text: sheet.title
                font.pixelSize: Theme.headlineSize
                font.weight: Font.DemiBold
                color: Theme.primaryTextColor
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            BarTextButton {
                id: doneButton
                objectName: "doneButton"
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                text: "Done"
                emphasized: true
                onClicked: sheet.close()
            }
        }

        ScrollColumn {
            id: body
            objectName: "sheetBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 6
        }
    }
}
