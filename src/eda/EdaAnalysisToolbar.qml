pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import QorView

// The analysis sheet's top bar: "Close", the title "EDA Analysis" and the "Primary" menu.
Rectangle {
    id: root

    required property EdaChartsViewModel viewModel

    implicitHeight: 44
    color: Theme.barBackgroundColor

    component BarButton: T.AbstractButton {
        id: barButton
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: text
        implicitWidth: implicitContentWidth + 24
        implicitHeight: 44
        contentItem: Text {
            text: barButton.text
            font.pixelSize: Theme.bodySize
            color: Theme.appAccentColor
            opacity: barButton.down ? 0.5 : 1.0
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
        }

        ButtonFeedback {
            button: barButton
            radius: 8
        }
    }

    BarButton {
        objectName: "analysisClose"
        anchors.left: parent.left
        text: "Close"
        onClicked: root.viewModel.closeAnalysisMode()
    }
    Text {
        anchors.centerIn: parent
        text: "EDA Analysis"
        font.pixelSize: Theme.headlineSize
        font.weight: Font.DemiBold
        color: Theme.primaryTextColor
        textFormat: Text.PlainText
    }
    BarButton {
        id: primaryButton
        objectName: "analysisPrimaryMenu"
        anchors.right: parent.right
        text: "Primary"
        onClicked: primaryMenu.open()
    }
    AppMenu {
        id: primaryMenu
        objectName: "analysisPrimaryMenuList"
        x: root.width - width - 8
        y: primaryButton.height
        itemModel: root.viewModel.offeredCharts
        // Marks no current choice: the primary chart shows beneath it.
        itemDelegate: AppMenuItem {
            required property var modelData
            objectName: "primary-" + modelData.kind
            text: modelData.title
            onTriggered: root.viewModel.selectPrimaryChart(modelData.kind)
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.separatorColor
    }
}
