#pragma once

#include "LineWidthSettings.h"
#include "PlotScaleSettings.h"
#include "SimulatedServiceRig.h"

#include <QObject>

#include <memory>

namespace qv::test {

// The app's device service on the default simulated recorders, for Qt Quick tests of the
// screens that show a connected recorder: everything runs on one manual clock that the cases
// drive. `restart()` builds a fresh world, `connectRecorder("V2-0417")` connects to it,
// `startRecording()` starts a recording as the user would; `advance(seconds)` lets time pass.
// The chart settings handed over are the process-wide ones, set back to their defaults.
class SimulatedScreenRig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qv::BluetoothService *service READ service NOTIFY restarted)
    Q_PROPERTY(qv::Preferences *preferenceStore READ preferenceStore NOTIFY restarted)
    Q_PROPERTY(qv::Scheduler *scheduler READ scheduler NOTIFY restarted)
    Q_PROPERTY(qv::PlotScaleSettings *fastPlotScale READ fastPlotScale CONSTANT)
    Q_PROPERTY(qv::PlotScaleSettings *slowPlotScale READ slowPlotScale CONSTANT)
    Q_PROPERTY(qv::LineWidthSettings *lineWidth READ lineWidth CONSTANT)
    // Characteristic UUIDs for countCalls.
    Q_PROPERTY(QString runningUuid READ runningUuid CONSTANT)
    Q_PROPERTY(QString looseElectrodeUuid READ looseElectrodeUuid CONSTANT)

public:
    explicit SimulatedScreenRig(QObject *parent = nullptr);
    ~SimulatedScreenRig() override;

    BluetoothService *service() const { return m_rig ? m_rig->service.get() : nullptr; }
    Preferences *preferenceStore() const { return m_rig ? &m_rig->preferences : nullptr; }
    Scheduler *scheduler() const { return m_rig ? &m_rig->scheduler : nullptr; }
    static PlotScaleSettings *fastPlotScale() { return &qv::fastPlotScale(); }
    static PlotScaleSettings *slowPlotScale() { return &qv::slowPlotScale(); }
    static LineWidthSettings *lineWidth() { return &sharedLineWidthSettings(); }
    static QString runningUuid();
    static QString looseElectrodeUuid();

    // A fresh world: the default recorders (or none), a new service, the chart settings at their
    // defaults.
    Q_INVOKABLE void restart(bool withRecorders = true);
    // Drops what the last restart built; the QML side must have let go of it first.
    Q_INVOKABLE void tearDown();
    Q_INVOKABLE void advance(double seconds);
    // Connects to the recorder of that name and waits until the link is up; false when it is not.
    Q_INVOKABLE bool connectRecorder(const QString &name);
    // Starts a recording through the service and waits for the recorder to confirm it.
    Q_INVOKABLE bool startRecording();
    Q_INVOKABLE bool stopRecording();
    // The recorder's back electrode comes loose (or back).
    Q_INVOKABLE void setLooseElectrode(const QString &name, bool loose);
    // Calls the service made of the central since the last clearCalls(): "readRssi", "read",
    // "write", ...; with a characteristic UUID, only the calls on it.
    Q_INVOKABLE int countCalls(const QString &call, const QString &characteristic = QString()) const;
    Q_INVOKABLE void clearCalls();

signals:
    void restarted();

private:
    ble::sim::SimulatedRecorder *recorderNamed(const QString &name) const;

    std::unique_ptr<SimulatedServiceRig> m_rig;
};

} // namespace qv::test
