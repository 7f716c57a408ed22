/*
 * Builds and drives the app's device service on simulated recorders for Qt Quick screen tests.
 * `restart` tears down the previous world, puts the process-wide chart settings back to their
 * defaults, builds a new `SimulatedServiceRig` (with the default recorder set or none) and starts
 * its service in inline queue mode. It then emits `restarted`, so QML re-reads `service`,
 * `preferenceStore` and `scheduler`. The helpers issue one command, advance the shared manual
 * clock by a fixed span and report the state the service ends in. When no world has been built,
 * they return false, 0 or null, or do nothing.
 */
#include "SimulatedScreenRig.h"

#include "GattUuids.h"

#include <QCoreApplication>

namespace qv::test {

SimulatedScreenRig::SimulatedScreenRig(QObject *parent) : QObject(parent) {}

// Tearing down here also flushes the views' deferred deletions before the rig they point into
// goes.
SimulatedScreenRig::~SimulatedScreenRig() { tearDown(); }

QString SimulatedScreenRig::runningUuid() { return runningCharUUID().toString(); }
QString SimulatedScreenRig::looseElectrodeUuid() { return looseElectrodeCharUUID().toString(); }

void SimulatedScreenRig::restart(bool withRecorders)
{
    // The old service and its central must be gone before the shared settings change under them
    // and a second rig is built.
    tearDown();
    // These settings are process-wide, so without this a previous case's interval or line width
    // would carry into the next case.
    qv::fastPlotScale().setSelectedInterval(PlotScaleSettings::fastDefault);
    qv::slowPlotScale().setSelectedInterval(PlotScaleSettings::slowDefault);
    sharedLineWidthSettings().setSelectedInterval(1.0);
    m_rig = std::make_unique<SimulatedServiceRig>();
    if (withRecorders) {
        for (const auto &config : ble::sim::defaultRecorderSet())
            m_rig->central.addRecorder(config);
    }
    // Inline queue mode, not the rig's manual default; `start` also runs the clock's pending work,
    // so the central's first reports are delivered before QML looks.
    m_rig->start(SerialQueue::Mode::Inline);
    // This is the NOTIFY signal of `service`, `preferenceStore` and `scheduler`, so bindings move
    // to the new objects.
    emit restarted();
}

void SimulatedScreenRig::tearDown()
{
    // Views of the last case go late (deferred deletion): let them go first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The rig's destructor resets the service before its central is destroyed.
    m_rig.reset();
}

void SimulatedScreenRig::advance(double seconds)
{
    if (m_rig)
        m_rig->scheduler.advance(seconds);
}

ble::sim::SimulatedRecorder *SimulatedScreenRig::recorderNamed(const QString &name) const
{
    if (!m_rig)
        return nullptr;
    // A linear search by name in which the first recorder of that name wins.
    for (auto *r : m_rig->central.recorders()) {
        if (r->name() == name)
            return r;
    }
    return nullptr;
}

bool SimulatedScreenRig::connectRecorder(const QString &name)
{
    auto *recorder = recorderNamed(name);
    if (!recorder)
        return false;
    // Half a second gives the recorder time to advertise before the service is asked to connect.
    m_rig->scheduler.advance(0.5); // the recorder has advertised
    if (!m_rig->service->connectToDevice(recorder->identifier()))
        return false;
    // Three seconds covers connecting, discovery and identification; anything but `connected`
    // afterwards counts as a failure.
    m_rig->scheduler.advance(3.0); // connected, discovered, identified
    return m_rig->service->peripheralStatus() == ConnectionStatus::connected;
}

bool SimulatedScreenRig::startRecording()
{
    // A route result other than `sent` returns false at once, without letting any time pass.
    if (!m_rig || m_rig->service->startRecording() != CommandRouteResult::sent)
        return false;
    // Four seconds allows the recorder to answer; success is read back from the service, not from
    // the route result.
    m_rig->scheduler.advance(4.0);
    return m_rig->service->recording();
}

bool SimulatedScreenRig::stopRecording()
{
    if (!m_rig || m_rig->service->stopRecording() != CommandRouteResult::sent)
        return false;
    m_rig->scheduler.advance(4.0);
    return !m_rig->service->recording();
}

void SimulatedScreenRig::setLooseElectrode(const QString &name, bool loose)
{
    if (auto *recorder = recorderNamed(name))
        recorder->setLooseElectrode(loose);
}

int SimulatedScreenRig::countCalls(const QString &call, const QString &characteristic) const
{
    if (!m_rig)
        return 0;
    int n = 0;
    for (const auto &e : m_rig->central.callLog()) {
        if (e.call != call)
            continue;
        // UUID strings are compared case-insensitively, and an empty characteristic matches every
        // call of that name. For example, ("read", runningUuid) counts only reads of the running
        // characteristic.
        if (!characteristic.isEmpty() && e.characteristic.toString().compare(characteristic, Qt::CaseInsensitive) != 0)
            continue;
        ++n;
    }
    return n;
}

void SimulatedScreenRig::clearCalls()
{
    if (m_rig)
        m_rig->central.clearLog();
}

} // namespace qv::test
