pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QorView

// The EDA charts screen: the pinned header over a column of chart cards of the current preset in
// the user's order; in layout-edit mode the cards are rows dragged by their handles; the expand
// button of a card opens the analysis sheet over the whole window. The rules live in
// EdaChartsViewModel.
Item {
    id: root

    required property BluetoothService service
    required property Preferences preferenceStore
    required property Scheduler scheduler
    // Compact width (the phone idiom): menus for the pickers, Essential for an unknown preset.
    property bool compactWidth: false
    // The host's token: each change resets the charts' viewports.
    property int externalResetToken: 0
    // The host's colour under the screen, when it is one opaque colour: the cards then draw their
    // material as one opaque colour (see EdaChartCard).
    property color backdropColor: "transparent"
    readonly property EdaChartsViewModel viewModel: vm

    EdaChartsViewModel {
        id: vm
        service: root.service
        preferenceStore: root.preferenceStore
        scheduler: root.scheduler
        compactWidth: root.compactWidth
        darkAppearance: Theme.dark
        externalResetToken: root.externalResetToken
        active: root.visible
    }

    // Pinned above the cards.
    EdaPresetHeader {
        id: presetHeader
        objectName: "eda-preset-header"
        x: 8
        y: 4
        width: root.width - 16
        viewModel: vm
    }

    ListView {
        id: cardList
        objectName: "eda-card-list"
        // Below the pinned header whatever its height, and clipped there: a scrolled card never
        // draws over (or takes the clicks of) the header or what the host shows above the screen.
        anchors { left: parent.left; right: parent.right; top: presetHeader.bottom; bottom: parent.bottom; topMargin: 2 }
        clip: true
        model: vm.cards
        spacing: 10
        topMargin: 4
        // Room for what the host lays over the bottom edge.
        bottomMargin: 88
        boundsBehavior: Flickable.StopAtBounds
        // In layout edit every card keeps its delegate (there are five at most): a card moved by
        // key while the cards still slide can lie outside the view for a moment, and a delegate
        // made afresh would not have the focus its handle had.
        cacheBuffer: vm.layoutEditMode ? 100000 : 320
        // No current card: a current item would take the focus from a handle whose card moves,
        // and the arrows are the handles' (Alt+Up/Alt+Down), not the list's.
        currentIndex: -1
        keyNavigationEnabled: false
        ScrollIndicator.vertical: ScrollIndicator {}

        // Tab walks the cards in list order: the delegates are kept stacked in it (a moved card's
        // delegate would otherwise keep its place among them).
        function keepTabOrder() {
            const cards = []
            const children = cardList.contentItem.children
            for (let i = 0; i < children.length; ++i) {
                const card = children[i] as EdaChartCard
                if (card)
                    cards.push(card)
            }
            cards.sort((a, b) => a.row - b.row)
            TabOrder.stackInOrder(cards)
        }

        delegate: EdaChartCard {
            id: cardItem
            required property int index
            x: 8
            width: ListView.view.width - 16
            viewModel: vm
            backdropColor: root.backdropColor
            variant: vm.layoutEditMode ? "edit" : "card"
            row: cardItem.index
            // The new row shows before the move: a card moved out of the list's view would lose
            // its delegate, and the focus on its handle would go to the card that slid into its
            // place.
            onMovingByKey: (to) => cardList.positionViewAtIndex(to, ListView.Contain)
            onRowChanged: cardList.keepTabOrder()

            // Dragging a handle moves the row to the row under the pointer; every move is stored.
            MouseArea {
                parent: cardItem.dragHandle
                anchors.fill: parent
                enabled: vm.layoutEditMode
                preventStealing: true
                cursorShape: Qt.OpenHandCursor
                onPositionChanged: (mouse) => {
                    const p = mapToItem(cardList.contentItem, mouse.x, mouse.y)
                    const to = cardList.indexAt(cardList.width / 2, p.y)
                    if (to >= 0 && to !== cardItem.index)
                        vm.moveChart(cardItem.index, to)
                }
            }
        }

        move: Transition {
            NumberAnimation { properties: "y"; duration: 200; easing.type: Easing.InOutQuad }
        }
        moveDisplaced: Transition {
            NumberAnimation { properties: "y"; duration: 200; easing.type: Easing.InOutQuad }
        }
        // A preset change adds and removes cards with a short spring.
        add: Transition {
            SpringAnimation { property: "opacity"; from: 0; to: 1; spring: 5; damping: 0.85 }
        }
        displaced: Transition {
            SpringAnimation { property: "y"; spring: 5; damping: 0.85 }
        }
    }

    EdaAnalysisSheet {
        objectName: "eda-analysis-sheet"
        viewModel: vm
    }
}
