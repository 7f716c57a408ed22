pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QorView

// The card both update banners share: a bold title over a centred message, then the secondary and
// the primary button side by side, on a rounded grouped background with a soft shadow, at most
// 300 wide.
Item {
    id: root

    property string title
    property string message
    property string secondaryText
    property string primaryText

    signal secondaryClicked()
    signal primaryClicked()

    readonly property int maximumWidth: 300
    readonly property int padding: 24

    width: parent ? Math.min(maximumWidth, parent.width) : maximumWidth
    implicitWidth: maximumWidth
    implicitHeight: content.implicitHeight + 2 * padding
    height: implicitHeight

    // Black at 0.18, blurred over 24 and 10 below the card: rings that widen and fade.
    Repeater {
        model: 12
        Rectangle {
            required property int index
            readonly property real spread: (index + 1) * 2
            x: -spread
            y: 10 - spread
            width: root.width + 2 * spread
            height: root.height + 2 * spread
            radius: 10 + spread
            color: Qt.rgba(0, 0, 0, 0.18 / 12)
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.groupedBackgroundColor
        border.width: 1
        border.color: Theme.layerEdgeColor
    }

    ColumnLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: root.padding }
        spacing: 16

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                objectName: "bannerTitle"
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: Theme.title2Size
                font.weight: Font.Bold
                color: Theme.primaryTextColor
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            Text {
                objectName: "bannerMessage"
                Layout.fillWidth: true
                text: root.message
                font.pixelSize: Theme.subheadlineSize
                color: Theme.secondaryTextColor
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            // Half the row each; a label longer than its half wraps onto a second line.
            SidebarSecondaryButton {
                id: secondaryButton
                objectName: "bannerSecondaryButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignVCenter
                text: root.secondaryText
                onClicked: root.secondaryClicked()
                contentItem: Text {
                    text: secondaryButton.text
                    font: secondaryButton.labelFont
                    color: secondaryButton.labelColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
            }
            SidebarPrimaryButton {
                id: primaryButton
                objectName: "bannerPrimaryButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignVCenter
                tint: Theme.appAccentColor
                text: root.primaryText
                onClicked: root.primaryClicked()
                contentItem: Text {
                    text: primaryButton.text
                    font: primaryButton.labelFont
                    color: primaryButton.labelColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
