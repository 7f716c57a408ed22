#pragma once

#include "Records.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace qv {

// A signal table: rows keyed by signal key, kept in the order they were built so that
// selectors and panes list them the same way every time. Rows are never added or removed
// after construction; only their `visible` flags change.
class SignalTable
{
public:
    using Row = std::pair<QString, Signal>;

    SignalTable() = default;
    SignalTable(std::vector<Row> rows) : m_rows(std::move(rows)) {}

    int size() const { return int(m_rows.size()); }
    bool contains(const QString &key) const { return find(key) != nullptr; }
    // nullptr when the key is not in the table.
    const Signal *find(const QString &key) const;
    Signal *find(const QString &key);
    // A missing row counts as not visible.
    bool isVisible(const QString &key) const;
    int indexOf(const QString &key) const;
    QStringList keys() const;

    const Row &at(int index) const { return m_rows.at(std::size_t(index)); }
    Row &at(int index) { return m_rows.at(std::size_t(index)); }
    auto begin() const { return m_rows.begin(); }
    auto end() const { return m_rows.end(); }
    auto begin() { return m_rows.begin(); }
    auto end() { return m_rows.end(); }

private:
    std::vector<Row> m_rows;
};

// The colours the tables use (the platform's standard red, yellow, blue and green).
namespace SignalColors {
QColor red();
QColor yellow();
QColor blue();
QColor green();
} // namespace SignalColors

// Raw device values to display units.
namespace SignalScales {
double ecg(double x);               // mV
double impedance(double x);         // Ω
double skinConductance(double x);   // µS
double pressure(double x);          // Pa to hPa
double negatedAcceleration(double x);
double accelerationAndField(double x);
double battery(double x);           // V
double identity(double x);
} // namespace SignalScales

// The 23 fast signals of the raw charts (`plotSelection`).
SignalTable makeFastSignalTable();
// The 7 slow signals of the processed charts (`plotSelectionSlow`).
SignalTable makeSlowSignalTable();

} // namespace qv
