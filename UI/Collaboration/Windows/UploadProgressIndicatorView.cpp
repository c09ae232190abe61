/*
 * Shows an image that turns for as long as an endless animation runs. Each value the animation
 * reports goes to setRotation(), which draws the unturned m_image afresh at that angle and puts
 * the result in the label. startRotation() and stopRotation() act on the animation alone, and its
 * state is what isRotating() reports.
 */
#include "UI/Collaboration/Windows/UploadProgressIndicatorView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTransform>

#include "UI/Collaboration/Windows/CollaborationImages.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

UploadProgressIndicatorView::UploadProgressIndicatorView(QWidget* parent)
    : QWidget(parent), m_imageView(new QLabel(this)), m_animation(new QVariantAnimation(this)),
      m_image(CollaborationImages::pixmap("syncing_ic", kImageSize))
{
    AccessibilityIdentifier::set(*this, "UploadProgressIndicator");
    AccessibilityIdentifier::set(*m_imageView, "UploadProgressIndicator-Image");
    m_imageView->setFixedSize(kImageSize, kImageSize);
    m_imageView->setPixmap(m_image);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_imageView, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addStretch(1);
    m_animation->setObjectName("rotation-animation");
    // Qt counts positive angles clockwise, so running down to -360 turns the image anticlockwise;
    // halfway, at 450 ms, it stands at -180. The last angle looks like the first, so the endless
    // loop shows no jump.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(-360.0);
    m_animation->setDuration(kTurnMilliseconds);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setRotation(value.toDouble()); });
}

// After a stop the turn begins again at 0 degrees, not at the angle where it was stopped.
void UploadProgressIndicatorView::startRotation()
{
    if (m_animation->state() != QAbstractAnimation::Running)
        m_animation->start();
}

// The image and rotation() keep the last angle; nothing is turned back to 0.
void UploadProgressIndicatorView::stopRotation() { m_animation->stop(); }

bool UploadProgressIndicatorView::isRotating() const { return m_animation->state() == QAbstractAnimation::Running; }

// Draws from m_image rather than from the pixmap on show, so the smoothing of one step is not
// smoothed again by the next and the image stays sharp.
void UploadProgressIndicatorView::setRotation(double degrees)
{
    m_rotation = degrees;
    // Turned around the image's centre (the anchor point in the middle), on a canvas of the same size.
    const qreal ratio = m_image.devicePixelRatio();
    // size() counts device pixels. For an image of 50 by 50 pixels at ratio 2 the canvas is just
    // as large, and once it has the same ratio the painter works in 25 by 25 points.
    QPixmap turned(m_image.size());
    turned.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, and the turned image does not cover its corners.
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre(kImageSize / 2.0, kImageSize / 2.0);
    // The painter applies these steps to a point in reverse: the centre moves to the origin, the
    // image turns, and the centre moves back to 12.5, 12.5. At -90 degrees the top left corner 0,
    // 0 lands at 0, 25, the bottom left.
    painter.translate(centre);
    painter.rotate(degrees);
    painter.translate(-centre);
    painter.drawPixmap(0, 0, m_image);
    // Painting has to end before the pixmap is handed to the label.
    painter.end();
    m_imageView->setPixmap(turned);
}
