#include "UI/Kit/Refresh/RefreshableScrollView.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include "UI/Kit/Refresh/ScrollViewRefreshIndicator.h"

namespace {

constexpr int kIndicatorHeight = static_cast<int>(RefreshTrigger::kIndicatorHeight);

}  // namespace

RefreshableScrollView::RefreshableScrollView(QWidget* parent)
    : QScrollArea(parent), m_content(new QWidget), m_topIndicator(new ScrollViewRefreshIndicator(m_content)),
      m_bottomIndicator(new ScrollViewRefreshIndicator(m_content))
{
    setObjectName("RefreshableScrollView");
    m_topIndicator->setObjectName("RefreshableScrollView-TopIndicator");
    m_bottomIndicator->setObjectName("RefreshableScrollView-BottomIndicator");
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (auto* area : {m_topIndicator, m_bottomIndicator})
        area->setFixedHeight(kIndicatorHeight);
    layout->addWidget(m_topIndicator);
    layout->addWidget(m_bottomIndicator);
    setWidget(m_content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        // Rest with the top area out of sight while the top does not refresh.
        if (!contains(m_trigger.refreshingSides(), RefreshableSide::top) && visibleTop() < 0)
            scrollToVisibleTop(0);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });
}

void RefreshableScrollView::setDocument(QWidget* document)
{
    auto* layout = static_cast<QVBoxLayout*>(m_content->layout());
    if (m_document) {
        layout->removeWidget(m_document);
        m_document->deleteLater();
    }
    m_document = document;
    if (m_document)
        layout->insertWidget(1, m_document);
    m_content->adjustSize();
    scrollToVisibleTop(0);
}

double RefreshableScrollView::visibleTop() const { return verticalScrollBar()->value() - kIndicatorHeight; }

void RefreshableScrollView::scrollToVisibleTop(double top)
{
    m_settingPosition = true;
    verticalScrollBar()->setValue(static_cast<int>(top) + kIndicatorHeight);
    m_settingPosition = false;
}

void RefreshableScrollView::scrolled()
{
    // Only the user's scrolling starts a refresh, not the view placing itself.
    if (m_settingPosition)
        return;
    const double documentHeight = m_document ? m_document->height() : 0;
    auto side = m_trigger.scrolled(visibleTop(), viewport()->height(), documentHeight);
    if (!side)
        return;
    (*side == RefreshableSide::top ? m_topIndicator : m_bottomIndicator)->start();
    if (m_onRefresh)
        m_onRefresh(*side);
}

void RefreshableScrollView::endRefreshing(RefreshableSide sides)
{
    const auto ended = m_trigger.endRefreshing(sides);
    if (contains(ended, RefreshableSide::top))
        m_topIndicator->stop();
    if (contains(ended, RefreshableSide::bottom))
        m_bottomIndicator->stop();
    if (contains(ended, RefreshableSide::top) && visibleTop() < 0)
        scrollToVisibleTop(0);
}
