#include "UI/Kit/Refresh/RefreshableScrollView.h"

#include <algorithm>

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "UI/Kit/Refresh/ScrollViewRefreshIndicator.h"

namespace {

constexpr int kIndicatorHeight = static_cast<int>(RefreshTrigger::kIndicatorHeight);

}  // namespace

RefreshableScrollView::RefreshableScrollView(QWidget* parent)
    : QScrollArea(parent), m_content(new QWidget), m_topIndicator(new ScrollViewRefreshIndicator(m_content)),
      m_bottomIndicator(new ScrollViewRefreshIndicator), m_bottomArea(new QWidget(m_content)), m_bottomView(m_bottomIndicator),
      m_bottom(m_bottomIndicator)
{
    setObjectName("RefreshableScrollView");
    m_topIndicator->setObjectName("RefreshableScrollView-TopIndicator");
    m_bottomIndicator->setObjectName("RefreshableScrollView-BottomIndicator");
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bottomArea->setObjectName("RefreshableScrollView-BottomArea");
    for (auto* area : {static_cast<QWidget*>(m_topIndicator), m_bottomArea})
        area->setFixedHeight(kIndicatorHeight);
    auto* bottomLayout = new QVBoxLayout(m_bottomArea);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(m_bottomIndicator);
    layout->addWidget(m_topIndicator);
    layout->addWidget(m_bottomArea);
    setWidget(m_content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        // The document's size changed (or the view's): which areas the user may reach, asked again.
        updateIndicatorAreas();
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
    fitContent();
    updateIndicatorAreas();
    scrollToVisibleTop(0);
}

void RefreshableScrollView::fitContent()
{
    // Its own size hint would make the content as narrow as a table's default hint, and a view whose
    // size does not change afterwards would not widen it again.
    const QSize hint = m_content->sizeHint();
    m_content->resize(std::max(viewport()->width(), m_content->minimumSizeHint().width()), hint.height());
    // A hidden content lays its children out only when shown: they take its new size now.
    m_content->layout()->setGeometry(m_content->rect());
}

bool RefreshableScrollView::viewportEvent(QEvent* event)
{
    const bool handled = QScrollArea::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        fitContent();
    return handled;
}

int RefreshableScrollView::topAreaHeight() const { return m_topIndicator->isHidden() ? 0 : kIndicatorHeight; }

double RefreshableScrollView::visibleTop() const { return verticalScrollBar()->value() - topAreaHeight(); }

void RefreshableScrollView::scrollToVisibleTop(double top)
{
    m_settingPosition = true;
    verticalScrollBar()->setValue(static_cast<int>(top) + topAreaHeight());
    m_settingPosition = false;
}

void RefreshableScrollView::updateIndicatorAreas()
{
    // Showing or hiding an area changes the scroll range, which asks again: once is enough.
    if (m_updatingAreas)
        return;
    const bool top = m_trigger.reachable(RefreshableSide::top);
    const bool bottom = m_trigger.reachable(RefreshableSide::bottom);
    if (top == !m_topIndicator->isHidden() && bottom == !m_bottomArea->isHidden())
        return;
    m_updatingAreas = true;
    // The document stays where the user sees it.
    const double shown = visibleTop();
    m_topIndicator->setVisible(top);
    m_bottomArea->setVisible(bottom);
    fitContent();
    scrollToVisibleTop(shown);
    m_updatingAreas = false;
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
    if (*side == RefreshableSide::top)
        m_topIndicator->start();
    else
        m_bottom->start();
    if (m_onRefresh)
        m_onRefresh(*side);
    updateIndicatorAreas();
}

void RefreshableScrollView::endRefreshing(RefreshableSide sides)
{
    const auto ended = m_trigger.endRefreshing(sides);
    if (contains(ended, RefreshableSide::top))
        m_topIndicator->stop();
    if (contains(ended, RefreshableSide::bottom))
        m_bottom->stop();
    if (contains(ended, RefreshableSide::top) && visibleTop() < 0)
        scrollToVisibleTop(0);
    updateIndicatorAreas();
}

void RefreshableScrollView::installBottomIndicator(QWidget* view, RefreshableScrollViewIndicator* indicator)
{
    if (!view || view == m_bottomView)
        return;
    if (contains(m_trigger.refreshingSides(), RefreshableSide::bottom))
        m_bottom->stop();
    m_bottomArea->layout()->removeWidget(m_bottomView);
    if (m_bottomView == m_bottomIndicator) {
        m_bottomIndicator->hide();
        m_bottomIndicator->setParent(this);  // kept for bottomIndicatorView(), out of the area
    } else {
        delete m_bottomView;
    }
    m_bottomView = view;
    m_bottom = indicator;
    m_bottomArea->layout()->addWidget(view);
    view->show();
    if (contains(m_trigger.refreshingSides(), RefreshableSide::bottom))
        m_bottom->start();
}
