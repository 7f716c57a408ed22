#pragma once

// A connected legacy recorder with a command characteristic on the manual clock, a timed
// measurement over it and the bytes each marker writes.
#include "ServiceRig.h"
#include "TimedMeasurement.h"

#include <QDateTime>
#include <QStringList>

namespace qv::test {

struct TimerRig : ServiceRig
{
    ble::PeripheralPtr p = makePeripheral(QStringLiteral("P"));
    ble::CharacteristicPtr command = makeCharacteristic("5C3A659E-897E-45E1-B016-007107C96DF7", p);
    TimedMeasurement timer;

    explicit TimerRig(QTime wallClock = QTime(8, 0))
    {
        scheduler.setWallClock(QDateTime(QDate(2026, 3, 2), wallClock));
        service->QOR_WritePeripheral = p;
        service->sendCommandChar = command;
        service->setDeviceTransport(DeviceTransport::legacyQor);
        service->setPeripheralStatus(ConnectionStatus::connected);
        timer.setService(service.get());
        timer.setKeepAwake(&keepAwake);
        timer.appear();
    }

    QStringList written() const
    {
        QStringList out;
        for (const auto &w : central.writes)
            out << QString::fromUtf8(w.value);
        return out;
    }

    // Answers the questions on screen, each with its id, up to (not including) index `to` or to
    // the end of the list.
    void answerUpTo(int to) { answerUpTo(timer, to); }
    static void answerUpTo(TimedMeasurement &measurement, int to)
    {
        Questionnaire &q = *measurement.questionnaire();
        while (q.currentIndex() < to && measurement.phase() == TimerPhase::questions()) {
            q.setAnswer(q.questionId());
            q.markTouched();
            measurement.submitAnswer();
        }
    }
};

} // namespace qv::test
