#pragma once

#include "SimulatedScreenRig.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QQmlEngine;

namespace qv {
class ImageModel;
}

namespace qv::test {

// The live chart screens as the picture tests show them: QML that reads the window's properties.
extern const char kRawScreenQml[];
extern const char kProcessedScreenQml[];

// An ApplicationWindow of the phone (390 × 844) or tablet (1180 × 820) size, in the dark or light
// look, holding `screenQml` over the rig's service, preferences, clock and chart settings, the
// given picture holder and the process-wide beat model and beat pulse. `screenQml` reads them as
// `window.service`, `window.preferenceStore`, `window.scheduler`, `window.fastPlotScale`,
// `window.slowPlotScale`, `window.lineWidth`, `window.imageModel`, `window.sharedIbi`,
// `window.beatPulse` and `window.phone`. Null, with the reason in `error`, when it does not build.
std::unique_ptr<QObject> createChartScreenWindow(QQmlEngine &engine, SimulatedScreenRig &rig, ImageModel &images,
                                                 const QByteArray &screenQml, bool phone, bool dark,
                                                 QString *error = nullptr);

} // namespace qv::test
