pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QorView

// The card both update banners share: a bold title over a centred message (and, when given, an
// address to copy), then the secondary and the primary button side by side (one above the other
// when a label would not fit), on a rounded grouped background with a soft shadow, at most 300
// wide.
Item {
    id: root

    property string title
    property string message
    // Shown under the message where it can be selected and copied; nothing while empty.
    property string copyableText
    property string secondaryText
    property string primaryText
    // Without its primary button the secondary one takes the row.
    property bool showsPrimary: true

    signal secondaryClicked()
    signal primaryClicked()

    // A hidden button keeps the focus it had: it goes on to the button that stays.
    onShowsPrimaryChanged: {
        if (!root.showsPrimary && primaryButton.activeFocus)
            secondaryButton.forceActiveFocus(Qt.TabFocusReason)
    }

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
            CopyableAddress {
                objectName: "bannerCopyableText"
                Layout.fillWidth: true
                Layout.topMargin: 4
                visible: root.copyableText.length > 0
                text: root.copyableText
            }
        }

        GridLayout {
            id: buttonRow
            Layout.fillWidth: true
            columnSpacing: 12
            rowSpacing: 12
            // Side by side, half the row each, a long label wrapping onto a second line. A label
            // that would need a third line there puts the buttons one above the other, full width,
            // so that it reads on one line ("Open Download Page"). A lone button takes the row.
            columns: root.showsPrimary && !stacked ? 2 : 1

            readonly property real halfWidth: (width - columnSpacing) / 2
            readonly property bool stacked: secondaryProbe.lineCount > 2 || primaryProbe.lineCount > 2

            // The two labels as they would wrap in half the row, measured out of sight.
            Text {
                id: secondaryProbe
                visible: false
                width: buttonRow.halfWidth - secondaryButton.leftPadding - secondaryButton.rightPadding
                text: root.secondaryText
                font: secondaryButton.labelFont
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            Text {
                id: primaryProbe
                visible: false
                width: buttonRow.halfWidth - primaryButton.leftPadding - primaryButton.rightPadding
                text: root.primaryText
                font: primaryButton.labelFont
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }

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
                visible: root.showsPrimary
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
