pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QorView

// The timed measurement over the whole window while `shown`, on the app's layer. A fresh
// measurement for every showing; taking it away ends its run. Escape is its close button.
AppLayer {
    id: cover

    required property bool shown
    required property BluetoothService service
    required property KeepAwake keepAwake
    readonly property Item timerView: timerHost.count > 0 ? timerHost.itemAt(0) : null

    // The measurement closed itself (close button, "Done", Escape): the host clears its flag.
    signal closeRequested()

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    visible: cover.shown
    background: null
    onRejected: {
        if (cover.timerView)
            (cover.timerView as TimerView).measurement.closeTimerView()
    }

    Repeater {
        id: timerHost
        model: cover.shown ? 1 : 0
        TimerView {
            width: cover.width
            height: cover.height
            service: cover.service
            keepAwake: cover.keepAwake
            onClosed: cover.closeRequested()
        }
    }
}
