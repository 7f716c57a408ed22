#pragma once

#include <QList>
#include <QString>

namespace qv::bottombar {

// The widest the marker strip may grow on a bar of this width: 0.55 of the bar, at least 240.
double stripMaxWidth(double barWidth);

// The strip offers the first ten stored markers.
inline constexpr int stripChipLimit = 10;
// A chip shows the first 16 user-perceived characters of the marker's name, with no mark of the
// cut: a cut never splits a surrogate pair or a combining sequence.
inline constexpr int chipNameLength = 16;
QString chipName(const QString &marker);

// The line thicknesses the pop-up offers, in points.
struct ThicknessOption
{
    QString label;
    double value = 0;
    bool operator==(const ThicknessOption &) const = default;
};
const QList<ThicknessOption> &thicknessOptions();
// "0.5 pt", "4.0 pt".
QString thicknessText(double value);
// A row is the picked one only for exactly its value: 3.0 picks none.
inline bool isPicked(double rowValue, double selected) { return rowValue == selected; }

} // namespace qv::bottombar
