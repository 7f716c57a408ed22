import QtQuick

// The frame of a sign-in step: its content centred in a column at most 440 wide, with 40 to
// either side.
Item {
    id: frame

    default property alias content: column.data
    property alias spacing: column.spacing

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.max(0, Math.min(440, frame.width - 80))
        spacing: 28
    }
}
