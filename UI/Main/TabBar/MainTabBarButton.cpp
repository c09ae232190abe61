/*
 * Draws the tab button's hover background and moves the bar under the selected tab, each driven by
 * one animation whose valueChanged signal sets the opacity or the position. The bar filters the
 * events of both the tab row and the selected tab, so a layout change leads to follow(), while
 * moveTo() changes the tab it tracks.
 */
#include "UI/Main/TabBar/MainTabBarButton.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

MainTabBarButton::MainTabBarButton(QWidget* parent) : QToolButton(parent), m_fade(new QVariantAnimation(this))
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_backgroundOpacity = value.toDouble();
        update();
    });
}

void MainTabBarButton::setHighlightColor(const QColor& color)
{
    m_highlightColor = color;
    update();
}

void MainTabBarButton::fadeBackground(double to, int milliseconds)
{
    // Starts from the opacity reached so far, so a reversal doesn't jump: leaving at 0.4 fades
    // from 0.4 to 0.
    m_fade->stop();
    m_fade->setStartValue(m_backgroundOpacity);
    m_fade->setEndValue(to);
    m_fade->setDuration(milliseconds);
    m_fade->start();
}

void MainTabBarButton::enterEvent(QEnterEvent* event)
{
    QToolButton::enterEvent(event);
    fadeBackground(1, 400);
}

void MainTabBarButton::leaveEvent(QEvent* event)
{
    QToolButton::leaveEvent(event);
    fadeBackground(0, 100);
}

void MainTabBarButton::paintEvent(QPaintEvent* event)
{
    // Painted before the base class so the icon lies on top. The block also ends this painter
    // before the base class opens its own on the same widget.
    if (m_backgroundOpacity > 0) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_backgroundOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_highlightColor);
        // Half the shorter side: 15 for a 30 by 30 button, which makes a full circle.
        const qreal radius = std::min(width(), height()) / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    QToolButton::paintEvent(event);
}

MainTabBarSelectionIndicator::MainTabBarSelectionIndicator(QWidget* anchor)
    : QWidget(anchor->parentWidget()), m_anchor(anchor), m_slide(new QVariantAnimation(this))
{
    setObjectName("MainTabBar-SelectionIndicator");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(kWidth, kHeight);
    m_slide->setDuration(250);
    m_slide->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { move(value.toPoint()); });
    anchor->installEventFilter(this);
    // Hidden until the first moveTo() gives it a tab.
    hide();
}

bool MainTabBarSelectionIndicator::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        follow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QPoint MainTabBarSelectionIndicator::target(QWidget* tab) const
{
    // The tab's frame is in the row's coordinates; the bar lives in the row's parent.
    const QPoint origin = m_anchor->mapTo(parentWidget(), tab->geometry().topLeft());
    // QRect::bottom() is top + height - 1, hence the + 1. A row at y 12 and 30 high has its bottom
    // at 41, so the bar goes to y 51. A tab 50 wide at x 243 puts it at x 253.
    const QRect row(m_anchor->mapTo(parentWidget(), QPoint(0, 0)), m_anchor->size());
    return {origin.x() + (tab->width() - kWidth) / 2, row.bottom() + 1 + kTopSpacing};
}

void MainTabBarSelectionIndicator::moveTo(QWidget* tab, bool animated)
{
    if (!tab || !m_anchor)
        return;
    // The old tab's filter goes first, so only the selected tab and the row make the bar follow.
    if (m_tab)
        m_tab->removeEventFilter(this);
    m_tab = tab;
    tab->installEventFilter(this);
    m_slide->stop();
    const QPoint to = target(tab);
    // A hidden bar has no place to slide from, so it jumps to its tab, as it does when it is
    // already there.
    if (animated && isVisible() && pos() != to) {
        m_slide->setStartValue(pos());
        m_slide->setEndValue(to);
        m_slide->start();
    } else {
        move(to);
    }
    show();
    raise();
}

void MainTabBarSelectionIndicator::follow()
{
    // A running slide is left alone, since its next value would overwrite this move.
    if (m_tab && m_slide->state() != QAbstractAnimation::Running)
        move(target(m_tab));
}
