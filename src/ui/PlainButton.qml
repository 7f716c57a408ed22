import QtQuick
import QtQuick.Templates as T

// A button drawn by its content alone (give it a background if it needs one), sized by its
// content and padding: the templates leave a button without a size of its own.
T.Button {
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 0
    background: null
}
