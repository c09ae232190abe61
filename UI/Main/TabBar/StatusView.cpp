/*
 * Keeps two displays for one line, the status and the one-click action, and shows the action only
 * while the pointer is over the view and an action is set. The setters store what they are given
 * even while the other display is up, so mouseDidExit can bring the status back from the stored
 * fields. Mouse events lead to mouseDidEnter and mouseDidExit, which redraw the text, image and
 * link. A looping animation supplies the angle that ImageView paints with.
 */
#include "UI/Main/TabBar/StatusView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>

#include "Platform/Localization/LocalizedStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

constexpr const char* kErrorColour = "#D0021B";
constexpr const char* kStatusColour = "#5F5F5F";

}  // namespace

// The status image, turned about its centre by the view's rotation.
class StatusView::ImageView final : public QWidget {
public:
    explicit ImageView(QWidget* parent) : QWidget(parent) { setFixedSize(kImageSize, kImageSize); }
    void setPixmap(std::optional<QPixmap> pixmap)
    {
        m_pixmap = std::move(pixmap);
        update();
    }
    void setAngle(double angle)
    {
        m_angle = angle;
        update();
    }

protected:
    // Moves the origin to the centre before turning, since rotate turns about the origin, then
    // draws the picture in a rectangle centred there: from -8.5 to 8.5 at a width of 17. Without
    // the translate the image would swing about its top left corner.
    void paintEvent(QPaintEvent*) override
    {
        if (!m_pixmap)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_angle);
        painter.drawPixmap(QRectF(-width() / 2.0, -height() / 2.0, width(), height()), *m_pixmap, m_pixmap->rect());
    }

private:
    std::optional<QPixmap> m_pixmap;
    double m_angle = 0;
};

// Drawn at two bitmap pixels a point: size 17 gives a 34 by 34 bitmap, and with the device pixel
// ratio set before the painter opens, the drawing below is in points from 0 to 17.
std::optional<QPixmap> StatusView::image(const std::string& name, int size)
{
    if (name != "syncing_ic" && name != "synced_ic" && name != "disabled_ic")
        return std::nullopt;
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double pen = size * 0.11;
    const QRectF ring(pen + 0.5, pen + 0.5, size - 2 * pen - 1, size - 2 * pen - 1);
    if (name == "syncing_ic") {
        // Three quarters of a circle with an arrow head: it turns about its centre.
        const QColor blue("#2189D2");
        painter.setPen(QPen(blue, pen, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc runs from the top by 270 degrees to three o'clock, which leaves the top right
        // quarter open for the arrow head.
        painter.drawArc(ring, 90 * 16, 270 * 16);
        QPainterPath head;
        head.moveTo(ring.center().x(), ring.top() - pen * 1.4);
        head.lineTo(ring.center().x() + size * 0.24, ring.top());
        head.lineTo(ring.center().x(), ring.top() + pen * 1.4);
        head.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(blue);
        painter.drawPath(head);
    } else if (name == "synced_ic") {
        // A green disc with a white tick.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor("#32A852"));
        painter.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
        painter.setPen(QPen(Qt::white, pen * 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(size * 0.28, size * 0.52);
        tick.lineTo(size * 0.44, size * 0.68);
        tick.lineTo(size * 0.74, size * 0.36);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        // A grey ring struck through: sync is off.
        const QColor grey(kStatusColour);
        painter.setPen(QPen(grey, pen, Qt::SolidLine, Qt::RoundCap));
        painter.drawEllipse(ring);
        // On a circle the 45-degree points lie about 14.6% in from the sides of its square, so 15%
        // puts both ends of the stroke on the ring.
        painter.drawLine(QPointF(ring.left() + ring.width() * 0.15, ring.bottom() - ring.height() * 0.15),
                         QPointF(ring.right() - ring.width() * 0.15, ring.top() + ring.height() * 0.15));
    }
    return pixmap;
}

StatusView::StatusView(QWidget* parent)
    : QWidget(parent),
      m_imageView(new ImageView(this)),
      m_label(new QLabel(this)),
      m_helpdeskButton(new QPushButton(this)),
      m_rotation(new QVariantAnimation(this))
{
    // Without tracking Qt reports moves only while a button is held, so hover would not begin. The
    // label and the image lie over the view and pass on the moves they ignore, so they need it
    // too.
    setMouseTracking(true);
    m_label->setMouseTracking(true);
    m_imageView->setMouseTracking(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_imageView, 0, Qt::AlignVCenter);
    // showImage finds this spacer as layout item 1 and sets it to 9 (26 - 17) or 0, so it must
    // stay right behind the image.
    layout->addSpacing(kLabelLeading - kImageSize);
    layout->addWidget(m_label, 0, Qt::AlignVCenter);
    layout->addWidget(m_helpdeskButton, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    setMinimumHeight(kImageSize + 4);

    m_label->setTextFormat(Qt::PlainText);  // the status names files and drives: never markup
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    AccessibilityIdentifier::set(*m_label, "MainTabBar-StatusButton");
    AccessibilityIdentifier::set(*m_helpdeskButton, "MainTabBar-HelpdeskButton");
    m_helpdeskButton->setFlat(true);
    m_helpdeskButton->setCursor(Qt::PointingHandCursor);
    m_helpdeskButton->setStyleSheet("QPushButton { border: none; color: #2189D2; text-decoration: underline; padding: 0 0 0 6px; }");
    m_helpdeskButton->setVisible(false);
    connect(m_helpdeskButton, &QPushButton::clicked, this, [this] {
        if (m_availableAction && m_availableAction->run)
            m_availableAction->run();
        if (m_helpdeskAction)
            m_helpdeskAction();
    });
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(kStatusColour));

    // One full clockwise turn every 0.9 s, for as long as it runs.
    m_rotation->setStartValue(0.0);
    m_rotation->setEndValue(-360.0);
    m_rotation->setDuration(kRotationPeriodMs);
    // -1 repeats until stopRotation. 0 and -360 degrees give the same picture, so the step from
    // one turn to the next does not show.
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toDouble();
        m_imageView->setAngle(m_angle);
    });
    showImage(std::nullopt);
}

void StatusView::setStatus(const std::string& text, const std::optional<std::string>& imageName, bool error)
{
    m_text = text;
    m_image = imageName;
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(error ? kErrorColour : kStatusColour));
    if (!m_isHovered || !m_availableAction) {
        showTitle(m_text);
        showImage(m_image);
    }
}

void StatusView::setAvailableAction(std::optional<MainTabBarStatusAction> action)
{
    m_availableAction = std::move(action);
    refreshHover();
}

void StatusView::setHelpdeskArticleExists(bool exists)
{
    m_helpdeskArticleExists = exists;
    showLink(exists);
}

void StatusView::setStatusAnimating(bool animating)
{
    // The wish is kept even while the action is shown: if syncing begins during a hover, the image
    // stays still and mouseDidExit starts the turning.
    m_shouldAnimate = animating;
    if (m_isHovered && m_availableAction)
        return;
    if (animating)
        startRotation();
    else
        stopRotation();
}

bool StatusView::isRotating() const { return m_rotation->state() == QAbstractAnimation::Running; }

// Every move inside the view comes here, and the m_isHovered check lets only the first one
// through. The flag is set even without an action, so that one arriving later is shown by
// refreshHover.
void StatusView::mouseDidEnter()
{
    if (!m_shouldInteract || m_isHovered)
        return;
    m_isHovered = true;
    if (!m_availableAction)
        return;
    showLink(m_helpdeskArticleExists);
    showTitle(m_availableAction->title);
    showImage(m_availableAction->imageName);
    stopRotation();
}

void StatusView::mouseDidExit()
{
    if (!m_shouldInteract)
        return;
    m_isHovered = false;
    showLink(m_helpdeskArticleExists);
    showTitle(m_text);
    showImage(m_image);
    if (m_shouldAnimate)
        startRotation();
    else
        stopRotation();
}

void StatusView::refreshHover()
{
    if (!m_isHovered)
        return;
    showLink(m_helpdeskArticleExists);
    if (m_availableAction) {
        showTitle(m_availableAction->title);
        showImage(m_availableAction->imageName);
        stopRotation();
    } else {
        showTitle(m_text);
        showImage(m_image);
    }
}

void StatusView::mouseMoveEvent(QMouseEvent* event)
{
    // While a button is held Qt sends moves from outside the view too; those must not begin a
    // hover.
    if (rect().contains(event->position().toPoint()))
        mouseDidEnter();
    QWidget::mouseMoveEvent(event);
}

void StatusView::leaveEvent(QEvent* event)
{
    mouseDidExit();
    QWidget::leaveEvent(event);
}

void StatusView::mousePressEvent(QMouseEvent* event)
{
    // A click on the image or the text runs the action of the moment.
    if (event->button() == Qt::LeftButton && m_availableAction && m_availableAction->run) {
        // Runs a copy: the action may lead to setAvailableAction, which would destroy the stored
        // function while it is still running.
        auto run = m_availableAction->run;
        run();
    }
    QWidget::mousePressEvent(event);
}

void StatusView::changeEvent(QEvent* event)
{
    // Qt sends this also when an ancestor is disabled or enabled, so hover follows the parent's
    // state as well.
    if (event->type() == QEvent::EnabledChange)
        setShouldInteract(isEnabled());
    QWidget::changeEvent(event);
}

void StatusView::showTitle(const std::string& title) { m_label->setText(QString::fromStdString(title)); }

void StatusView::showImage(const std::optional<std::string>& name)
{
    auto pixmap = name ? image(*name, kImageSize) : std::nullopt;
    // An unknown name counts as no image: the shown name becomes empty and the image view hides.
    m_shownImageName = pixmap ? *name : std::string();
    m_imageView->setPixmap(pixmap);
    m_imageView->setVisible(pixmap.has_value());
    // Without an image the text moves to the leading edge.
    if (auto* box = qobject_cast<QHBoxLayout*>(layout()))
        if (auto* spacer = box->itemAt(1)->spacerItem())
            spacer->changeSize(pixmap ? kLabelLeading - kImageSize : 0, 0);
    // A spacer's changeSize takes effect only once the layout is invalidated.
    if (layout())
        layout()->invalidate();
}

void StatusView::showLink(bool visible)
{
    if (visible)
        m_helpdeskButton->setText(QString::fromStdString(localizedString("Help", "com.orvane.help.buttons.visitHelpdesk", "Visit the Helpdesk")));
    m_helpdeskButton->setVisible(visible);
}

void StatusView::startRotation()
{
    if (isRotating())
        return;  // one animation at a time
    m_rotation->start();
}

void StatusView::stopRotation()
{
    // Stopping leaves the last value in place, so the angle is put back by hand; otherwise the
    // image would stay tilted.
    m_rotation->stop();
    m_angle = 0;
    m_imageView->setAngle(0);
}
