// A scroll area that starts a refresh when the user scrolls beyond the top of its document (pull to
// refresh) or beyond its bottom (load more). Above and below the document it keeps an indicator area of
// 65 pixels; the view rests with the top area out of sight until the user pulls it in, and while a side
// refreshes its indicator animates. The owner ends each refresh.
#pragma once

#include <functional>

#include <QScrollArea>

#include "Components/UIKit/Refresh/RefreshTrigger.h"

class ScrollViewRefreshIndicator;

// Main queue only. Owns its document (setDocument) and its indicators.
class RefreshableScrollView : public QScrollArea {
public:
    explicit RefreshableScrollView(QWidget* parent = nullptr);

    // The document scrolled between the indicator areas.
    void setDocument(QWidget* document);
    QWidget* document() const { return m_document; }
    // Told the sides that start.
    void setOnRefresh(std::function<void(RefreshableSide)> onRefresh) { m_onRefresh = std::move(onRefresh); }
    void setRefreshableSides(RefreshableSide sides) { m_trigger.setRefreshableSides(sides); }
    void setShouldRefresh(std::function<bool(RefreshableSide)> shouldRefresh) { m_trigger.setShouldRefresh(std::move(shouldRefresh)); }
    // Stops the given sides' indicators; a top that ended scrolls back out of sight.
    void endRefreshing(RefreshableSide sides);

    RefreshableSide refreshingSides() const { return m_trigger.refreshingSides(); }
    ScrollViewRefreshIndicator& topIndicatorView() const { return *m_topIndicator; }
    ScrollViewRefreshIndicator& bottomIndicatorView() const { return *m_bottomIndicator; }
    // The document's top in the view (0: the document's top at the view's top; negative: pulled beyond).
    double visibleTop() const;
    // Scrolls so the document's top is at the given place (negative reaches into the top area).
    void scrollToVisibleTop(double top);

private:
    void scrolled();

    // Set once in the constructor; children of the content.
    QWidget* m_content;
    ScrollViewRefreshIndicator* m_topIndicator;
    ScrollViewRefreshIndicator* m_bottomIndicator;
    // Main queue only.
    QWidget* m_document = nullptr;
    RefreshTrigger m_trigger;
    std::function<void(RefreshableSide)> m_onRefresh;
    bool m_settingPosition = false;
};
