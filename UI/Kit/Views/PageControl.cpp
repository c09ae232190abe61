#include "UI/Kit/Views/PageControl.h"

#include <cstdlib>

#include <QHBoxLayout>
#include <QPainter>

#include "UI/Kit/Views/AccessibilityIdentifier.h"

PageControlIndicator::PageControlIndicator(int tag, QWidget* parent) : QWidget(parent), m_tag(tag)
{
    setFixedSize(m_size, m_size);
    setEnabled(false);
    AccessibilityIdentifier::set(*this, "OnboardingPage-PageControlIndicator");
}

void PageControlIndicator::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void PageControlIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_selected ? m_selectedColor : m_normalColor);
    painter.drawEllipse(QRectF(0, 0, m_size, m_size));
}

PageControl::PageControl(QWidget* parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
    m_layout->setAlignment(Qt::AlignCenter);
}

void PageControl::setNumberOfPages(int count)
{
    if (count < 0)
        std::abort();  // a negative count is a programming error
    if (count == m_numberOfPages)
        return;
    m_numberOfPages = count;
    for (auto* indicator : findChildren<PageControlIndicator*>(Qt::FindDirectChildrenOnly))
        delete indicator;
    for (int index = 0; index < count; ++index)
        m_layout->addWidget(new PageControlIndicator(index, this));
    updateIndicators(0);
}

void PageControl::setCurrentPage(int page)
{
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    updateIndicators(page);
}

void PageControl::updateIndicators(int currentPage)
{
    bool selected = false;
    for (auto* indicator : findChildren<PageControlIndicator*>(Qt::FindDirectChildrenOnly)) {
        bool match = !selected && indicator->tag() == currentPage;
        indicator->setSelected(match);
        selected = selected || match;
    }
}
