#include "UI/Kit/TextFields/LinkTextField.h"

#include <QMouseEvent>
#include <QPainter>

LinkTextField::LinkTextField(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setMouseTracking(true);
}

void LinkTextField::setText(const QString& text)
{
    m_text = text;
    m_underlined = false;
    updateGeometry();
    update();
}

void LinkTextField::setLinkText(const QString& linkText)
{
    m_linkText = linkText;
    m_underlined = false;
    update();
}

void LinkTextField::setColors(const QColor& text, const QColor& link)
{
    m_textColor = text;
    m_linkColor = link;
    update();
}

std::optional<QRect> LinkTextField::linkRect() const
{
    if (m_linkText.isEmpty())
        return std::nullopt;
    const auto at = m_text.indexOf(m_linkText, 0, Qt::CaseSensitive);
    if (at < 0)
        return std::nullopt;
    const QFontMetrics metrics(font());
    const int left = metrics.horizontalAdvance(m_text.left(at));
    const int width = metrics.horizontalAdvance(m_linkText);
    const int top = (height() - metrics.height()) / 2;
    return QRect(left, top, width, metrics.height());
}

QSize LinkTextField::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text) + 2, metrics.height() + 4};
}

void LinkTextField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    painter.setPen(m_textColor);
    painter.drawText(0, baseline, m_text);
    if (auto link = linkRect()) {
        QFont linkFont = font();
        linkFont.setUnderline(m_underlined);
        painter.setFont(linkFont);
        painter.setPen(m_linkColor);
        painter.drawText(link->left(), baseline, m_linkText);
    }
}

void LinkTextField::setUnderlined(bool underlined)
{
    setCursor(underlined ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (m_underlined == underlined)
        return;
    m_underlined = underlined;
    update();
}

void LinkTextField::mouseMoveEvent(QMouseEvent* event)
{
    if (!isEnabled())
        return;
    auto link = linkRect();
    setUnderlined(link && link->contains(event->position().toPoint()));
}

void LinkTextField::leaveEvent(QEvent* event)
{
    if (isEnabled())
        setUnderlined(false);
    QWidget::leaveEvent(event);
}

void LinkTextField::mousePressEvent(QMouseEvent* event)
{
    // Never the label's own handling: the text is not selectable.
    event->accept();
    if (!isEnabled())
        return;
    auto link = linkRect();
    if (link && link->contains(event->position().toPoint()) && m_action)
        m_action();
}
