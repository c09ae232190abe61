#include "UI/Kit/Buttons/GenericActionButton.h"

#include <QPainter>
#include <QPainterPath>

GenericActionButton::GenericActionButton(const QString& title, QWidget* parent) : QPushButton(title, parent)
{
    setFlat(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void GenericActionButton::setHorizontalInset(double inset) { m_horizontalInset = inset; updateGeometry(); }
void GenericActionButton::setVerticalInset(double inset) { m_verticalInset = inset; updateGeometry(); }
void GenericActionButton::setBorderColor(const QColor& color) { m_borderColor = color; update(); }
void GenericActionButton::setBorderWidth(double width) { m_borderWidth = width; update(); }
void GenericActionButton::setCornerRadius(double radius) { m_cornerRadius = radius; update(); }
void GenericActionButton::setEnabledBackgroundColor(const QColor& color) { m_enabledBackgroundColor = color; update(); }
void GenericActionButton::setDisabledBackgroundColor(const QColor& color) { m_disabledBackgroundColor = color; update(); }
void GenericActionButton::setHoverBackgroundColor(const QColor& color) { m_hoverBackgroundColor = color; update(); }
void GenericActionButton::setHighlightBackgroundColor(const QColor& color) { m_highlightBackgroundColor = color; update(); }
void GenericActionButton::setTextColor(std::optional<QColor> color) { m_textColor = color; update(); }
void GenericActionButton::setDisabledTextColor(std::optional<QColor> color) { m_disabledTextColor = color; update(); }

void GenericActionButton::setTextFont(std::optional<QFont> font)
{
    if (font)
        setFont(*font);
    updateGeometry();
}

QColor GenericActionButton::currentBackgroundColor() const
{
    if (isDown())
        return m_highlightBackgroundColor;
    if (!isEnabled())
        return m_disabledBackgroundColor;
    return m_hovered ? m_hoverBackgroundColor : m_enabledBackgroundColor;
}

QSize GenericActionButton::sizeHint() const
{
    auto metrics = fontMetrics();
    QSize natural(metrics.horizontalAdvance(text()), metrics.height());
    return natural + QSize(static_cast<int>(2 * m_horizontalInset), static_cast<int>(2 * m_verticalInset));
}

void GenericActionButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void GenericActionButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void GenericActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF bounds = QRectF(rect()).adjusted(m_borderWidth / 2, m_borderWidth / 2, -m_borderWidth / 2, -m_borderWidth / 2);
    QPainterPath path;
    path.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
    painter.fillPath(path, currentBackgroundColor());
    if (m_borderWidth > 0) {
        painter.setPen(QPen(m_borderColor, m_borderWidth));
        painter.drawPath(path);
    }
    painter.setPen(currentTitleColor());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

QColor GenericActionButton::currentTitleColor() const
{
    auto color = isEnabled() || !m_disabledTextColor ? m_textColor : m_disabledTextColor;
    return color.value_or(palette().color(QPalette::ButtonText));
}
