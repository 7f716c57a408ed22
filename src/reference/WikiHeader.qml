import QtQuick
import QtQuick.Templates as T
import QorView

// The wiki's header: title and connection text, subtitle and the guide switch.
Item {
    id: root

    required property WikiModel wiki

    implicitHeight: content.implicitHeight + 24
    height: implicitHeight

    Column {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 12

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, connection.implicitHeight)
            Text {
                id: title
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                text: "Research Wiki"
                font.pixelSize: Theme.title3Size
                font.weight: Font.DemiBold
                color: Theme.primaryTextColor
                textFormat: Text.PlainText
            }
            Text {
                id: connection
                objectName: "wikiConnectionText"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                text: root.wiki.connectionText
                font.pixelSize: Theme.caption2Size
                font.weight: Font.DemiBold
                color: Theme.primaryTextColor
                textFormat: Text.PlainText
            }
        }

        Item {
            width: parent.width
            height: Math.max(subtitle.implicitHeight, switchButton.height)
            Text {
                id: subtitle
                anchors { left: parent.left; right: switchButton.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                text: "Quick researcher guide to Kalo and EDA Vorn sessions."
                font.pixelSize: Theme.subheadlineSize
                color: Theme.secondaryTextColor
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            // Tab reaches it; a click, Return, Enter or Space switches the guide.
            T.AbstractButton {
                id: switchButton
                objectName: "wikiProfileSwitch"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: switchLabel.implicitWidth + 12
                height: switchLabel.implicitHeight + 12
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.name: switchLabel.text
                onClicked: root.wiki.toggleWikiProfile()
                background: Rectangle {
                    radius: 9
                    color: Theme.cardBackgroundColor
                    border.width: 1
                    border.color: Theme.cardBorderColor
                }
                Text {
                    id: switchLabel
                    objectName: "wikiProfileSwitchLabel"
                    anchors.centerIn: parent
                    text: root.wiki.switchLabel
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.DemiBold
                    color: Theme.blueColor
                    textFormat: Text.PlainText
                }
                ButtonFeedback {
                    button: switchButton
                    radius: 9
                }
            }
        }
    }
}
