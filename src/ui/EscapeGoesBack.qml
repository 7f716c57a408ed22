import QtQuick
import QtQuick.Templates as T

// Escape works a page's visible "Back" as a click on it does. Put one inside the button:
//   EscapeGoesBack { button: backButton }
// It holds while the button shows and works. A modal layer over the page takes Escape first, and
// a control that handles Escape itself (the live pane closing its pop-ups) keeps it.
Shortcut {
    required property T.AbstractButton button

    sequence: "Escape"
    enabled: button.visible && button.enabled
    onActivated: button.clicked()
}
