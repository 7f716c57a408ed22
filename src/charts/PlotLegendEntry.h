#pragma once

#include "BluetoothService.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

class SignalTable;

// What a legend row shows for one key of a signal table.
struct LegendEntry
{
    bool shown = false; // the key is in the table and switched on
    QString title;      // the name, or the key when the signal has none
    QString unit;       // empty when the signal has none
    QColor color;

    friend bool operator==(const LegendEntry &, const LegendEntry &) = default;
};

// The entry of `key`. A chart that draws a line in a fixed colour passes it as drawnColor, so
// that the legend matches the line rather than the table; an invalid or transparent one means none.
LegendEntry legendEntry(const SignalTable &table, const QString &key, const QColor &drawnColor = QColor());

// One legend row's entry for QML, kept current with the chosen table of the service.
class PlotLegendEntry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY inputsChanged)
    Q_PROPERTY(bool isSlowSelection READ isSlowSelection WRITE setIsSlowSelection NOTIFY inputsChanged)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY inputsChanged)
    // Invalid or transparent: the table's colour.
    Q_PROPERTY(QColor drawnColor READ drawnColor WRITE setDrawnColor NOTIFY inputsChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY entryChanged)
    Q_PROPERTY(QString title READ title NOTIFY entryChanged)
    Q_PROPERTY(QString unit READ unit NOTIFY entryChanged)
    Q_PROPERTY(QColor color READ color NOTIFY entryChanged)

public:
    explicit PlotLegendEntry(QObject *parent = nullptr) : QObject(parent) {}

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);
    bool isSlowSelection() const { return m_slow; }
    void setIsSlowSelection(bool slow);
    QString key() const { return m_key; }
    void setKey(const QString &key);
    QColor drawnColor() const { return m_drawnColor; }
    void setDrawnColor(const QColor &color);

    bool shown() const { return m_entry.shown; }
    QString title() const { return m_entry.title; }
    QString unit() const { return m_entry.unit; }
    QColor color() const { return m_entry.color; }

signals:
    void inputsChanged();
    void entryChanged();

private:
    void refresh();

    QPointer<BluetoothService> m_service;
    QMetaObject::Connection m_tableConnection;
    bool m_slow = false;
    QString m_key;
    QColor m_drawnColor;
    LegendEntry m_entry;
};

} // namespace qv
