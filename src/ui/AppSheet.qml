import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QorView

// A sheet over the window on the app's layer (AppLayer): a header with the title and "Done", and
// content that scrolls when it does not fit. Escape, "Done" and a press outside close it. It is as
// tall as its content: a card in the middle of the window, or with `fromBottom` (a phone) a sheet
// rising from the bottom edge across the window, with a handle that a drag down closes. Put the
// content inside as in a ColumnLayout:
//   AppSheet { title: "Display"; Text { ... } }
AppLayer {
    id: sheet

    default property alias content: body.content
    property real preferredWidth: 540
    property bool fromBottom: false
    // The header and the whole content.
    readonly property real fittedHeight: header.height + body.contentHeight
    property real preferredHeight: fittedHeight

    readonly property real areaWidth: parent ? parent.width : preferredWidth
    readonly property real areaHeight: parent ? parent.height : preferredHeight
    // A rising sheet's lower corners lie below the window's edge.
    readonly property real belowEdge: fromBottom ? 12 : 0

    width: fromBottom ? Math.min(areaWidth, 600) : Math.min(preferredWidth, areaWidth - 32)
    height: Math.min(preferredHeight, areaHeight - 48) + belowEdge
    x: (areaWidth - width) / 2
    y: fromBottom ? areaHeight - height + belowEdge : (areaHeight - height) / 2
    dismissOnPressOutside: true

    background: Rectangle {
        objectName: "sheetPanel"
        radius: 12
        color: Theme.sheetBackgroundColor

        Rectangle {
            objectName: "sheetHandle"
            visible: sheet.fromBottom
            anchors { top: parent.top; topMargin: 6; horizontalCenter: parent.horizontalCenter }
            width: 36
            height: 5
            radius: 2.5
            color: Theme.tertiaryTextColor
        }
    }

    // A drag down on the top edge closes a rising sheet.
    Item {
        z: 1
        visible: sheet.fromBottom
        width: parent.width
        height: 24
        DragHandler {
            target: null
            xAxis.enabled: false
            onActiveChanged: {
                if (!active && translation.y > 80)
                    sheet.close()
            }
        }
    }

    // A child rather than the contentItem: the content item is created late (deferred), and the
    // ids inside would force it early.
    ColumnLayout {
        anchors.fill: parent
        anchors.bottomMargin: sheet.belowEdge
        spacing: 0

        // Navigation bar: inline title and a trailing "Done".
        Item {
            id: header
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
