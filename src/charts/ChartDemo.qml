pragma ComponentBehavior: Bound

import QtQuick
import QorView

// Six live charts over synthetic data, 30 frames a second: for screenshots and for looking at
// the chart layer without a recorder. Not part of the app's screens.
Rectangle {
    id: page
    width: 1000
    height: 840
    color: dark ? "black" : "white"

    property bool dark: false
    property bool running: true

    ChartDemoSource {
        id: source
        Component.onCompleted: advance(70)
    }

    Timer {
        interval: 33
        repeat: true
        running: page.running
        onTriggered: source.advance(0.033)
    }

    component DemoChart: UniversalChart {
        id: chart
        width: page.width
        height: (page.height - 10) / 6
        snapshot: source.snapshot
        darkAppearance: page.dark
        property string title
        Text {
            x: 60
            y: 4
            text: chart.title
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: page.dark ? "white" : "black"
        }
    }

    Column {
        anchors.fill: parent
        spacing: 2

        DemoChart {
            title: "ECG-II [mV]"
            graphID: "ECG"
            seriesIds: ["ecg1"]
            totalTime: source.fastWindow
            markerSource: UniversalChart.Fast
            colors: ["red"]
            valueScale: 0.0001
        }
        DemoChart {
            title: "Thorax Impedance [Ω]"
            graphID: "Z0"
            seriesIds: ["z0"]
            totalTime: source.fastWindow
            colors: ["blue"]
            valueOffset: -5700
            valueScale: 1 / 234930
        }
        DemoChart {
            title: "Acceleration [g]"
            graphID: "a"
            seriesIds: ["ax", "ay", "az"]
            totalTime: source.fastWindow
            colors: ["red", "green", "blue"]
            valueScale: 1 / 2048
        }
        DemoChart {
            title: "Breathing [Ω]"
            graphID: "Breathing"
            movingGraphWindow: true
            seriesIds: ["respSlow"]
            xscale: source.slowWindowStart
            clockReferenceTime: source.streamTime
            totalTime: source.slowWindow
            markerSource: UniversalChart.Slow
            colors: ["blue"]
        }
        DemoChart {
            title: "Heart Rate [bpm]"
            graphID: "HeartRate"
            movingGraphWindow: true
            seriesIds: ["heartRate"]
            xscale: source.slowWindowStart
            clockReferenceTime: source.streamTime
            totalTime: source.slowWindow
            markerSource: UniversalChart.Slow
            colors: ["red"]
            lineThickness: 2
        }
        DemoChart {
            title: "IBI [s]"
            graphID: "IBI"
            movingGraphWindow: true
            seriesIds: ["ibiIntervals"]
            xscale: source.slowWindowStart
            clockReferenceTime: source.streamTime
            totalTime: source.slowWindow
            markerSource: UniversalChart.Slow
            colors: ["orange"]
            valueScale: 0.001
        }
    }
}
