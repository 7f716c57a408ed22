pragma ComponentBehavior: Bound

import QtQuick
import QorView

// Laid over the live charts: while either flag is set, a layer over the charts with the
// line-thickness pop-up at the bottom leading corner and the signal selector at the bottom trailing
// corner, and behind them a practically invisible catcher whose press closes both; Escape closes
// the one opened last. Tab cycles inside the open pop-ups.
// The layer covers the charts only: the pane's top bar stays live (switching the charts swaps the
// selector in place), and so does the bottom bar, whose buttons each flip their own pop-up. With both closed it takes no input at all, so the charts get every touch.
Item {
    id: overlay

    required property BluetoothService service
    required property RecordingScreenModel screen
    required property LineWidthSettings lineWidth
    readonly property Item selector: rawSelector.count > 0 ? rawSelector.itemAt(0)
                                                          : processedSelector.count > 0 ? processedSelector.itemAt(0) : null
    readonly property AppLayer appLayer: popupLayer

    objectName: "bottomBarPopupOverlay"

    AppLayer {
        id: popupLayer
        objectName: "bottomBarLayer"
        x: 0
        y: 0
        width: overlay.width
        height: overlay.height
        visible: overlay.screen.popupOverlayActive
        // Not modal: outside the charts the pane's controls take their presses (and Tab may
        // reach them).
        modal: false
        background: null
        // Escape closes the one opened last (here, and in the pane for Escape outside): the layer
        // itself stays while the other is open.
        dismissOnEscape: false
        onRejected: overlay.screen.dismissPopups()
        onOpened: popupContent.forceActiveFocus()

        Item {
            id: popupContent
            anchors.fill: parent
            focus: true
            // Not modal, so no Tab fence of its own: Tab is kept inside here.
            Component.onCompleted: KeyboardFocus.fenceTab(popupContent)
            // A focus that goes with the closed pop-up moves on to the one that stays
            // (KeyboardFocus).
            Keys.onEscapePressed: overlay.screen.dismissLatestPopup()

            MouseArea {
                objectName: "popupTapCatcher"
                anchors.fill: parent
                onClicked: overlay.screen.dismissPopups()
                Rectangle {
                    anchors.fill: parent
                    color: Qt.rgba(0, 0, 0, 0.01)
                }
            }

            // Each pop-up is a Repeater of at most one, so every opening is a fresh one.
            Repeater {
                model: overlay.screen.showLineThicknessPopup ? 1 : 0
                LineThicknessPopUp {
                    x: 20
                    y: overlay.height - 12 - height
                    width: 220
                    currentThickness: overlay.lineWidth.selectedInterval
                    onSaved: thickness => overlay.screen.saveLineThickness(thickness)
                    onCancelled: overlay.screen.cancelLineThickness()
                }
            }

            Rectangle {
                id: card
                objectName: "signalSelectorCard"
                visible: overlay.screen.showSignalSelector
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                width: 290 + 2 * 10
                height: Math.min(420, overlay.selector ? overlay.selector.implicitHeight : 0) + 2 * 10
                radius: 14
                color: Theme.materialFillColor
                border.width: 1
                border.color: Theme.layerEdgeColor

                // Presses between the rows stay on the card.
                MouseArea { anchors.fill: parent }

                // The processed selector while the processed charts show, the raw one otherwise: a
                // switch of the charts swaps it in place.
                Repeater {
                    id: rawSelector
                    model: overlay.screen.showSignalSelector && !overlay.service.viewProcessedActive ? 1 : 0
                    Signalselector {
                        objectName: "rawSignalSelector"
                        x: 10
                        y: 10
                        width: card.width - 20
                        height: card.height - 20
                        service: overlay.service
                        onCloseRequested: overlay.screen.showSignalSelector = false
                    }
                }
                Repeater {
                    id: processedSelector
                    model: overlay.screen.showSignalSelector && overlay.service.viewProcessedActive ? 1 : 0
                    SignalSelectorProcesed {
                        objectName: "processedSignalSelector"
                        x: 10
                        y: 10
                        width: card.width - 20
                        height: card.height - 20
                        service: overlay.service
                        onCloseRequested: overlay.screen.showSignalSelector = false
                    }
                }
            }
        }
    }
}
