import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QorView

// A sheet over the window on the app's layer (AppLayer): a header with the title and "Done", and
// content that scrolls when it does not fit. Escape, "Done" and a press outside close it. Put the
// content inside as in a ColumnLayout:
//   AppSheet { title: "Display"; Text { ... } }
AppLayer {
    id: sheet

    default property alias content: body.content
    property real preferredWidth: 540
    property real preferredHeight: 400

    anchors.centerIn: Overlay.overlay
    width: Math.min(preferredWidth, (parent ? parent.width : preferredWidth) - 32)
    height: Math.min(preferredHeight, (parent ? parent.height : preferredHeight) - 48)
    dismissOnPressOutside: true

    background: Rectangle {
        radius: 12
        color: Theme.sheetBackgroundColor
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
