// When a pull-to-refresh list starts a refresh: scrolled beyond the document's top by at least a fraction
// (the trigger threshold) of the top indicator's height starts the top side; scrolled beyond its bottom
// starts the bottom side at once. A side that refreshes starts again only after it was ended; a side
// that is not refreshable, or that the owner does not want now, never starts.
#pragma once

#include <functional>
#include <optional>

// A set of sides: top 1, bottom 2, both 3.
enum class RefreshableSide { none = 0, top = 1, bottom = 2, both = 3 };

inline constexpr RefreshableSide operator|(RefreshableSide a, RefreshableSide b)
{
    return static_cast<RefreshableSide>(static_cast<int>(a) | static_cast<int>(b));
}
inline constexpr bool contains(RefreshableSide set, RefreshableSide side)
{
    return (static_cast<int>(set) & static_cast<int>(side)) == static_cast<int>(side) && side != RefreshableSide::none;
}

// Main queue only.
class RefreshTrigger {
public:
    static constexpr double kIndicatorHeight = 65;   // points of each indicator area
    static constexpr double kTriggerThreshold = 0.3;  // of the indicator's height, to start the top

    // The visible part of the document after a scroll: its top (negative beyond the document's top) and
    // height, and the document's height. Returns the side that starts, if one does; the caller starts
    // its indicator and tells the owner.
    std::optional<RefreshableSide> scrolled(double visibleTop, double visibleHeight, double documentHeight);
    // Ends the given sides' refreshes; returns those of them that were refreshing.
    RefreshableSide endRefreshing(RefreshableSide sides);

    void setRefreshableSides(RefreshableSide sides) { m_refreshableSides = sides; }
    void setShouldRefresh(std::function<bool(RefreshableSide)> shouldRefresh) { m_shouldRefresh = std::move(shouldRefresh); }
    RefreshableSide refreshingSides() const { return m_refreshingSides; }
    // Whether the user may reach the side's indicator area now: it refreshes, or it may start (refreshable
    // and wanted by the owner).
    bool reachable(RefreshableSide side) const
    {
        return contains(m_refreshingSides, side) || (contains(m_refreshableSides, side) && m_shouldRefresh(side));
    }

private:
    // Main queue only.
    RefreshableSide m_refreshingSides = RefreshableSide::none;
    RefreshableSide m_refreshableSides = RefreshableSide::both;
    std::function<bool(RefreshableSide)> m_shouldRefresh = [](RefreshableSide) { return true; };
};
