#include "Components/UIKit/Refresh/RefreshTrigger.h"

std::optional<RefreshableSide> RefreshTrigger::scrolled(double visibleTop, double visibleHeight, double documentHeight)
{
    if (!m_shouldRefresh(RefreshableSide::top) && !m_shouldRefresh(RefreshableSide::bottom))
        return std::nullopt;
    RefreshableSide side;
    bool triggered;
    if (visibleTop < 0) {
        side = RefreshableSide::top;
        triggered = -visibleTop >= kIndicatorHeight * kTriggerThreshold;
    } else if (visibleTop + visibleHeight > documentHeight) {
        side = RefreshableSide::bottom;
        triggered = (visibleTop + visibleHeight - documentHeight) + kIndicatorHeight >= kIndicatorHeight * kTriggerThreshold;
    } else {
        return std::nullopt;
    }
    if (!triggered || contains(m_refreshingSides, side) || !contains(m_refreshableSides, side))
        return std::nullopt;
    m_refreshingSides = m_refreshingSides | side;
    return side;
}

RefreshableSide RefreshTrigger::endRefreshing(RefreshableSide sides)
{
    int ended = 0;
    for (auto side : {RefreshableSide::top, RefreshableSide::bottom}) {
        if (contains(sides, side) && contains(m_refreshingSides, side)) {
            ended |= static_cast<int>(side);
            m_refreshingSides = static_cast<RefreshableSide>(static_cast<int>(m_refreshingSides) & ~static_cast<int>(side));
        }
    }
    return static_cast<RefreshableSide>(ended);
}
