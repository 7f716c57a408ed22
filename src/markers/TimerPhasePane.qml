import QtQuick

// One phase's content: a centred column that fades in while its phase is on screen.
Column {
    property bool shown: false
    readonly property real shownHeight: visible ? implicitHeight : 0

    opacity: shown ? 1 : 0
    // Its controls take the focus from the first moment it shows, while it fades in.
    visible: shown || opacity > 0
    Behavior on opacity { NumberAnimation { duration: 200 } }
}
