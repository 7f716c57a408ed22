import QtQuick
import QtQuick.Layouts
import QorView

// The line over the form while the settings cannot be saved: the page's own text in a rounded
// group like the sections', hidden while there is none.
Rectangle {
    id: notice

    required property SettingsViewModel model

    objectName: "SettingsStoreNotice"
    visible: model.storeNotice.length > 0
    implicitHeight: noticeRow.implicitHeight + 22
    radius: 10
    color: Theme.cardBackgroundColor
    Accessible.role: Accessible.AlertMessage
    Accessible.name: noticeText.text

    RowLayout {
        id: noticeRow
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 10

        SymbolImage {
            name: "exclamationmark.triangle.fill"
            font.pixelSize: Theme.bodySize
            color: Theme.warningColor
        }
        Text {
            id: noticeText
            objectName: "storeNoticeText"
            Layout.fillWidth: true
            text: notice.model.storeNotice
            font.pixelSize: Theme.subheadlineSize
            color: Theme.primaryTextColor
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }
}
