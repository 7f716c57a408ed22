import QtQuick
import QorView

// Deliberately wrong: the qmllint test checks that this file fails, naming the file and the line.
Item {
    id: root
    required property BluetoothService service
    property string name: root.service.noSuchMember
}
