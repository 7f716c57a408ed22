import QtQuick
import QtQuick.Layouts
import QorView

// "Debug (BLE)" (leaders): the link's state and the stream's rates, with the decoder's full-speed
// switch. The first five rates are the page's own, sampled once a second.
SettingsSection {
    id: section

    required property BluetoothService service
    required property SettingsViewModel model

    objectName: "SettingsDebugBLESection"
    title: "Debug (BLE)"

    AppSwitch {
        objectName: "fullSpeedSwitch"
        Layout.fillWidth: true
        text: "Full-speed mode"
        font.pixelSize: Theme.subheadlineSize
        checked: section.service.bleFullSpeedMode
        onClicked: section.service.bleFullSpeedMode = !checked
    }
    InfoRow { Layout.fillWidth: true; label: "Connection"; value: section.model.connectionText }
    InfoRow { Layout.fillWidth: true; label: "Transport"; value: section.model.transportText }
    InfoRow { Layout.fillWidth: true; label: "Profile"; value: section.model.profileText }
    InfoRow { Layout.fillWidth: true; label: "RSSI"; value: section.model.rssiText }
    MonoInfoRow { Layout.fillWidth: true; label: "Notification Batch Rate"; value: section.model.streamRateText }
    MonoInfoRow { Layout.fillWidth: true; label: "Legacy/Data Rate"; value: section.model.legacyRateText }
    MonoInfoRow { Layout.fillWidth: true; label: "QOR7 Raw Rate"; value: section.model.rawRateText }
    MonoInfoRow { Layout.fillWidth: true; label: "QOR7 Metrics Rate"; value: section.model.metricsRateText }
    MonoInfoRow { Layout.fillWidth: true; label: "Throughput"; value: section.model.throughputText }
    MonoInfoRow { Layout.fillWidth: true; label: "Decoded Sample Rate"; value: section.model.decodedSampleRateText }
    MonoInfoRow { Layout.fillWidth: true; label: "Decoded Metrics Rate"; value: section.model.decodedMetricsRateText }
    MonoInfoRow { Layout.fillWidth: true; label: "Render FPS"; value: section.model.renderFpsText }
    MonoInfoRow { Layout.fillWidth: true; label: "Ingest Queue Lag"; value: section.model.ingestLagText }
    MonoInfoRow { Layout.fillWidth: true; label: "Dropped Render Frames"; value: section.model.droppedFramesText }
}
