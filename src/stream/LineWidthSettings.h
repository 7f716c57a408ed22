#pragma once

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <mutex>

namespace qv {

// The line thickness of every chart, in points. The chart views read selectedInterval only; the
// list of widths travels with the setting. Starts at 1.0, which is not among the choices.
class LineWidthSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the app entry hands over the shared instances")
    Q_PROPERTY(QList<double> intervalChoices READ intervalChoices WRITE setIntervalChoices NOTIFY intervalChoicesChanged)
    Q_PROPERTY(double selectedInterval READ selectedInterval WRITE setSelectedInterval NOTIFY selectedIntervalChanged)

public:
    explicit LineWidthSettings(QObject *parent = nullptr);

    QList<double> intervalChoices() const;
    void setIntervalChoices(const QList<double> &choices);

    double selectedInterval() const { return m_selectedInterval.load(); }
    void setSelectedInterval(double width);

signals:
    void intervalChoicesChanged();
    void selectedIntervalChanged();

private:
    mutable std::mutex m_choicesMutex;
    QList<double> m_intervalChoices{0.5, 2.0, 4.0};
    std::atomic<double> m_selectedInterval{1.0};
};

// The process-wide line width, made on first use from any thread.
LineWidthSettings &sharedLineWidthSettings();

} // namespace qv
