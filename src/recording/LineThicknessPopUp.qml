pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QorView

// The small card in which the user picks the charts' line thickness. The pick starts from the
// thickness in use each time the card is built; "Save" reports it, "Cancel" drops it. The card
// never closes itself: its host does, on either.
Item {
    id: popUp

    required property real currentThickness
    readonly property LineThicknessPopUpModel options: optionModel

    signal saved(real thickness)
    signal cancelled()

    objectName: "lineThicknessPopUp"
    implicitWidth: 220
    implicitHeight: card.height

    LineThicknessPopUpModel {
        id: optionModel
        // Taken once: a change while the card is open does not move the user's pick.
        Component.onCompleted: optionModel.currentThickness = popUp.currentThickness
    }

    MarkerCardShadow {
        target: card
        lift: 4
        blur: 12
    }

    Rectangle {
        id: card
        objectName: "lineThicknessCard"
        width: popUp.width
        height: content.implicitHeight + 24
        radius: 14
        color: Theme.groupedBackgroundColor
        border.width: 1
        border.color: Theme.layerEdgeColor

        ColumnLayout {
            id: content
            x: 12
            y: 12
            width: card.width - 24
            spacing: 10

            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Line Thickness"
                font.pixelSize: Theme.subheadlineSize
                font.weight: Font.DemiBold
                color: Theme.primaryTextColor
                textFormat: Text.PlainText
            }

            Repeater {
                model: optionModel
                T.AbstractButton {
                    id: row

                    required property int index
                    required property string label
                    required property string valueText
                    required property bool picked
                    // The options are a list of choices: opened from the keyboard, the card
                    // starts on the ticked one.
                    readonly property bool chosen: row.picked

                    objectName: "thicknessRow_" + row.label
                    Layout.fillWidth: true
                    implicitHeight: implicitContentHeight + topPadding + bottomPadding
                    topPadding: 6
                    bottomPadding: 6
                    leftPadding: 10
                    rightPadding: 10
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    text: row.label
                    Accessible.name: row.label + " " + row.valueText
                    onClicked: optionModel.pick(row.index)

                    contentItem: RowLayout {
                        Text {
                            text: row.label
                            font.pixelSize: Theme.subheadlineSize
                            color: Theme.primaryTextColor
                            textFormat: Text.PlainText
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                        Text {
                            objectName: "thicknessValue"
                            text: row.valueText
                            font.pixelSize: Theme.captionSize
                            color: Theme.secondaryTextColor
                            textFormat: Text.PlainText
                        }
                        SymbolImage {
                            objectName: "thicknessCheckmark"
                            visible: row.picked
                            name: "checkmark"
                            font.pixelSize: Theme.captionSize
                            font.weight: Font.Bold
                            color: Theme.appAccentColor
                        }
                    }
                    background: Rectangle {
                        radius: 8
                        color: row.picked ? Qt.rgba(Theme.appAccentColor.r, Theme.appAccentColor.g, Theme.appAccentColor.b, 0.12)
                                          : Theme.backgroundColor
                        border.width: 1
                        border.color: row.picked ? Qt.rgba(Theme.appAccentColor.r, Theme.appAccentColor.g, Theme.appAccentColor.b, 0.5)
                                                 : Theme.cardBorderColor
                    }
                    ButtonFeedback {
                        button: row
                        radius: 8
                    }
                }
            }

            // The two buttons share the card's width, as the sidebar button styles fill theirs.
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                SidebarSecondaryButton {
                    objectName: "thicknessCancel"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Cancel"
                    onClicked: popUp.cancelled()
                }
                SidebarPrimaryButton {
                    objectName: "thicknessSave"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Save"
                    tint: Theme.appAccentColor
                    onClicked: popUp.saved(optionModel.selected)
                }
            }
        }
    }
}
