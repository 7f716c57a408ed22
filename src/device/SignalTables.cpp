/*
 * Builds the two fixed signal tables and the lookups on them. Each table is a vector of key/Signal
 * pairs that makeFastSignalTable and makeSlowSignalTable fill through the local row helper. The
 * helper gives every row a colour from SignalColors and a raw-to-display conversion from
 * SignalScales. Lookups scan the rows in build order, so the order written below is the order
 * callers see from keys(), at() and iteration.
 */
#include "SignalTables.h"

#include <optional>

namespace qv {

// Linear scan in build order; if a key were repeated, the first matching row would win.
const Signal *SignalTable::find(const QString &key) const
{
    for (const auto &row : m_rows) {
        if (row.first == key)
            return &row.second;
    }
    return nullptr;
}

// Same scan as the const overload, but it returns a writable Signal, so fields such as visible can
// be changed in place.
Signal *SignalTable::find(const QString &key)
{
    for (auto &row : m_rows) {
        if (row.first == key)
            return &row.second;
    }
    return nullptr;
}

bool SignalTable::isVisible(const QString &key) const
{
    // Goes through find, so an absent key and a row whose flag is off both give false.
    const Signal *signal = find(key);
    return signal && signal->visible;
}

int SignalTable::indexOf(const QString &key) const
{
    // Gives the position in build order, which is the index at() takes, or -1 when the key is
    // absent. Example: "Z0" in the fast table gives 2.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].first == key)
            return int(i);
    }
    return -1;
}

QStringList SignalTable::keys() const
{
    // One key per row, in build order.
    QStringList out;
    for (const auto &row : m_rows)
        out << row.first;
    return out;
}

namespace SignalColors {
QColor red() { return QColor(255, 59, 48); }
QColor yellow() { return QColor(255, 204, 0); }
QColor blue() { return QColor(0, 122, 255); }
QColor green() { return QColor(52, 199, 89); }
} // namespace SignalColors

namespace SignalScales {
// Each scale turns a raw device value into the unit on its row. Worked values: ecg(10000) = 1.0,
// impedance(5700) = 0.0, skinConductance(-1092) = 0.0, pressure(101325) = 1013.25, battery(1024) =
// 1.0, accelerationAndField(2048) = 1.0 and negatedAcceleration(2048) = -1.0.
double ecg(double x) { return x / 10000.0; }
double impedance(double x) { return (x - 5700.0) / 234930.0; }
double skinConductance(double x) { return ((x + 1092.0) * 98.4) / 3419000.0; }
double pressure(double x) { return x / 100.0; }
double negatedAcceleration(double x) { return x * -0.00048828125; }
double accelerationAndField(double x) { return x * 0.00048828125; }
double battery(double x) { return x * 0.0009765625; }
double identity(double x) { return x; }
} // namespace SignalScales

namespace {

using Scale = double (*)(double);

// Builds one row, converting the UTF-8 key and group to QString; name and unit stay optional, and
// a row without them (Tickdiff_ADC below) carries std::nullopt for both.
SignalTable::Row row(const char *key, bool visible, const QColor &color, const char *group,
                     std::optional<QString> name, std::optional<QString> unit, Scale scale)
{
    Signal s;
    s.visible = visible;
    s.color = color;
    s.group = QString::fromUtf8(group);
    s.name = std::move(name);
    s.unit = std::move(unit);
    s.scale = scale;
    return {QString::fromUtf8(key), std::move(s)};
}

QString u(const char *text) { return QString::fromUtf8(text); }

} // namespace

// Row order here fixes the order every selector lists, and indexOf and at() depend on it. Only
// ECG1, Z0 and ax start visible.
SignalTable makeFastSignalTable()
{
    using namespace SignalColors;
    using namespace SignalScales;
    // Ω is U+2126, µ U+00B5, ° U+00B0 and φ U+03C6; the keys are looked up exactly.
    return SignalTable({
        row("ECG1", true, red(), "ECG/ICG", u("ECG-II"), u("[mV]"), ecg),
        row("ECG2", false, blue(), "ECG/ICG", u("ECG-avF"), u("[mV]"), ecg),
        row("Z0", true, blue(), "ECG/ICG", u("Thorax Impedance"), u("[\u2126]"), impedance),
        row("Z0_Filtered", false, green(), "ECG/ICG", u("Thorax Impedance Filtered"), u("[\u2126]"), impedance),
        row("Respiration", false, yellow(), "xAdvanced", u("Respiration"), u("[\u2126]"), impedance),
        row("V_source", false, blue(), "xAdvanced", u("Voltage Source"), u("[mV]"), identity),
        row("SCL", false, blue(), "xAdvanced", u("Skin conductance"), u("[\u00B5S]"), skinConductance),
        row("T_Pressure", false, red(), "xAdvanced", u("Temperature Pressure Sensor"), u("[\u00B0C]"), identity),
        row("T_ADC", false, green(), "xAdvanced", u("Temperature A/D Converter"), u("[\u00B0C]"), identity),
        row("T_Motility", false, blue(), "xAdvanced", u("Temperature AD Converter"), u("[\u00B0C]"), identity),
        row("P_Air", false, blue(), "xAdvanced", u("Air Pressure"), u("[hPa]"), pressure),
        row("ax", true, red(), "Motility", u("Up Acceleration"), u("[g]"), negatedAcceleration),
        row("ay", false, green(), "Motility", u("Right Acceleration"), u("[g]"), negatedAcceleration),
        row("az", false, blue(), "Motility", u("Forward Acceleration"), u("[g]"), accelerationAndField),
        row("\u03C6x", false, red(), "Motility1", u("Roll Rotation d\u03C6/dt"), u("[\u00B0/s]"), identity),
        row("\u03C6y", false, green(), "Motility1", u("Pitch Rotation d\u03C6/dt"), u("[\u00B0/s]"), identity),
        row("\u03C6z", false, blue(), "Motility1", u("Yaw Rotation d\u03C6/dt"), u("[\u00B0/s]"), identity),
        row("Gx", false, red(), "Motility2", u("Up Magnetic Field"), u("[Gauss]"), accelerationAndField),
        row("Gy", false, green(), "Motility2", u("Right Magnetic Field"), u("[Gauss]"), accelerationAndField),
        row("Gz", false, blue(), "Motility2", u("Forward Magnetic Field"), u("[Gauss]"), accelerationAndField),
        row("Elevation", false, red(), "Motility", u("Relative Altitude"), u("[m]"), identity),
        row("Battery", false, blue(), "xAdvanced", u("Battery Voltage"), u("[V]"), battery),
        row("Tickdiff_ADC", false, yellow(), "xAdvanced", std::nullopt, std::nullopt, identity),
    });
}

// Seven rows, of which ECG, Breating and HeartRate start visible. SCL also exists in the fast
// table, but each table keeps its own row and flag.
SignalTable makeSlowSignalTable()
{
    using namespace SignalColors;
    using namespace SignalScales;
    return SignalTable({
        row("ECG", true, red(), "ECG/ICG", u("ECG"), u("[mV]"), ecg),
        row("IBI", false, yellow(), "ECG/ICG", u("IBI"), u("[s]"), ecg),
        row("R_PeakHight", false, blue(), "ECG/ICG", u("R Peak Height"), u("[mV]"), ecg),
        row("Breating", true, blue(), "ECG/ICG", u("Breathing"), u("[\u2126]"), impedance),
        row("SCL", false, blue(), "ECG/ICG", u("Skin Conductance"), u("[\u00B5S]"), skinConductance),
        row("HeartRate", true, red(), "ECG/ICG", u("Heart Rate"), u("[bpm]"), identity),
        row("HRV", false, blue(), "ECG/ICG", u("Heart Rate Variability (rmssd)"), u("[ms]"), identity),
    });
}

} // namespace qv
