import QtQuick
import QorView

// The reader (manual, wiki, version log). For now the page with its title; the screens host it
// as their detail column and as a pushed page.
Rectangle {
    id: root

    property string callingView
    property bool openOnVersionLog: false
    property string title: "Manual"
    // The host draws its own bar (a pushed page on the phone).
    property bool showsBar: true

    color: Theme.backgroundColor

    Rectangle {
        id: bar
        visible: root.showsBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: visible ? 50 : 0
        color: Theme.barBackgroundColor
        Text {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 16)
            elide: Text.ElideRight
            text: root.title
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryTextColor
            textFormat: Text.PlainText
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.separatorColor
        }
    }

    Text {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: bar.height / 2
        width: Math.min(implicitWidth, parent.width - 16)
        elide: Text.ElideRight
        text: root.title
        font.pixelSize: Theme.titleSize
        font.weight: Font.Bold
        color: Theme.tertiaryTextColor
        textFormat: Text.PlainText
    }
}
