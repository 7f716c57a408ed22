#pragma once

#include "BluetoothService.h"
#include "SignalTables.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace qv {

// One row of a signal selector: what the row shows for one key of a signal table.
struct SignalSelectorRow
{
    QString key;
    QString title;    // the name, or the key when the name is absent or empty
    QString subtitle; // the unit, or empty
    QColor color;
    bool isOn = false;
};

// The rows of one group, in key order.
struct SignalSelectorSection
{
    QString group;
    std::vector<SignalSelectorRow> rows;
};

namespace signalselection {
// Every row of the table (shown and hidden alike) in sections by group, groups and keys sorted by
// Unicode scalar value ("Elevation" before "ax"); "SCL" only with `hasSCL`, "V_source" only with
// `hasVSource`.
std::vector<SignalSelectorSection> sections(const SignalTable &table, bool hasSCL, bool hasVSource);
// Inverts the key's flag; false (nothing changed) when the key is not in the table.
bool toggle(SignalTable &table, const QString &key);
// Every row off, then the defaults that are present on.
void resetToDefaults(SignalTable &table, const QStringList &defaults);
// Ordinal comparison by Unicode scalar value (not locale-aware).
bool scalarLess(const QString &a, const QString &b);
} // namespace signalselection

// The signal selectors: the raw one lists and edits the fast table (`plotSelection`), the
// processed one (`processed` true) the slow table (`plotSelectionSlow`). The rows, flattened in
// section order with their group as a role, follow the table and the capabilities as they
// change: a flag that flips updates its row in place, a row that comes or goes rebuilds the list.
class SignalSelectorModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(bool processed READ processed WRITE setProcessed NOTIFY processedChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { KeyRole = Qt::UserRole + 1, TitleRole, SubtitleRole, DotColorRole, IsOnRole, GroupRole };

    explicit SignalSelectorModel(QObject *parent = nullptr);

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);
    bool processed() const { return m_processed; }
    void setProcessed(bool processed);
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    std::vector<SignalSelectorSection> visibleSignalEntries() const;
    std::vector<SignalSelectorSection> visibleSlowSignalEntries() const;

    // Row taps: one in-place change of the table.
    Q_INVOKABLE void toggleSignal(const QString &key);
    Q_INVOKABLE void toggleSlowSignal(const QString &key);
    // "Default": one change of the table, so the recorder is asked for its blocks once.
    Q_INVOKABLE void resetToDefaultSignals();
    Q_INVOKABLE void resetSlowPlotSelection();
    // The refresh button: ask the recorder again whether it measures skin conductance.
    Q_INVOKABLE void probeHardwareScl();
    Q_INVOKABLE void enableHardwareScl();

    // The row tap, "Default" and refresh of this selector's own variant.
    Q_INVOKABLE void toggle(const QString &key);
    Q_INVOKABLE void resetToDefaults();
    Q_INVOKABLE void refresh();

signals:
    void serviceChanged();
    void processedChanged();
    void countChanged();

private:
    struct FlatRow
    {
        SignalSelectorRow row;
        QString group;
    };
    std::vector<FlatRow> currentRows() const;
    void rebuild();

    QPointer<BluetoothService> m_service;
    bool m_processed = false;
    std::vector<FlatRow> m_rows;
};

} // namespace qv
