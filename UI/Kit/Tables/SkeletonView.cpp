#include "UI/Kit/Tables/SkeletonView.h"

#include <algorithm>
#include <chrono>

#include <QPainter>
#include <QPainterPath>

#include "UI/Kit/Theme/ThemeQt.h"

namespace {

// One pulse fades from full to half opacity in a second and back in another: 80 frames of 25 ms.
constexpr auto kFrameInterval = std::chrono::milliseconds(25);
constexpr int kStepsPerCycle = 80;
constexpr qreal kCornerRadius = 2;

}  // namespace

SkeletonView::SkeletonView(QWidget* parent) : QWidget(parent), m_color(paletteColor("efefef"))
{
    setMinimumSize(20, 10);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kStepsPerCycle;
        update();
    });
}

void SkeletonView::startAnimating() { m_timer.start(kFrameInterval); }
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
    // Opacity between 0.5 and 1, linear each way as the pulse's timing asks.
    const double phase = static_cast<double>(m_step) / kStepsPerCycle;
    double opacity = isAnimating() ? 1.0 - std::min(phase, 1.0 - phase) : 1.0;
    painter.setOpacity(opacity);
    QPainterPath path;
    path.addRoundedRect(rect(), kCornerRadius, kCornerRadius);
    painter.fillPath(path, m_color);
}
