import QtQuick
import QtQuick.Layouts
import QorView

// The card that holds one selector: the processed one while the processed view is on screen, the
// raw one otherwise; switching views swaps it in place.
Rectangle {
    id: card

    required property BluetoothService service
    signal closeRequested()

    width: 290 + 20
    height: Math.min(420, loader.item ? loader.item.implicitHeight : 0) + 20
    radius: 14
    color: Theme.sheetBackgroundColor
    border.width: 1
    border.color: Theme.cardBorderColor

    Loader {
        id: loader
        anchors.fill: parent
        anchors.margins: 10
        sourceComponent: card.service.viewProcessedActive ? processedSelector : rawSelector
    }
    Component {
        id: rawSelector
        Signalselector {
            service: card.service
            onCloseRequested: card.closeRequested()
        }
    }
    Component {
        id: processedSelector
        SignalSelectorProcesed {
            service: card.service
            onCloseRequested: card.closeRequested()
        }
    }
}
