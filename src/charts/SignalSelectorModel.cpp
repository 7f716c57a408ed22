/*
 * Serves the signal selector as a flat list model over the fast table, or over the slow table when
 * processed is set. sections filters out SCL and V_source rows the device lacks, sorts rows by
 * group then key, and groups them. currentRows flattens these sections into m_rows. rebuild then
 * either resets the model or updates only the changed isOn flags. Toggles and resets edit the
 * table through the service; the rows change only when the service's table-change signals reach
 * rebuild.
 */
#include "SignalSelectorModel.h"

#include "BluetoothService.h"
#include "Logging.h"

#include <algorithm>

namespace qv {

namespace signalselection {

bool scalarLess(const QString &a, const QString &b)
{
    // UTF-16 order differs from scalar order only around surrogates: compare code points.
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

std::vector<SignalSelectorSection> sections(const SignalTable &table, bool hasSCL, bool hasVSource)
{
    // Pointers into the table, used only within this call while the table is not changed.
    std::vector<const SignalTable::Row *> rows;
    for (const SignalTable::Row &row : table) {
        if (row.first == QLatin1String("SCL") && !hasSCL)
            continue;
        if (row.first == QLatin1String("V_source") && !hasVSource)
            continue;
        rows.push_back(&row);
    }
    // Stable: rows with equal group and key keep their table order.
    std::stable_sort(rows.begin(), rows.end(), [](const SignalTable::Row *a, const SignalTable::Row *b) {
        if (a->second.group != b->second.group)
            return scalarLess(a->second.group, b->second.group);
        return scalarLess(a->first, b->first);
    });

    std::vector<SignalSelectorSection> out;
    for (const SignalTable::Row *row : rows) {
        const Signal &signal = row->second;
        // After the sort each group is one contiguous run, so it gets exactly one section.
        if (out.empty() || out.back().group != signal.group)
            out.push_back({signal.group, {}});
        SignalSelectorRow r;
        r.key = row->first;
        // An empty name, like a missing one, falls back to the key.
        r.title = signal.name && !signal.name->isEmpty() ? *signal.name : row->first;
        r.subtitle = signal.unit.value_or(QString());
        r.color = signal.color;
        r.isOn = signal.visible;
        out.back().rows.push_back(std::move(r));
    }
    return out;
}

bool toggle(SignalTable &table, const QString &key)
{
    Signal *signal = table.find(key);
    // A missing key returns false and leaves the table untouched.
    if (!signal)
        return false;
    signal->visible = !signal->visible;
    return true;
}

void resetToDefaults(SignalTable &table, const QStringList &defaults)
{
    // Every row is switched off first, so only the defaults present in the table end up on;
    // missing default keys are skipped.
    for (SignalTable::Row &row : table)
        row.second.visible = false;
    for (const QString &key : defaults)
        if (Signal *signal = table.find(key))
            signal->visible = true;
}

} // namespace signalselection

namespace {
const QStringList kFastDefaults{QStringLiteral("ECG1"), QStringLiteral("Z0")};
const QStringList kSlowDefaults{QStringLiteral("ECG"), QStringLiteral("HeartRate"), QStringLiteral("Breating")};
const QString kHwScl = QStringLiteral("HW_SCL");
} // namespace

SignalSelectorModel::SignalSelectorModel(QObject *parent) : QAbstractListModel(parent) {}

void SignalSelectorModel::setService(BluetoothService *service)
{
    if (m_service == service)
        return;
    // Removes every connection from the old service to this model before wiring the new one.
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    m_service = service;
    if (m_service) {
        // Fast-table changes rebuild only in fast mode and slow-table changes only in processed
        // mode. Capability changes always rebuild, since they decide whether the SCL and V_source
        // rows appear.
        connect(m_service, &BluetoothService::plotSelectionChanged, this, [this] {
            if (!m_processed)
                rebuild();
        });
        connect(m_service, &BluetoothService::plotSelectionSlowChanged, this, [this] {
            if (m_processed)
                rebuild();
        });
        connect(m_service, &BluetoothService::deviceCapabilitiesChanged, this, &SignalSelectorModel::rebuild);
    }
    emit serviceChanged();
    rebuild();
}

void SignalSelectorModel::setProcessed(bool processed)
{
    if (m_processed == processed)
        return;
    m_processed = processed;
    emit processedChanged();
    rebuild();
}

std::vector<SignalSelectorSection> SignalSelectorModel::visibleSignalEntries() const
{
    if (!m_service)
        return {};
    return signalselection::sections(m_service->plotSelection(), m_service->hasSCL(), m_service->hasVSource());
}

std::vector<SignalSelectorSection> SignalSelectorModel::visibleSlowSignalEntries() const
{
    if (!m_service)
        return {};
    // The processed table has no voltage-source row to filter.
    return signalselection::sections(m_service->plotSelectionSlow(), m_service->hasSCL(), true);
}

std::vector<SignalSelectorModel::FlatRow> SignalSelectorModel::currentRows() const
{
    std::vector<FlatRow> out;
    // The sections are a temporary, so their rows can be moved out.
    for (SignalSelectorSection &section : m_processed ? visibleSlowSignalEntries() : visibleSignalEntries())
        for (SignalSelectorRow &row : section.rows)
            out.push_back({std::move(row), section.group});
    return out;
}

void SignalSelectorModel::rebuild()
{
    std::vector<FlatRow> rows = currentRows();
    // The comparison ignores isOn and fails on any length difference. Only a change of keys,
    // groups, titles, subtitles or colours resets the model.
    const bool sameRows = std::equal(rows.begin(), rows.end(), m_rows.begin(), m_rows.end(),
                                     [](const FlatRow &a, const FlatRow &b) {
                                         return a.row.key == b.row.key && a.group == b.group
                                                && a.row.title == b.row.title && a.row.subtitle == b.row.subtitle
                                                && a.row.color == b.row.color;
                                     });
    if (!sameRows) {
        const int before = count();
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        // countChanged follows a reset only when the row count differs.
        if (count() != before)
            emit countChanged();
        return;
    }
    // Only flags changed: update those rows in place, so the list keeps its delegates and scroll.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // sameRows guarantees equal length and the same key at each index, so index i names the
        // same row in both lists.
        if (rows[i].row.isOn == m_rows[i].row.isOn)
            continue;
        m_rows[i].row.isOn = rows[i].row.isOn;
        const QModelIndex at = index(int(i));
        emit dataChanged(at, at, {IsOnRole});
    }
}

int SignalSelectorModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SignalSelectorModel::data(const QModelIndex &index, int role) const
{
    // A row past the end gives an empty value.
    if (!index.isValid() || index.row() >= count())
        return {};
    const FlatRow &flat = m_rows[std::size_t(index.row())];
    switch (role) {
    case KeyRole:
        return flat.row.key;
    case TitleRole:
        return flat.row.title;
    case SubtitleRole:
        return flat.row.subtitle;
    case DotColorRole:
        return flat.row.color;
    case IsOnRole:
        return flat.row.isOn;
    case GroupRole:
        return flat.group;
    default:
        return {};
    }
}

QHash<int, QByteArray> SignalSelectorModel::roleNames() const
{
    return {{KeyRole, "key"},           {TitleRole, "title"}, {SubtitleRole, "subtitle"},
            {DotColorRole, "dotColor"}, {IsOnRole, "isOn"},   {GroupRole, "group"}};
}

void SignalSelectorModel::toggleSignal(const QString &key)
{
    // A key that left the table since the row was built changes nothing, and notifies nobody.
    if (!m_service || !m_service->plotSelection().contains(key))
        return;
    // The model's rows update only when the service later reports the fast table changed.
    m_service->editPlotSelection([&](SignalTable &table) { signalselection::toggle(table, key); });
}

void SignalSelectorModel::toggleSlowSignal(const QString &key)
{
    if (!m_service || !m_service->plotSelectionSlow().contains(key))
        return;
    m_service->editPlotSelectionSlow([&](SignalTable &table) { signalselection::toggle(table, key); });
}

void SignalSelectorModel::resetToDefaultSignals()
{
    if (m_service)
        m_service->editPlotSelection([](SignalTable &table) { signalselection::resetToDefaults(table, kFastDefaults); });
}

void SignalSelectorModel::resetSlowPlotSelection()
{
    if (m_service)
        m_service->editPlotSelectionSlow(
            [](SignalTable &table) { signalselection::resetToDefaults(table, kSlowDefaults); });
}

void SignalSelectorModel::probeHardwareScl()
{
    if (!m_service)
        return;
    // Command notifications are ensured before any HW_SCL command is sent.
    m_service->ensureCommandNotifications();
    m_service->sendCommand(kHwScl);
    const CommandRouteResult result = m_service->sendCommand(kHwScl);
    // The logged case name is that of the send whose result is kept.
    flashLine(QStringLiteral("sendCommandToDevice(raw) + sendCommand returned ") + caseName(result));
    // The recheck is scheduled after the commands, whatever result they returned.
    m_service->scheduleHardwareSclRecheck();
}

void SignalSelectorModel::enableHardwareScl()
{
    if (!m_service)
        return;
    m_service->ensureCommandNotifications();
    const CommandRouteResult result = m_service->sendCommand(kHwScl);
    flashLine(QStringLiteral("sendCommand returned ") + caseName(result));
    m_service->scheduleHardwareSclRecheck();
}

// The processed flag picks the table edited, matching the table the rows were built from.
void SignalSelectorModel::toggle(const QString &key)
{
    if (m_processed)
        toggleSlowSignal(key);
    else
        toggleSignal(key);
}

void SignalSelectorModel::resetToDefaults()
{
    if (m_processed)
        resetSlowPlotSelection();
    else
        resetToDefaultSignals();
}

// Processed mode sends the command once; fast mode uses the probe.
void SignalSelectorModel::refresh()
{
    if (m_processed)
        enableHardwareScl();
    else
        probeHardwareScl();
}

} // namespace qv
