#include "UI/Kit/Views/ProgressIndicators.h"

#include <algorithm>
#include <chrono>

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

#include "UI/Kit/Theme/ThemeQt.h"

namespace {

constexpr auto kFrameInterval = std::chrono::milliseconds(16);  // about 60 frames a second

}  // namespace

ProgressBarView::ProgressBarView(QWidget* parent)
    : QWidget(parent), m_track(paletteColor("efefef")), m_fill(paletteColor("2189d2"))
{
    setMinimumHeight(4);
}

void ProgressBarView::setProgress(double progress)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    update();
}

void ProgressBarView::setColors(const QColor& track, const QColor& fill)
{
    m_track = track;
    m_fill = fill;
    update();
}

void ProgressBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    qreal radius = height() / 2.0;
    QPainterPath track;
    track.addRoundedRect(rect(), radius, radius);
    painter.fillPath(track, m_track);
    QPainterPath fill;
    fill.addRoundedRect(QRectF(0, 0, width() * m_progress, height()), radius, radius);
    painter.fillPath(fill, m_fill);
}

IndeterminateProgressBar::IndeterminateProgressBar(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(4);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 4) % std::max(1, width() + width() / 3);
        update();
    });
}

void IndeterminateProgressBar::startAnimation() { m_timer.start(kFrameInterval); }
void IndeterminateProgressBar::stopAnimation() { m_timer.stop(); }

void IndeterminateProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    qreal radius = height() / 2.0;
    QPainterPath track;
    track.addRoundedRect(rect(), radius, radius);
    painter.fillPath(track, paletteColor("efefef"));
    painter.setClipPath(track);
    int stripe = std::max(8, width() / 3);
    // The stripe starts left of the bar and runs out at the right.
    int start = (isAnimating() ? m_phase : width() / 3) - stripe;
    QPainterPath fill;
    fill.addRoundedRect(QRectF(start, 0, stripe, height()), radius, radius);
    painter.fillPath(fill, paletteColor("3898ec"));
}

SpinnerView::SpinnerView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(16, 16);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void SpinnerView::startAnimation() { m_timer.start(kFrameInterval); }
void SpinnerView::stopAnimation() { m_timer.stop(); }

void SpinnerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    int side = std::min(width(), height());
    QRectF ring((width() - side) / 2.0 + 2, (height() - side) / 2.0 + 2, side - 4, side - 4);
    QConicalGradient gradient(ring.center(), -m_angle);
    QColor head = paletteColor("2189d2");
    QColor tail = head;
    tail.setAlpha(0);
    gradient.setColorAt(0, head);
    gradient.setColorAt(1, tail);
    painter.setPen(QPen(QBrush(gradient), 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, -m_angle * 16, 300 * 16);
}
