pragma ComponentBehavior: Bound
import QtQuick
import QorView

// How to put the latest firmware on the recorder's card, with the download link.
Column {
    id: root

    required property string downloadAddress
    required property LinkActions linkActions

    spacing: 8

    component Step: Text {
        width: parent ? parent.width : 0
        font.pixelSize: Theme.subheadlineSize
        font.weight: Font.DemiBold
        color: Theme.primaryTextColor
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }

    Step {
        text: "In order to update the firmware on your device's sd card, follow these instructions:"
    }

    Column {
        objectName: "instructionSteps"
        x: 20
        width: root.width - 40
        spacing: 8

        Step {
            text: "1. Prepare the following: a laptop/computer with a wifi connection; your kalo device with its associated sd card; and a sd card reader."
        }
        Step {
            text: "2. Go to the following link from your laptop:"
        }
        DownloadLink {
            width: parent.width
            address: root.downloadAddress
            linkActions: root.linkActions
        }
        Step {
            text: "This will automatically download a .bin file containing the latest firmware. If the website asks for permission to download this, grant it."
        }
        Step {
            text: "3. Take the sd card out of your kalo device and insert it into the sd card reader."
        }
        Step {
            text: "4. Plug the reader into your laptop and locate your card's folder in the finder (file explorer)."
        }
        Step {
            text: "5. Paste the previously downloaded .bin file inside of this sd card folder."
        }
        Step {
            text: "6. Eject the sd card folder and place the sd card back inside the kalo device."
        }
    }
}
