import QtQuick
import QorView

// The pop-up's header: "Reset Defaults", then the edit and add buttons at the right.
Row {
    id: header

    required property MarkerPopUpModel model
    // "+": where the keyboard starts when the pop-up opens (never "Reset Defaults", which acts at
    // once).
    readonly property Item addButton: addButton

    spacing: 8

    SidebarSecondaryButton {
        objectName: "resetButton"
        width: 130
        text: "Reset Defaults"
        onClicked: header.model.resetDefaultMarkers()
    }

    Item {
        width: header.width - 130 - 30 - 15 - 30 - 4 * header.spacing
        height: 1
    }

    SidebarPrimaryButton {
        objectName: "editButton"
        anchors.verticalCenter: parent.verticalCenter
        width: 30
        leftPadding: 0
        rightPadding: 0
        tint: Theme.appAccentColor
        contentItem: SymbolImage {
            objectName: "editSymbol"
            name: header.model.editButtonSymbol
            color: "white"
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
        }
        onClicked: header.model.toggleEditing()
    }

    Item {
        width: 15
        height: 1
    }

    SidebarPrimaryButton {
        id: addButton
        objectName: "addButton"
        anchors.verticalCenter: parent.verticalCenter
        width: 30
        leftPadding: 0
        rightPadding: 0
        tint: Theme.appAccentColor
        contentItem: SymbolImage {
            name: "plus"
            color: "white"
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
        }
        onClicked: header.model.openAddSheet()
    }
}
