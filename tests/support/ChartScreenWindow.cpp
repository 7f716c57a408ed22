/*
 * Builds a test window around one chart screen: a fixed QML head that declares the window's
 * required objects and its phone and dark flags is joined with a screen fragment and a closing
 * brace, compiled as one component and created with the rig's objects as initial properties. Each
 * fragment binds its view's properties to the window's, so the window is the one place objects
 * enter. The phone flag picks the window size and the dark flag is bound into Theme.
 */
#include "ChartScreenWindow.h"

#include "BeatPulse.h"
#include "IBI.h"
#include "ImageModel.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace qv::test {

namespace {

// The head leaves the ApplicationWindow open; the caller appends a screen fragment and the closing
// brace. Every required property must be given at creation, or the window is not made.
const char kWindowHead[] = R"(
import QtQuick
import QtQuick.Controls
import QorView
ApplicationWindow {
    id: window
    required property BluetoothService service
    required property Preferences preferenceStore
    required property Scheduler scheduler
    required property PlotScaleSettings fastPlotScale
    required property PlotScaleSettings slowPlotScale
    required property LineWidthSettings lineWidth
    required property ImageModel imageModel
    required property IBI sharedIbi
    required property BeatPulse beatPulse
    property bool phone
    property bool dark
    width: phone ? 390 : 1180
    height: phone ? 844 : 820
    visible: true
    color: Theme.backgroundColor
    Binding { target: Theme; property: "dark"; value: window.dark }
)";

} // namespace

// The raw screen takes only the fast plot scale and no scheduler or image model.
const char kRawScreenQml[] = R"(
    RawDataView {
        anchors.fill: parent
        service: window.service
        plotScale: window.fastPlotScale
        lineWidth: window.lineWidth
    }
)";

// The processed screen takes both plot scales, the shared IBI and beat pulse, and the phone flag
// as its layout choice.
const char kProcessedScreenQml[] = R"(
    ProcessedDataView {
        anchors.fill: parent
        service: window.service
        preferenceStore: window.preferenceStore
        scheduler: window.scheduler
        fastPlotScale: window.fastPlotScale
        slowPlotScale: window.slowPlotScale
        lineWidth: window.lineWidth
        imageModel: window.imageModel
        sharedIbi: window.sharedIbi
        beatPulse: window.beatPulse
        phoneLayout: window.phone
    }
)";

// The caller owns the returned window; on failure it is null and, if error is given, the
// component's error text is written there.
std::unique_ptr<QObject> createChartScreenWindow(QQmlEngine &engine, SimulatedScreenRig &rig, ImageModel &images,
                                                 const QByteArray &screenQml, bool phone, bool dark, QString *error)
{
    // The import path is added before the text is compiled, since the imports are resolved when
    // setData parses it.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The qrc URL names the component in error messages and is the base for relative paths.
    component.setData(QByteArray(kWindowHead) + screenQml + "}\n", QUrl(QStringLiteral("qrc:/chartscreen.qml")));
    std::unique_ptr<QObject> root(component.createWithInitialProperties(
        {{QStringLiteral("service"), QVariant::fromValue(rig.service())},
         {QStringLiteral("preferenceStore"), QVariant::fromValue(rig.preferenceStore())},
         {QStringLiteral("scheduler"), QVariant::fromValue(rig.scheduler())},
         {QStringLiteral("fastPlotScale"), QVariant::fromValue(rig.fastPlotScale())},
         {QStringLiteral("slowPlotScale"), QVariant::fromValue(rig.slowPlotScale())},
         {QStringLiteral("lineWidth"), QVariant::fromValue(rig.lineWidth())},
         {QStringLiteral("imageModel"), QVariant::fromValue(&images)},
         {QStringLiteral("sharedIbi"), QVariant::fromValue(&sharedIbi())},
         {QStringLiteral("beatPulse"), QVariant::fromValue(&sharedBeatPulse())},
         {QStringLiteral("phone"), phone},
         {QStringLiteral("dark"), dark}}));
    if (!root && error)
        *error = component.errorString();
    return root;
}

} // namespace qv::test
