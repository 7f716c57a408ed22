/*
 * Implements the bottom bar's rules: the marker strip's width limit, the grapheme-safe cut of chip
 * names, and the fixed list and label format of line thicknesses.
 */
#include "BottomBarRules.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace qv::bottombar {

double stripMaxWidth(double barWidth)
{
    // A 300 bar gives 165, raised to 240; a 1000 bar gives 550.
    return std::max(0.55 * barWidth, 240.0);
}

QString chipName(const QString &marker)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, marker);
    int counted = 0;
    // Each boundary ends one grapheme; names of 16 or fewer come back whole.
    while (graphemes.toNextBoundary() >= 0) {
        if (++counted == chipNameLength)
            return marker.left(int(graphemes.position()));
    }
    return marker;
}

const QList<ThicknessOption> &thicknessOptions()
{
    // Built once on first use; the returned reference stays valid.
    static const QList<ThicknessOption> options{
        {QStringLiteral("Ultra Thin"), 0.5},
        {QStringLiteral("Thin"), 1.0},
        {QStringLiteral("Regular"), 2.0},
        {QStringLiteral("Bolded"), 4.0},
    };
    return options;
}

QString thicknessText(double value)
{
    return QString::asprintf("%.1f pt", value);
}

} // namespace qv::bottombar
