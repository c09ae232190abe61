// A scroll area that starts a refresh when the user scrolls beyond the top of its document (pull to
// refresh) or beyond its bottom (load more). Above and below the document it keeps an indicator area of
// 65 pixels; the view rests with the top area out of sight until the user pulls it in, and while a side
// refreshes its indicator animates. The owner ends each refresh. A side's area is there only while the
// user may reach it: while the side refreshes, or while it is refreshable and the owner wants it
// (shouldRefresh); the view asks again whenever its sides, its document or the document's size change.
#pragma once

#include <concepts>
#include <functional>

#include <QScrollArea>

#include "Components/UIKit/Refresh/RefreshTrigger.h"
#include "UI/Kit/Refresh/ScrollViewRefreshIndicator.h"

// Main queue only. Owns its document (setDocument) and its indicators.
class RefreshableScrollView : public QScrollArea {
public:
    explicit RefreshableScrollView(QWidget* parent = nullptr);

    // The document scrolled between the indicator areas.
    void setDocument(QWidget* document);
    QWidget* document() const { return m_document; }
    // Told the sides that start.
    void setOnRefresh(std::function<void(RefreshableSide)> onRefresh) { m_onRefresh = std::move(onRefresh); }
    void setRefreshableSides(RefreshableSide sides)
    {
        m_trigger.setRefreshableSides(sides);
        updateIndicatorAreas();
    }
    void setShouldRefresh(std::function<bool(RefreshableSide)> shouldRefresh)
    {
        m_trigger.setShouldRefresh(std::move(shouldRefresh));
        updateIndicatorAreas();
    }
    // Asks again which indicator areas the user may reach (an owner whose shouldRefresh answer changed
    // without the document changing calls it).
    void updateIndicatorAreas();
    // Sizes what scrolls to the document and the areas now shown: as tall as they ask, as wide as the view
    // (the document keeps the view's width, never its own hint's). An owner whose document changed its
    // height calls it.
    void fitContent();
    // Stops the given sides' indicators; a top that ended scrolls back out of sight.
    void endRefreshing(RefreshableSide sides);

    RefreshableSide refreshingSides() const { return m_trigger.refreshingSides(); }
    // The default indicators (the bottom one until a screen puts its own in its place).
    ScrollViewRefreshIndicator& topIndicatorView() const { return *m_topIndicator; }
    ScrollViewRefreshIndicator& bottomIndicatorView() const { return *m_bottomIndicator; }
    // A screen's own bottom indicator, filling the bottom area in place of the one there (the default one
    // leaves the area); the scroll view takes it over and starts and stops it with the bottom side.
    template <typename Indicator>
        requires std::derived_from<Indicator, QWidget> && std::derived_from<Indicator, RefreshableScrollViewIndicator>
    void setBottomIndicatorView(Indicator* indicator)
    {
        installBottomIndicator(indicator, indicator);
    }
    // The area under the document where the bottom indicator shows.
    QWidget& bottomIndicatorArea() const { return *m_bottomArea; }
    // The document's top in the view (0: the document's top at the view's top; negative: pulled beyond).
    double visibleTop() const;
    // Scrolls so the document's top is at the given place (negative reaches into the top area).
    void scrollToVisibleTop(double top);

protected:
    // A view that widens or narrows (its scroll bar comes or goes) takes the content along.
    bool viewportEvent(QEvent* event) override;

private:
    void scrolled();
    // The top area's height now: 65, or 0 while it is left out.
    int topAreaHeight() const;
    void installBottomIndicator(QWidget* view, RefreshableScrollViewIndicator* indicator);

    // Set once in the constructor; children of the content.
    QWidget* m_content;
    ScrollViewRefreshIndicator* m_topIndicator;
    ScrollViewRefreshIndicator* m_bottomIndicator;
    QWidget* m_bottomArea;
    // Main queue only. The bottom indicator now: the default one or a screen's own (a child of the area).
    QWidget* m_bottomView;
    RefreshableScrollViewIndicator* m_bottom;
    QWidget* m_document = nullptr;
    RefreshTrigger m_trigger;
    std::function<void(RefreshableSide)> m_onRefresh;
    bool m_settingPosition = false;
    bool m_updatingAreas = false;
};
