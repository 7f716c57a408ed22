import QtQuick
import QtQuick.Templates as T
import QorView

// A text that works as a button ("Skip to the questionnaire", a telephone link): its label alone in
// `color`, dimmed while pressed, with the pointing hand; a Tab stop that Space, Return and Enter
// work. A disabled one is plain text: no stop, no cursor.
T.AbstractButton {
    id: control

    property color color: Theme.appAccentColor
    property int pixelSize: Theme.bodySize
    property int elide: Text.ElideNone

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text

    contentItem: Text {
        text: control.text
        font.pixelSize: control.pixelSize
        color: control.color
        opacity: control.down ? 0.4 : 1
        elide: control.elide
        textFormat: Text.PlainText
    }

    ButtonFeedback {
        button: control
        radius: 4
        tints: false
    }
}
