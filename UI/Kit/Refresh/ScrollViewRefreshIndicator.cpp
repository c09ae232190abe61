#include "UI/Kit/Refresh/ScrollViewRefreshIndicator.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

#include "UI/Kit/Views/ProgressIndicators.h"

ScrollViewRefreshIndicator::ScrollViewRefreshIndicator(QWidget* parent) : QWidget(parent), m_indicator(new SpinnerView(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_indicator, 0, Qt::AlignCenter);
    auto* transparent = new QGraphicsOpacityEffect(m_indicator);
    transparent->setOpacity(0);
    m_indicator->setGraphicsEffect(transparent);
}

void ScrollViewRefreshIndicator::start() { m_indicator->startAnimation(); }

void ScrollViewRefreshIndicator::stop() { m_indicator->stopAnimation(); }

bool ScrollViewRefreshIndicator::isAnimating() const { return m_indicator->isAnimating(); }
