/*
 * Lists the offered thicknesses from bottombar::thicknessOptions as QML rows and tracks a pick
 * kept apart from the thickness in use. Setting the current thickness resets the pick to it, while
 * pick moves only the pick. Every change of the pick refreshes the picked role of all rows.
 */
#include "LineThicknessPopUpModel.h"

#include "BottomBarRules.h"

namespace qv {

LineThicknessPopUpModel::LineThicknessPopUpModel(QObject *parent) : QAbstractListModel(parent) {}

void LineThicknessPopUpModel::setCurrentThickness(double thickness)
{
    if (m_current != thickness) {
        m_current = thickness;
        emit currentThicknessChanged();
    }
    // This runs even when the current thickness is unchanged, so setting the same value again
    // discards an unsaved pick.
    setSelected(thickness);
}

void LineThicknessPopUpModel::setSelected(double thickness)
{
    if (m_selected == thickness)
        return;
    m_selected = thickness;
    emit selectedChanged();
    const int rows = rowCount();
    // Both the old and the new picked row change, so the whole range is refreshed rather than
    // tracking which rows those were.
    if (rows > 0)
        emit dataChanged(index(0), index(rows - 1), {PickedRole});
}

void LineThicknessPopUpModel::pick(int row)
{
    const auto &options = bottombar::thicknessOptions();
    // Taps outside the option list are ignored.
    if (row < 0 || row >= options.size())
        return;
    setSelected(options.at(row).value);
}

int LineThicknessPopUpModel::rowCount(const QModelIndex &parent) const
{
    // The model is a flat list, so child indexes have no rows.
    return parent.isValid() ? 0 : int(bottombar::thicknessOptions().size());
}

QVariant LineThicknessPopUpModel::data(const QModelIndex &index, int role) const
{
    const auto &options = bottombar::thicknessOptions();
    if (!index.isValid() || index.row() >= options.size())
        return {};
    const bottombar::ThicknessOption &option = options.at(index.row());
    switch (role) {
    case LabelRole:
        return option.label;
    case ValueRole:
        return option.value;
    case ValueTextRole:
        return bottombar::thicknessText(option.value);
    case PickedRole:
        return bottombar::isPicked(option.value, m_selected);
    default:
        return {};
    }
}

QHash<int, QByteArray> LineThicknessPopUpModel::roleNames() const
{
    return {{LabelRole, "label"}, {ValueRole, "value"}, {ValueTextRole, "valueText"}, {PickedRole, "picked"}};
}

} // namespace qv
