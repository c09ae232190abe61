#include "UI/Kit/Views/HighlightableView.h"

#include <QMouseEvent>
#include <QPainter>

HighlightableView::HighlightableView(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void HighlightableView::setBackgroundColor(std::optional<QColor> color)
{
    m_backgroundColor = color;
    update();
}

void HighlightableView::setHighlightedColor(std::optional<QColor> color)
{
    m_highlightedColor = color;
    update();
}

QColor HighlightableView::shownColor() const
{
    const auto& chosen = m_isHighlighted ? m_highlightedColor : m_backgroundColor;
    return chosen.value_or(QColor(Qt::white));
}

void HighlightableView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_isHighlighted) {
        m_isHighlighted = true;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void HighlightableView::leaveEvent(QEvent* event)
{
    if (m_isHighlighted) {
        m_isHighlighted = false;
        update();
    }
    QWidget::leaveEvent(event);
}

void HighlightableView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), shownColor());
}
