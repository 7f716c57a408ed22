#pragma once

#include <algorithm>

namespace qv::splitcolumns {

// The screens with a sidebar beside a detail column (the device selection, the recording screen)
// show both while the detail keeps at least this width next to the sidebar; in a narrower window
// they show one column at a time, as on a phone: the sidebar over the whole width, or (hidden) the
// detail with the reopen button.
inline constexpr double MinimumDetailWidth = 320;

inline bool singleColumn(double layoutWidth, double sidebarWidth)
{
    return layoutWidth < sidebarWidth + MinimumDetailWidth;
}

// The sidebar's width in a window this wide: its own while both columns fit, else the whole width.
inline double sidebarWidth(double layoutWidth, double ownWidth)
{
    return singleColumn(layoutWidth, ownWidth) ? std::max(0.0, layoutWidth) : ownWidth;
}

} // namespace qv::splitcolumns
