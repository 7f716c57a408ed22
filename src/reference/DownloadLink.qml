import QtQuick
import QtQuick.Templates as T
import QorView

// The firmware download address: a link (open it; a long press or a right click offers "Copy Link"
// and "Open in Browser") when it is a web address, else the plain text in the secondary colour. A
// link is reached with Tab and opens on Return, Enter or Space; the menu key offers the menu.
T.AbstractButton {
    id: root

    // Bound to the checker's text, so "Copy Link" copies it as it stands when chosen.
    required property string address
    required property LinkActions linkActions

    readonly property bool isLink: WebLink.isOpenable(root.address)
    readonly property alias menu: menu

    implicitHeight: label.implicitHeight
    height: implicitHeight
    hoverEnabled: root.isLink
    focusPolicy: Qt.StrongFocus
    // Plain text is not a stop of the Tab order.
    activeFocusOnTab: root.isLink
    Accessible.role: root.isLink ? Accessible.Link : Accessible.StaticText
    Accessible.name: root.address

    onClicked: {
        if (root.isLink)
            root.linkActions.openLink(root.address)
    }
    onPressAndHold: {
        if (root.isLink)
            menu.popup()
    }
    Keys.onMenuPressed: {
        if (root.isLink)
            menu.popup(root, 0, root.height)
    }

    Text {
        id: label
        objectName: "downloadLink"
        width: parent.width
        text: root.address
        font.pixelSize: Theme.subheadlineSize
        font.weight: Font.DemiBold
        font.underline: root.isLink
        color: root.isLink ? Theme.blueColor : Theme.secondaryTextColor
        wrapMode: Text.WrapAnywhere
        textFormat: Text.PlainText
    }

    ButtonFeedback {
        button: root
        radius: 4
        tints: false
        visible: root.isLink
    }

    TapHandler {
        enabled: root.isLink
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }

    AppMenu {
        id: menu
        objectName: "downloadLinkMenu"
        AppMenuItem {
            objectName: "copyLinkItem"
            text: "Copy Link"
            symbolName: "doc.on.doc"
            onTriggered: root.linkActions.copyText(root.address)
        }
        AppMenuItem {
            objectName: "openInBrowserItem"
            text: "Open in Browser"
            symbolName: "safari"
            onTriggered: root.linkActions.openLink(root.address)
        }
    }
}
