#include "UI/Kit/Tables/SkeletonView.h"

#include <chrono>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "UI/Kit/Theme/ThemeQt.h"

SkeletonView::SkeletonView(QWidget* parent) : QWidget(parent), m_color(paletteColor("efefef"))
{
    setMinimumSize(20, 10);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 60;
        update();
    });
}

void SkeletonView::startAnimating() { m_timer.start(std::chrono::milliseconds(25)); }
void SkeletonView::stopAnimating() { m_timer.stop(); update(); }

void SkeletonView::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void SkeletonView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Opacity between 0.5 and 1 over a 1.5-second cycle.
    double opacity = isAnimating() ? 0.75 + 0.25 * std::cos(m_step * 2 * M_PI / 60) : 1.0;
    painter.setOpacity(opacity);
    QPainterPath path;
    path.addRoundedRect(rect(), 3, 3);
    painter.fillPath(path, m_color);
}
